#!/usr/bin/env bash
# dovrin-preview on streams written by hand: what it says and exits with for
# bad input and output, a stream cut inside an escape sequence, commands it
# skips, paper sizes, standard output, and a line too long for the page.
set -euo pipefail
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}"
PREVIEW="$BUILD_DIR/bin/dovrin-preview"
[[ -x $PREVIEW ]] || { echo "FAIL: $PREVIEW is not built" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/dovrin-preview-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# expect CODE TEXT -- ARGS...: dovrin-preview ends with CODE and its error
# output holds TEXT.
expect() {
  local code=$1 text=$2
  shift 3
  local rc=0
  "$PREVIEW" "$@" >"$work/out" 2>"$work/err" || rc=$?
  [[ $rc == "$code" ]] || fail "$*: exit code $rc, expected $code ($(cat "$work/err"))"
  grep -qF -- "$text" "$work/err" || fail "$*: no \"$text\" in: $(cat "$work/err")"
}
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
text() { pdftotext -layout "$1" - | tr -d '\f'; }

printf '\033EHello\r\n' >"$work/ok.prt"
expect 1 "cannot read $work/missing.prt: No such file or directory" -- "$work/missing.prt"
expect 1 "cannot read $work" -- -o "$work/x.pdf" "$work"
expect 1 "cannot write $work/no/such/dir.pdf" -- -o "$work/no/such/dir.pdf" "$work/ok.prt"
expect 1 "cannot write $work/no/p1.png" -- -o "$work/no/p%d.png" "$work/ok.prt"
cp "$work/ok.prt" "$work/same.prt"
expect 1 "is the stream itself" -- -o "$work/same.prt" "$work/same.prt"
cmp -s "$work/ok.prt" "$work/same.prt" || fail "the stream was overwritten by its own output"
expect 1 "usage: dovrin-preview" -- --paper b5 "$work/ok.prt"
expect 1 "needs one page number" -- -o "$work/p.png" "$work/ok.prt"

# Cut inside an escape sequence: rendered up to there, with a warning.
printf '\033EHello\r\nWorld\033&l1' >"$work/cut.prt"
expect 0 "ends inside an escape sequence" -- "$work/cut.prt"
[[ $(pages "$work/cut.pdf") == 1 ]] || fail "cut stream: $(pages "$work/cut.pdf") pages"
[[ $(text "$work/cut.pdf" | tr -s ' \n' ' ') == "Hello World " ]] || fail "cut stream text: $(text "$work/cut.pdf")"

# Commands it does not render: one line each at the end, with the count.
printf '\033*c5A\033*c5A\033&l2X\033zText\033E' >"$work/skip.prt"
expect 0 "skipped ESC*c#A (2 times): not rendered" -- "$work/skip.prt"
grep -qF "skipped ESCz (once)" "$work/err" || fail "ESC z not reported: $(cat "$work/err")"
grep -qF "asks for 2 copies" "$work/err" || fail "copies not noted: $(cat "$work/err")"
[[ $(grep -c "ESC\*c#A" "$work/err") == 1 ]] || fail "ESC*c#A reported more than once"

# Paper: letter by default, A4 on request or from the stream.
"$PREVIEW" -o "$work/letter.pdf" "$work/ok.prt"
"$PREVIEW" --paper a4 -o "$work/a4.pdf" "$work/ok.prt"
printf '\033E\033&l26A\033&l1OWide\033E' >"$work/a4l.prt"
"$PREVIEW" "$work/a4l.prt"
pdfinfo "$work/letter.pdf" | grep -q "^Page size: *612 x 792 pts" || fail "default paper is not letter"
pdfinfo "$work/a4.pdf" | grep -q "^Page size: *595.* x 841.* pts" || fail "--paper a4: $(pdfinfo "$work/a4.pdf" | grep size)"
pdfinfo "$work/a4l.pdf" | grep -q "^Page size: *841.* x 595.* pts" || fail "A4 landscape from the stream: $(pdfinfo "$work/a4l.pdf" | grep size)"

# Standard input to standard output, as a pipe from the port mapping would.
"$PREVIEW" -o - - <"$work/ok.prt" >"$work/stdout.pdf"
[[ $(head -c 5 "$work/stdout.pdf") == "%PDF-" ]] || fail "standard output holds no PDF"
[[ $(text "$work/stdout.pdf" | tr -d ' \n') == "Hello" ]] || fail "standard output PDF text"

# No wrap: a line of 200 characters at 10 per inch shows the 80 columns of
# the 8-inch logical page and no more, on one line.
{ printf '\033E'; printf 'x%.0s' $(seq 1 200); printf '\r\nnext\r\n'; } >"$work/long.prt"
"$PREVIEW" "$work/long.prt"
long=$(text "$work/long.pdf" | sed -n 1p | tr -d ' ')
[[ ${#long} == 80 ]] || fail "the long line shows ${#long} characters"
[[ $(text "$work/long.pdf" | sed -n 2p | tr -d ' ') == next ]] || fail "the long line wrapped"

# An empty stream: nothing printed, said so.
printf '\033E\r\n' >"$work/empty.prt"
expect 0 "holds no printed page" -- "$work/empty.prt"
echo "preview streams: ok"
