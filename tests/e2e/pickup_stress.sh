#!/usr/bin/env bash
# Two programs copying into and pasting from one shared pickup block in a
# tight loop, each with blocks of its own two lengths: neither ever reads a
# block that mixes two copies. The block is one of the test's own, not the
# user's.
set -euo pipefail
: "${BUILD_DIR:?}"
STRESS="$BUILD_DIR/bin/pickup_stress"
[[ -x $STRESS ]] || { echo "FAIL: $STRESS is not built"; exit 1; }
name="/dovrin-stress-$$-$RANDOM"
work=$(mktemp -d)
trap 'rm -f "/dev/shm${name}"; rm -rf "$work"' EXIT

"$STRESS" "$name" 3 C >"$work/one" &
one=$!
"$STRESS" "$name" 3 H >"$work/two" &
two=$!
status=0
wait "$one" || status=1
wait "$two" || status=1
cat "$work/one" "$work/two"
[[ $status == 0 ]] || { echo "FAIL: a torn block was seen"; exit 1; }
[[ $(stat -c %a "/dev/shm${name}") == 600 ]] || { echo "FAIL: the block is not mode 600"; exit 1; }
echo "pickup stress: ok"
