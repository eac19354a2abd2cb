#!/usr/bin/env bash
# --help and --version (of both programs) answer on standard output with exit code 0 and never
# touch the terminal (here there is none); any other argument is ignored,
# so without a terminal the program still refuses to start.
set -euo pipefail
: "${BUILD_DIR:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { local rc=0; setsid -w "$BUILD_DIR/bin/$program" "$@" </dev/null >"$work/out" 2>"$work/err" || rc=$?; echo $rc; }

for program in dovrin dovrin-dos; do
  for args in "--help" "ignored --help" "--help --version"; do
    # shellcheck disable=SC2086
    [[ $(run $args) == 0 ]] || fail "$program $args: exit code"
    grep -q "^Usage: $program " "$work/out" || fail "$program $args: $(cat "$work/out")"
    [[ ! -s $work/err ]] || fail "$program $args wrote to standard error"
  done
  [[ $(run --version) == 0 ]] || fail "$program --version: exit code"
  grep -Eq "^$program [0-9]+\.[0-9]+\.[0-9]+ " "$work/out" || fail "$program --version: $(cat "$work/out")"
  for args in "-h" "--helpme" "--version=1" "print this"; do
    # shellcheck disable=SC2086
    [[ $(run $args) == 1 ]] || fail "$program $args was not ignored"
    grep -q "needs a terminal" "$work/err" || fail "$program $args: $(cat "$work/err")"
  done
done
echo "program options: ok"
