# Shared by the field_entry_*.sh tests: runs entry_probe in a private tmux
# server and plays a table of steps. Each step is "EXPECTED|ACTION;ACTION..."
# where EXPECTED is the start of the probe's result line after its entry
# number, and an ACTION is one of
#   k:NAMES   tmux send-keys with key names
#   l:TEXT    tmux send-keys -l (literal UTF-8 text)
#   h:HEX     tmux send-keys -H (exact bytes)
#   p         a pause longer than the Esc delay
#   r:WxH     resize the window
# Before a step the pane must show "ENTRY n" (the probe is in entry n).
source "$(dirname "${BASH_SOURCE[0]}")/tmux_harness.bash" entry_probe

capture_plain() { "${T[@]}" capture-pane -t entry -p; }

# wait_until COMMAND...: polls for up to 30 seconds.
wait_until() {
  local i
  for i in $(seq 1 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
pane_shows() { capture_plain | grep -qF -- "$1"; }
lines_at_least() { [ -f "$WORK/out" ] && [ "$(wc -l <"$WORK/out")" -ge "$1" ]; }

do_action() {
  local action=$1
  case "$action" in
    k:*) read -r -a names <<<"${action#k:}"; "${T[@]}" send-keys -t entry "${names[@]}" ;;
    l:*) "${T[@]}" send-keys -t entry -l "${action#l:}" ;;
    h:*) read -r -a bytes <<<"${action#h:}"; "${T[@]}" send-keys -t entry -H "${bytes[@]}" ;;
    p) sleep 0.3 ;;
    r:*) local size=${action#r:}; "${T[@]}" resize-window -t entry -x "${size%x*}" -y "${size#*x}"; sleep 0.3 ;;
    *) echo "bad action $action"; exit 2 ;;
  esac
}

# run_steps STEP...: starts the probe for that many entries and plays them.
run_steps() {
  local count=$#
  "${T[@]}" new-session -d -x 80 -y 25 -s entry \
    "env LANG=C.UTF-8 ESCDELAY=25 '$PROBE' '$WORK/out' $count; echo probe-exit=\$?; sleep 60"
  "${T[@]}" set -s escape-time 0
  "${T[@]}" set -t entry status off
  local n=0 step expected actions label
  for step in "$@"; do
    n=$((n + 1))
    expected=${step%%|*}
    actions=${step#*|}
    label=$(printf 'ENTRY%2d' "$n")
    if ! wait_until pane_shows "$label"; then
      fail "step $n: the probe never showed $label"
      capture_plain
      return
    fi
    local IFS=';'
    for action in $actions; do
      IFS=' ' do_action "$action"
    done
    unset IFS
    if ! wait_until lines_at_least "$n"; then
      fail "step $n ($actions): entry did not end"
      capture_plain
      return
    fi
    local line
    line=$(sed -n "${n}p" "$WORK/out")
    if [[ "$line" != "$n $expected"* ]]; then
      fail "step $n ($actions): got '$line', want '$n $expected'"
    fi
  done
  wait_until pane_shows "probe-exit=0" || fail "the probe did not end with status 0"
}
