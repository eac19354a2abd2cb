# Shared by the handler's tmux tests: sourced with the name of the test
# program to run ("source tmux_harness.bash display_probe"). Gives PROBE,
# a scratch folder WORK, a private tmux server T (killed at exit) and fail,
# which counts failures for the test's own summary.
set -euo pipefail

: "${BUILD_DIR:?}"
PROBE="$BUILD_DIR/bin/$1"
[ -x "$PROBE" ] || { echo "missing $PROBE"; exit 1; }

WORK=$(mktemp -d)
SOCKET="dovrin-$1-$$-$RANDOM"
T=(tmux -L "$SOCKET" -f /dev/null)
cleanup() {
  "${T[@]}" kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
