#!/usr/bin/env bash
# dovrin-config as a user runs it: show then build gives the sample file
# back, check, build and set end with 1 on bad values and malformed lines
# and say where, a file is written whole or not at all, a short or empty
# record is described, usage faults end with 2.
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

# Values out of range: check names them by offset in a file, build refuses
# them by line, and a refused build into -o OUT leaves OUT as it was.
python3 -c 'import sys; r = bytearray(open(sys.argv[1], "rb").read()); r[222:225] = b"217"; sys.stdout.buffer.write(r)' \
  "$sample" >"$work/BAD.CFG"
[[ $(status "$tool" check "$work/BAD.CFG") == 1 ]] || fail "check passed bad values"
grep -q 'detailFont (offset 222) is "21"' "$work/out" || fail "check output: $(cat "$work/out")"
grep -q 'lpiCode (offset 224) is "7"' "$work/out" || fail "check output: $(cat "$work/out")"
sed -e 's/^lpiCode = .*/lpiCode = "7"/' -e 's/^detailFont = .*/detailFont = "21"/' "$work/sample.txt" >"$work/bad.txt"
cp "$sample" "$work/KEPT.CFG"
[[ $(status "$tool" build -o "$work/KEPT.CFG" "$work/bad.txt") == 1 ]] || fail "build took values out of range"
for field in lpiCode detailFont; do
  line=$(grep -n "^$field = " "$work/bad.txt" | cut -d: -f1)
  grep -q "line $line: $field is " "$work/err" || fail "build did not name line $line ($field): $(cat "$work/err")"
done
cmp -s "$work/KEPT.CFG" "$sample" || fail "a refused build changed its output file"
[[ $(status "$tool" build --output="$work/NEW.CFG" "$work/sample.txt") == 0 ]] && cmp -s "$work/NEW.CFG" "$sample" ||
  fail "build --output=NEW.CFG"
# A full disk (the file-size limit here) while writing: the file stays whole.
(ulimit -f 1; trap '' XFSZ; exec "$tool" build -o "$work/KEPT.CFG" "$work/sample.txt") 2>"$work/err" &&
  fail "build into a file too large for the limit succeeded"
grep -q 'cannot be written: file status 9/027 (File too large)' "$work/err" || fail "full disk: $(cat "$work/err")"
cmp -s "$work/KEPT.CFG" "$sample" || fail "a failed write changed the file"
[[ $(ls -A "$work" | grep -c '^\.') == 0 ]] || fail "a temporary file was left: $(ls -A "$work")"

# set changes the fields named, in place, and nothing else; a refused value
# changes nothing at all.
printf '%s\r\nsecond line, never read\n' "$(head -c 1720 "$sample")" >"$work/SET.CFG"
chmod 640 "$work/SET.CFG"
[[ $(status "$tool" set "$work/SET.CFG" lpiCode=1 "printerName=Office Laser" 'controlString.2={1B}&l1S') == 0 ]] ||
  fail "set: $(cat "$work/err")"
python3 - "$sample" "$work/SET.CFG" <<'PY' || fail "set changed more than the fields named"
import sys
old, new = open(sys.argv[1], "rb").read()[:1720], open(sys.argv[2], "rb").read()
want = bytearray(old)
want[224:225] = b"1"
want[6:39] = b"Office Laser".ljust(33)
want[49:59] = b"\x1b&l1S".ljust(10)
assert new == bytes(want) + b"\r\nsecond line, never read\n", new[:80]
PY
[[ $(stat -c %a "$work/SET.CFG") == 640 ]] || fail "set changed the file's permissions"
cp "$work/SET.CFG" "$work/SET.before"
[[ $(status "$tool" set "$work/SET.CFG" columns=2 lpiCode=9) == 1 ]] || fail "set took lpiCode=9"
grep -q 'lpiCode=9: lpiCode is "9"; allowed: 1, 2, 3 or 4' "$work/err" || fail "set message: $(cat "$work/err")"
cmp -s "$work/SET.CFG" "$work/SET.before" || fail "a refused set changed the file"

# A short record is described, an empty file called what it is.
head -c 280 "$sample" >"$work/SHORT.CFG"
[[ $(status "$tool" check "$work/SHORT.CFG") == 0 ]] || fail "check of a short record: $(cat "$work/out")"
grep -q 'the record is 280 of 1720 characters' "$work/out" && grep -q 'missing: font.1.description to font.20.selection (40 fields)' "$work/out" ||
  fail "check of a short record: $(cat "$work/out")"
: >"$work/EMPTY.CFG"
[[ $(status "$tool" check "$work/EMPTY.CFG") == 1 ]] && grep -q 'the file is empty: it holds no record' "$work/out" ||
  fail "check of an empty file: $(cat "$work/out" "$work/err")"

line=$(grep -n '^duplex = ' "$work/sample.txt" | cut -d: -f1)
sed -e 's/^duplex = .*/duplex "Y"/' "$work/sample.txt" >"$work/malformed.txt"
[[ $(status "$tool" build "$work/malformed.txt") == 1 ]] || fail "build took a malformed line"
grep -q "line $line: expected name = \"value\"" "$work/err" || fail "build message: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "build wrote a record for a malformed text"

[[ $(status "$tool" show "$work/none.cfg") == 2 ]] || fail "show of a missing file"
grep -q "none.cfg: cannot be opened: file status 9/002 (No such file or directory)" "$work/err" ||
  fail "show of a missing file: $(cat "$work/err")"
[[ $(status "$tool" check "$work") == 2 ]] && grep -q "cannot be read: file status 9/021 (Is a directory)" "$work/err" ||
  fail "check of a directory: $(cat "$work/err")"
for unreadable in "$work/none.txt" "$work"; do
  [[ $(status "$tool" build "$unreadable") == 2 ]] || fail "build of $unreadable: $(head -2 "$work/err")"
  [[ $(wc -l <"$work/err") == 1 ]] || fail "build of $unreadable said more than that it cannot be read: $(head -3 "$work/err")"
done
[[ $(status "$tool" frobnicate x) == 2 ]] && grep -q 'unknown command "frobnicate"' "$work/err" || fail "unknown command"
[[ $(status "$tool" --help) == 0 ]] && grep -q 'dovrin-config show FILE' "$work/out" || fail "--help"
# Output that cannot be written is a failure said on standard error, never
# a success with a cut-off text or record.
if [[ -w /dev/full ]]; then
  for command in "show $sample" "build $work/sample.txt" "check $sample" "--help" "--version"; do
    set +e; "$tool" $command >/dev/full 2>"$work/err"; code=$?; set -e
    [[ $code == 2 ]] || fail "$command to a full disk ended with $code"
    grep -q "cannot write to standard output" "$work/err" || fail "$command to a full disk: $(cat "$work/err")"
  done
fi
echo "config tool: ok"
