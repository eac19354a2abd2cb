#!/usr/bin/env bash
# dovrin-config as a user runs it: show then build gives the sample file
# back, check and build end with 1 on bad values and malformed lines and
# say where, usage faults end with 2.
set -euo pipefail
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}"
tool="$BUILD_DIR/bin/dovrin-config"
sample="$SOURCE_DIR/examples/XELCFG.CFG"
work=$(mktemp -d "${TMPDIR:-/tmp}/dovrin-config-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
status() { set +e; "$@" >"$work/out" 2>"$work/err"; echo $?; set -e; }

"$tool" show "$sample" >"$work/sample.txt"
"$tool" build "$work/sample.txt" >"$work/BUILT.CFG"
cmp "$work/BUILT.CFG" "$sample" || fail "show then build changed the sample"
"$tool" build - <"$work/sample.txt" | cmp - "$sample" || fail "build from standard input differs"
[[ $(status "$tool" check "$sample") == 0 ]] || fail "check refused the sample: $(cat "$work/out")"

sed -e 's/^lpiCode = .*/lpiCode = "7"/' -e 's/^detailFont = .*/detailFont = "21"/' "$work/sample.txt" >"$work/bad.txt"
"$tool" build "$work/bad.txt" >"$work/BAD.CFG"
[[ $(status "$tool" check "$work/BAD.CFG") == 1 ]] || fail "check passed bad values"
grep -q 'detailFont (offset 222) is "21"' "$work/out" || fail "check output: $(cat "$work/out")"
grep -q 'lpiCode (offset 224) is "7"' "$work/out" || fail "check output: $(cat "$work/out")"

line=$(grep -n '^duplex = ' "$work/sample.txt" | cut -d: -f1)
sed -e 's/^duplex = .*/duplex "Y"/' "$work/sample.txt" >"$work/malformed.txt"
[[ $(status "$tool" build "$work/malformed.txt") == 1 ]] || fail "build took a malformed line"
grep -q "line $line: expected name = \"value\"" "$work/err" || fail "build message: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "build wrote a record for a malformed text"

[[ $(status "$tool" show "$work/none.cfg") == 2 ]] || fail "show of a missing file"
for unreadable in "$work/none.txt" "$work"; do
  [[ $(status "$tool" build "$unreadable") == 2 ]] || fail "build of $unreadable: $(head -2 "$work/err")"
  [[ $(wc -l <"$work/err") == 1 ]] || fail "build of $unreadable said more than that it cannot be read: $(head -3 "$work/err")"
done
[[ $(status "$tool" frobnicate x) == 2 ]] || fail "unknown command"
[[ $(status "$tool" --help) == 0 ]] && grep -q 'dovrin-config show FILE' "$work/out" || fail "--help"
# Output that cannot be written is a failure said on standard error, never
# a success with a cut-off text or record.
if [[ -w /dev/full ]]; then
  for command in "show $sample" "build $work/sample.txt" "check $sample" "--help" "--version"; do
    set +e; "$tool" $command >/dev/full 2>"$work/err"; code=$?; set -e
    [[ $code == 2 ]] || fail "$command to a full disk ended with $code"
    grep -q "cannot write standard output" "$work/err" || fail "$command to a full disk: $(cat "$work/err")"
  done
fi
echo "config tool: ok"
