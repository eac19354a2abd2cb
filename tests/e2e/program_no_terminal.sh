#!/usr/bin/env bash
# Started with no terminal at all (no controlling terminal, standard input
# and output not terminals), dovrin says why it cannot run instead of
# drawing its screen as escape codes into a file.
set -euo pipefail
: "${BUILD_DIR:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rc=0
(cd "$work" && setsid -w "$BUILD_DIR/bin/dovrin" </dev/null >"$work/out" 2>"$work/err") || rc=$?
[[ $rc == 1 ]] || { echo "FAIL: exit code $rc"; exit 1; }
grep -qF "needs a terminal" "$work/err" || { echo "FAIL: no message: $(cat "$work/err")"; exit 1; }
[[ ! -s $work/out ]] || { echo "FAIL: something was drawn into standard output"; exit 1; }
echo "program no terminal: ok"
