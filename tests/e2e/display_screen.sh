#!/usr/bin/env bash
# The screen handler on a real terminal (a private tmux server): a program
# draws a screen map through WSIO loaded with dlopen, and the pane must show
# the box characters, the fill squares and the colours; afterwards the
# terminal must be exactly as before (stty -g), however the program ended:
# normally, by a signal, by a crash, and across a stop and continue. A small
# terminal gets the notice and a full repaint once it is large again.
source "$(dirname "$0")/tmux_harness.bash" display_probe

ESC=$'\033'

# start_pane NAME [ENV...]: an interactive shell in an 80 x 25 window.
start_pane() {
  local name=$1
  shift
  "${T[@]}" new-session -d -x 80 -y 25 -s "$name" \
    env -u NO_COLOR LANG=C.UTF-8 LC_ALL= "$@" bash --norc --noprofile -i
  "${T[@]}" set -s escape-time 0
  "${T[@]}" set -t "$name" status off
}

capture() { "${T[@]}" capture-pane -t "$1" -p -e; }
capture_plain() { "${T[@]}" capture-pane -t "$1" -p; }

# wait_for NAME TEXT: polls the pane (plain text) for up to 30 seconds.
wait_for() {
  local i
  for i in $(seq 1 150); do
    if capture_plain "$1" | grep -qF -- "$2"; then return 0; fi
    sleep 0.2
  done
  echo "--- pane $1 ---"
  capture_plain "$1"
  return 1
}

wait_for_file() {
  local i
  for i in $(seq 1 150); do
    [ -s "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

# The probe runs under a non-interactive wrapper that records the terminal
# modes before and after and the exit status, so an interactive shell's
# reaction to a signalled job does not cut the record short.
cat >"$WORK/run.sh" <<'WRAPPER'
name=$1; shift
ulimit -c 0
stty -g >"$WORK/$name.before"
"$PROBE" "$WORK/$name.pid" "$@"
echo "status=$?" >"$WORK/$name.status"
stty -g >"$WORK/$name.after"
WRAPPER

# run_probe NAME SECONDS [FUNCTIONS...]: starts the probe in the pane.
run_probe() {
  local name=$1
  shift
  "${T[@]}" send-keys -t "$name" "WORK=$WORK PROBE=$PROBE bash $WORK/run.sh $name $*" Enter
  wait_for_file "$WORK/$name.pid" || fail "$name: the probe did not start"
  wait_for "$name" "DOVRIN display probe" || fail "$name: the screen did not appear"
}

# check_restored NAME EXPECTED_STATUS
check_restored() {
  local name=$1 expected=$2
  wait_for_file "$WORK/$name.after" || { fail "$name: the probe did not end"; return; }
  cmp -s "$WORK/$name.before" "$WORK/$name.after" || fail "$name: stty -g differs after the end"
  grep -qx "status=$expected" "$WORK/$name.status" || fail "$name: $(cat "$WORK/$name.status"), expected $expected"
  # Back on the main screen: the command line is there, the box is gone.
  local plain
  plain=$(capture_plain "$name")
  tr -d '\n' <<<"$plain" | grep -qF "run.sh $name" || fail "$name: not back on the main screen"
  ! grep -qF "DOVRIN display probe" <<<"$plain" || fail "$name: the screen map is still shown"
  # Attributes and cursor shape of the terminal are the user's again.
  "${T[@]}" send-keys -t "$name" "echo plain-after" Enter
  wait_for "$name" "plain-after" >/dev/null || true
  capture "$name" | grep -F "plain-after" | tail -1 | grep -q "$ESC\[" && fail "$name: SGR left on after the end"
  return 0
}

# --- Colour screen, ended by SIGTERM while it is up -------------------------
# The program has a SIGTERM handler of its own: it still runs, after the
# terminal is given back, and the program still ends by the signal.
start_pane colour PROBE_SIGNAL_MARK="$WORK/colour.mark"
run_probe colour 0
screen=$(capture colour)
plain=$(capture_plain colour)
line1=$(sed -n 1p <<<"$plain")
line24=$(sed -n 24p <<<"$plain")
[[ "$line1" == "╔"*"╗" ]] || fail "colour: top line is not the box: $line1"
[[ "$line1" == *"══════════"* ]] || fail "colour: no double line on top"
[[ "$line24" == "╚"*"╝" ]] || fail "colour: bottom line is not the box: $line24"
[ "$(sed -n 10p <<<"$plain")" = "║$(printf '%78s' '')║" ] || fail "colour: side lines"
grep -qF "Name:  ▪▪▪▪▪▪▪▪▪▪▪▪ " <<<"$plain" || fail "colour: the empty field shows no fill squares"
grep -qF "${ESC}[97m${ESC}[44m╔" <<<"$screen" || fail "colour: background is not bright white on blue"
grep -qF "${ESC}[93m${ESC}[41mDOVRIN display probe" <<<"$screen" || fail "colour: title is not bright yellow on red"
grep -qF "${ESC}[40m▪▪▪▪▪▪▪▪▪▪▪▪${ESC}[44m" <<<"$screen" || fail "colour: fill squares are not on black"
[ -z "$(sed -n 25p <<<"$plain" | tr -d ' ')" ] || fail "colour: line 25 was drawn on"
kill -TERM "$(cat "$WORK/colour.pid")"
check_restored colour 143
grep -qx handled "$WORK/colour.mark" 2>/dev/null || fail "colour: the program's own SIGTERM handler did not run"

# --- Monochrome (NO_COLOR), normal end -------------------------------------
start_pane mono NO_COLOR=1
run_probe mono 3
screen=$(capture mono)
grep -q "${ESC}\[4[0-7]m" <<<"$screen" && fail "mono: colours on a monochrome screen"
grep -qF "${ESC}[1m╔" <<<"$screen" || fail "mono: the box is not bold"
grep -qF "${ESC}[4m▪" <<<"$screen" || fail "mono: the input field is not underlined"
check_restored mono 0

# --- The other ways to end ---------------------------------------------------
for signal in HUP INT QUIT SEGV ABRT; do
  name="sig$signal"
  start_pane "$name"
  run_probe "$name" 0
  kill "-$signal" "$(cat "$WORK/$name.pid")"
  check_restored "$name" $((128 + $(kill -l "$signal")))
done

# --- Stop and continue (the probe waits in field entry) ---------------------
start_pane stop
run_probe stop 0 3 4
tty=$("${T[@]}" display -p -t stop '#{pane_tty}')
pid=$(cat "$WORK/stop.pid")
kill -TSTP "$pid"
for i in $(seq 1 100); do
  [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && break
  sleep 0.2
done
[ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || fail "stop: the probe did not stop"
[ "$(stty -g -F "$tty")" = "$(cat "$WORK/stop.before")" ] || fail "stop: stty -g differs while stopped"
tr -d '\n' <<<"$(capture_plain stop)" | grep -qF "run.sh stop" || fail "stop: not on the main screen while stopped"
kill -CONT "$pid"
wait_for stop "DOVRIN display probe" || fail "stop: no repaint after continuing"
capture_plain stop | grep -qF "▪▪▪▪▪▪▪▪▪▪▪▪" || fail "stop: the repaint lacks the field"
[ "$(stty -g -F "$tty")" != "$(cat "$WORK/stop.before")" ] || fail "stop: not in raw mode after continuing"
kill -TERM "$pid"
check_restored stop 143

# --- A small terminal, then large again -------------------------------------
start_pane small
run_probe small 0 3 4
"${T[@]}" resize-window -t small -x 70 -y 20
wait_for small "DOVRIN needs at least 80 columns and 25 lines" || fail "small: no notice"
plain=$(capture_plain small)
[[ "$(sed -n 1p <<<"$plain")" == "╔══"* ]] || fail "small: what fits is not drawn"
"${T[@]}" resize-window -t small -x 80 -y 25
for i in $(seq 1 100); do
  capture_plain small | grep -qF "needs at least" || break
  sleep 0.2
done
plain=$(capture_plain small)
grep -qF "needs at least" <<<"$plain" && fail "small: notice still shown when large enough"
[[ "$(sed -n 1p <<<"$plain")" == "╔"*"╗" ]] || fail "small: no full repaint when large again"
[[ "$(sed -n 20p <<<"$plain")" == "║"*"║" ]] || fail "small: line 20 not repainted"
kill -TERM "$(cat "$WORK/small.pid")"
check_restored small 143

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "display_screen: all checks passed"
