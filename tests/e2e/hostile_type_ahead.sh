#!/usr/bin/env bash
# Type-ahead faster than the screen draws: 2,000 keys (letters, Tab,
# Backspace, arrows) sent at once into the font screen give the very
# entries, on the screen and in the table taken with Enter, that the same
# keys give sent one at a time.
source "$(dirname "$0")/program_common.bash"

mapfile -t script < <(python3 - <<'PY'
import random
r = random.Random(1323)
moves = ["Tab", "BSpace", "Left", "Right", "Up", "Down", "BTab"]
for _ in range(2000):
    print(r.choice(moves) if r.random() < 0.35 else r.choice("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
PY
)
((${#script[@]} == 2000)) || fail "the key script has ${#script[@]} keys"
config XELCFG.CFG

# run_keys all|one: the font screen after the script, the table after Enter
# (seen on the font screen again) and the cursor in between.
run_keys() {
  tmx kill-server >/dev/null 2>&1 || true
  socket="dovrin-e2e-$$-$RANDOM"
  start XELCFG.CFG
  keys F1
  wait_for "Font Description"
  if [[ $1 == all ]]; then
    keys "${script[@]}"
  else
    local key
    for key in "${script[@]}"; do keys "$key"; done
  fi
  # F6 is refused with a message: once it shows, every key before it was taken.
  keys F6
  wait_for "PFkey F6 is invalid." 60
  screen | sed -n '1,21p' >"$work/$1.edited"
  tmx display -p -t main '#{cursor_x},#{cursor_y}' >>"$work/$1.edited"
  keys Enter
  wait_for "Filename/Ext:"
  keys F1
  wait_for "Font Description"
  screen | sed -n '1,21p' >"$work/$1.taken"
  keys F3
  wait_for "Filename/Ext:"
  keys F3
  wait_end
}
run_keys one
run_keys all
[[ -n ${KEEP:-} ]] && cp "$work"/one.* "$work"/all.* "$KEEP"
cmp -s "$work/one.edited" "$work/all.edited" ||
  fail "the keys at once edited otherwise: $(diff "$work/one.edited" "$work/all.edited")"
cmp -s "$work/one.taken" "$work/all.taken" ||
  fail "the keys at once gave another table: $(diff "$work/one.taken" "$work/all.taken")"
# The script did change the table.
grep -qF 'F▪10.00CPI▪12.0PT▪▪▪▪Courier▪ROMAN-8' "$work/one.taken" &&
  fail "the first entry is unchanged: the keys did not reach the screen"
echo "hostile type-ahead: ok"
