# Shared by the program_*.sh end-to-end tests: a scratch directory, a
# private tmux server with one 80 x 25 pane running the real dovrin beside
# the real libvivoraru.so, and ways to type into it and read its screen.
# Sourced, not run.
set -euo pipefail
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}"
export SOURCE_DIR

DOVRIN="$BUILD_DIR/bin/dovrin"
STREAM="$SOURCE_DIR/tests/e2e/program_stream.py"
[[ -x $DOVRIN ]] || { echo "FAIL: $DOVRIN is not built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dovrin-e2e-XXXXXX")
socket="dovrin-e2e-$$-$RANDOM"

# kill-server returns before the server has gone; a session started on the
# same socket meanwhile reaches the dying server and ends with it ("server
# exited unexpectedly"), so kill-server here waits for its process to end.
tmx() {
  if [[ ${1:-} != kill-server ]]; then
    tmux -L "$socket" -f /dev/null "$@"
    return
  fi
  local pid i
  pid=$(tmux -L "$socket" -f /dev/null display-message -p '#{pid}' 2>/dev/null || true)
  tmux -L "$socket" -f /dev/null "$@" || return
  [[ -n $pid ]] || return 0
  for ((i = 0; i < 200; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.025
  done
}
cleanup() {
  tmx kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

screen() { tmx capture-pane -p -t main 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  screen >&2 || true
  exit 1
}

# config FILE field=value ...: a configuration file in the scratch directory.
config() {
  local file=$1
  shift
  python3 "$STREAM" config "$work/$file" "$@"
}

# start [XELCFG value]: runs dovrin in the scratch directory. When it ends,
# its exit code goes to rc and the terminal modes before and after it to
# stty.before and stty.after, then the pane shows PROGRAM-ENDED. Shell text
# in start_prefix runs before it in the pane's shell, start_runner is a
# command that runs the program (setpriv ...); with start_stderr set the
# program's error output goes to that file of the scratch directory.
# start_env may hold more assignments for env (quoted for the shell), such
# as "'\$WSOPT=MDA'", which no shell can export.
start() {
  local xelcfg=${1:-}
  local env="${start_env:-}" errors=""
  [[ -n $xelcfg ]] && env="$env XELCFG='$xelcfg'"
  [[ -n ${start_stderr:-} ]] && errors="2>'$work/$start_stderr'"
  date +%m%d%y >"$work/date.before"
  tmx new-session -d -s main -x 80 -y 25 \
    "cd '$work' && ${start_prefix:-} stty -g >stty.before; env -u XELCFG LANG=C.UTF-8 LC_ALL= $env ${start_runner:-} '$DOVRIN' ignored arguments $errors; echo \$? >rc; stty -g >stty.after; echo PROGRAM-ENDED; exec sleep 600" \; \
    set -s escape-time 10
  wait_for "Filename/Ext:"
}

# program_pid: the process id of the dovrin running in the pane.
program_pid() {
  local pane program="" i
  pane=$(tmx display -p -t main '#{pane_pid}')
  for ((i = 0; i < 100; i++)); do
    program=$(pgrep -P "$pane" -x dovrin || true)
    [[ -n $program ]] && break
    sleep 0.1
  done
  [[ -n $program ]] || fail "dovrin's process not found"
  echo "$program"
}

# gone_within SECONDS PID: true when the process ends within that time.
gone_within() {
  local i
  for ((i = 0; i < $1 * 20; i++)); do
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

# wait_for TEXT [seconds]: until the screen shows TEXT.
wait_for() {
  local text=$1 limit=${2:-20} i
  for ((i = 0; i < limit * 10; i++)); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $text"
}

# wait_gone TEXT [seconds]: until the screen no longer shows TEXT.
wait_gone() {
  local text=$1 limit=${2:-20} i
  for ((i = 0; i < limit * 10; i++)); do
    if ! screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "the screen still shows: $text"
}

# wait_end: until the program has ended; then checks exit code 0 and the
# terminal given back as it was found.
wait_end() {
  wait_for "PROGRAM-ENDED"
  [[ $(cat "$work/rc") == 0 ]] || fail "exit code $(cat "$work/rc")"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored"
}

keys() { tmx send-keys -t main "$@"; }
type_text() { tmx send-keys -t main -l -- "$1"; }

# row N: line N (1-based) of the screen.
row() { screen | sed -n "${1}p"; }

# expect_output CONFIG FILE...: the disk output DOVRIN.PRT equals the stream
# the settings call for (the run date taken before or after the run).
expect_output() {
  local cfg=$1
  shift
  local out="$work/DOVRIN.PRT" d
  [[ -f $out ]] || fail "no output file"
  date +%m%d%y >"$work/date.after"
  for d in $(sort -u "$work/date.before" "$work/date.after"); do
    (cd "$work" && python3 "$STREAM" expect "$work/$cfg" "$d" "$@") >"$work/expected"
    if cmp -s "$work/expected" "$out"; then return 0; fi
  done
  echo "--- expected:" >&2
  od -c "$work/expected" | head -40 >&2
  echo "--- written:" >&2
  od -c "$out" | head -40 >&2
  fail "DOVRIN.PRT differs from the stream the settings call for"
}
