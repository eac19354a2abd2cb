#!/usr/bin/env bash
# Text in the user's own encoding: a name typed in a UTF-8 locale opens the
# file of that UTF-8 name, the list shows it on the screen, the heading
# holds it in the heading font's symbol set and the UTF-8 text prints in
# the detail font's; in LANG=C a name is opened by the bytes typed; an
# unknown DOVRIN_TEXT is named at start-up.
source "$(dirname "$0")/program_common.bash"

# has FILE BYTES...: the file holds the bytes (printf escapes) somewhere.
has() {
  local file=$1
  shift
  LC_ALL=C grep -qaF -- "$(printf "$@")" "$file"
}

# Heading font PC-8, detail font PC-850.
config ENC.CFG columns=1 duplex=N printHeading=Y blankFileName=N headingFont=01 detailFont=02 \
  'font1.selection=\(10U\(s0p10.00h12.0v0s0b3T' 'font2.selection=\(12U\(s0p16.67h8.5v0s0b0T'
printf 'Caf\xc3\xa9 cr\xc3\xa8me, d\xc3\xa9j\xc3\xa0 vu \xe2\x82\xac\n' >"$work/caf"$'\xc3\xa9'".txt"

# 1. A UTF-8 locale (the harness's own).
start ENC.CFG
type_text "café.txt"
keys Enter
wait_for "café.txt"
row 2 | grep -qF "café.txt" || fail "the list does not show café.txt"
screen | grep -qF "NOT FND" && fail "café.txt was not found"
keys F3
wait_end
has "$work/DOVRIN.PRT" '1caf\x82.txt\r\n' || fail "the heading does not name caf\\x82.txt in PC-8"
has "$work/DOVRIN.PRT" '\nCaf\x82 cr\x8ame, d\x82j\x85 vu ?\r\n' || fail "the text is not in PC-850 bytes: $(od -c "$work/DOVRIN.PRT" | head -20)"
rm -f "$work/DOVRIN.PRT" "$work/rc" "$work/stty.after"
tmx kill-server >/dev/null 2>&1 || true

# 2. LANG=C: the name is opened by the bytes typed (here code page 437's
#    e acute), an unknown DOVRIN_TEXT is named on standard error, and the
#    text is still read as UTF-8 (the auto mode).
socket="dovrin-e2e-$$-$RANDOM"
printf 'Gr\xc3\xbc\xc3\x9fe\n' >"$work/caf"$'\x82'".txt"
start_env="LANG=C DOVRIN_TEXT=latin-1" start_stderr=errors.txt start ENC.CFG
tmx send-keys -t main -H 63 61 66 82 2e 74 78 74
keys Enter
wait_for "caf"
keys F3
wait_end
screen | grep -qF "NOT FND" && fail "the byte name was not found"
grep -qF 'DOVRIN_TEXT="latin-1" is not auto, utf-8 or bytes; auto is used' "$work/errors.txt" ||
  fail "the unknown DOVRIN_TEXT was not named: $(cat "$work/errors.txt")"
[[ $(wc -l <"$work/errors.txt") == 1 ]] || fail "more than one line on standard error"
has "$work/DOVRIN.PRT" '1caf\x82.txt\r\n' || fail "the heading does not hold the name's bytes"
has "$work/DOVRIN.PRT" '\nGr\x81\xe1e\r\n' || fail "the UTF-8 text is not in PC-850 bytes: $(od -c "$work/DOVRIN.PRT" | head -20)"
echo "program text encoding: ok"
