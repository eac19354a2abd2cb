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
expect 2 "Usage: dovrin-preview" -- --paper b5 "$work/ok.prt"
expect 2 "needs one page number" -- -o "$work/p.png" "$work/ok.prt"

# Cut inside an escape sequence: rendered up to there, with a warning.
printf '\033EHello\r\nWorld\033&l1' >"$work/cut.prt"
expect 0 "ends inside an escape sequence" -- "$work/cut.prt"
[[ $(pages "$work/cut.pdf") == 1 ]] || fail "cut stream: $(pages "$work/cut.pdf") pages"
[[ $(text "$work/cut.pdf" | tr -s ' \n' ' ') == "Hello World " ]] || fail "cut stream text: $(text "$work/cut.pdf")"

# Commands it does not render: one line each at the end, with the count.
printf '\033*v2T\033*v2T\033&l2X\033zText\033E' >"$work/skip.prt"
expect 0 "skipped ESC*v#T (2 times): not rendered" -- "$work/skip.prt"
grep -qF "skipped ESCz (once)" "$work/err" || fail "ESC z not reported: $(cat "$work/err")"
grep -qF "asks for 2 copies" "$work/err" || fail "copies not noted: $(cat "$work/err")"
[[ $(grep -c "ESC\*v#T" "$work/err") == 1 ]] || fail "ESC*v#T reported more than once"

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

# Where the ink falls at 100 dpi, from the printer's rules: an X on the
# first line at 12 lines per inch has its baseline at 0.5 + 0.75/12 inch
# (56.25 pixel rows down), on a top margin of 12 lines at 6 per inch at
# 2 + 0.75/6 inch; a 1/2-inch rule at 1 inch down covers rows 100 to 149.
CHECK="$SOURCE_DIR/tests/e2e/preview_check.py"
ink_rows() {
  printf "$1" >"$work/ink.prt"
  rm -f "$work"/ink*.png
  "$PREVIEW" --dpi 100 -o "$work/ink%d.png" "$work/ink.prt" 2>/dev/null
  python3 "$CHECK" rows "$work/ink1.png"
}
rows=$(ink_rows '\033E\033&l12DX\f\033E')
[[ ${rows#* } == 55 || ${rows#* } == 56 ]] || fail "X at 12 lpi: ink rows $rows, its bottom not on row 55 or 56"
rows=$(ink_rows '\033E\033&l12EX\f\033E')
[[ ${rows#* } == 212 ]] || fail "X below a top margin of 12 lines: ink rows $rows, its bottom not on row 212"
rows=$(ink_rows '\033E\033*p0x150Y\033*c300a150b0P\033E')
[[ $rows == "100 149" ]] || fail "rule: ink rows $rows, not 100 to 149"
# A raster image of two rows of 300 dots at 100 dpi, 2 inches down: rows
# 250 and 251 (top margin 1/2 inch + 2 inches).
rows=$(ink_rows '\033E\033*p0x600Y\033*t100R\033*r1A\033*b2M\033*b2W\375\377\033*b2W\375\377\033*rC\033E')
[[ $rows == "250 251" ]] || fail "raster in TIFF form: ink rows $rows, not 250 to 251"

# Type sizes at 150 dpi, by the ink of ten capital Hs at the left edge of
# the logical page: a fixed-pitch font's size comes from its
# pitch, the height asked for is not used; Line Printer keeps its height
# and is condensed to the pitch.
ink_at() {
  printf "$2" >"$work/ink.prt"
  rm -f "$work"/ink*.png
  "$PREVIEW" --dpi 150 -o "$work/ink%d.png" "$work/ink.prt" 2>/dev/null
  python3 "$CHECK" "$1" "$work/ink1.png"
}
height() { local r; r=$(ink_at rows "$1"); echo $((${r#* } - ${r% *} + 1)); }
width() { local c; c=$(ink_at columns "$1"); echo $((${c#* } - ${c% *} + 1)); }
courier10=$(height '\033(s0p10h12v0s0b3THHHHHHHHHH')
[[ $(height '\033(s0p10h30v0s0b3THHHHHHHHHH') == "$courier10" ]] || fail "the height asked for changed a 10-pitch font"
courier5=$(height '\033(s0p5h12v0s0b3THHHHHHHHHH')
((courier5 >= 2 * courier10 - 2 && courier5 <= 2 * courier10 + 2)) ||
  fail "5 pitch is not twice the size of 10 pitch: $courier5 and $courier10 dots high"
lp8=$(height '\033(s0p16.67h8.5v0s0b0THHHHHHHHHH')
lp17=$(height '\033(s0p16.67h17v0s0b0THHHHHHHHHH')
((lp17 >= 2 * lp8 - 2 && lp17 <= 2 * lp8 + 2)) || fail "Line Printer at 17 points is not twice 8.5: $lp17 and $lp8"
# Ten characters at 16.67 per inch span 9 cells of 9 dots and one H.
lpwide=$(width '\033(s0p16.67h8.5v0s0b0THHHHHHHHHH')
((lpwide > 9 * 9 && lpwide <= 10 * 9)) || fail "ten Line Printer characters are $lpwide dots wide"
((courier10 > lp8)) || fail "Courier at 10 pitch ($courier10 dots) not taller than Line Printer ($lp8)"

# Text wholly on the unprintable border (the bottom 1/6 inch of the
# sheet) is neither drawn nor found in the PDF's text.
printf '\033EVisible\033*p0x3250YHidden\033E' >"$work/border.prt"
"$PREVIEW" "$work/border.prt"
[[ $(text "$work/border.pdf" | tr -d ' \n') == Visible ]] || fail "text on the border: $(text "$work/border.pdf")"

# A PJL job wrapper around the stream is read past: one page, and named.
printf '\033%%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCL\r\n\033EHello\r\n\033E\033%%-12345X@PJL EOJ\r\n\033%%-12345X' >"$work/pjl.prt"
expect 0 "skipped PJL job control (@PJL lines) (3 times): read past, not printed" -- "$work/pjl.prt"
[[ $(pages "$work/pjl.pdf") == 1 ]] || fail "PJL stream: $(pages "$work/pjl.pdf") pages"
[[ $(text "$work/pjl.pdf" | tr -d ' \n') == Hello ]] || fail "PJL stream text: $(text "$work/pjl.pdf")"

# The page limit: pages up to it are written, the rest is named, exit 0.
head -c 5000 /dev/zero | tr '\0' '\f' >"$work/feeds.prt"
expect 0 "stopped at the page limit of 7 pages" -- --max-pages 7 "$work/feeds.prt"
[[ $(pages "$work/feeds.pdf") == 7 ]] || fail "--max-pages 7: $(pages "$work/feeds.pdf") pages"
expect 0 "stopped at the page limit of 3 pages" -- --max-pages=3 --dpi 10 -o "$work/feed%d.png" "$work/feeds.prt"
[[ -f $work/feed3.png && ! -e $work/feed4.png ]] || fail "--max-pages=3 wrote: $(ls "$work" | grep feed)"
expect 2 "--max-pages takes a number" -- --max-pages 0 "$work/feeds.prt"
"$PREVIEW" "$work/feeds.prt" 2>"$work/err"
[[ $(pages "$work/feeds.pdf") == 5000 ]] || fail "5000 form feeds under the default limit: $(pages "$work/feeds.pdf") pages"

# An empty stream: nothing printed, said so.
printf '\033E\r\n' >"$work/empty.prt"
expect 0 "holds no printed page" -- "$work/empty.prt"
echo "preview streams: ok"
