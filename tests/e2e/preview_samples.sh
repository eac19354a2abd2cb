#!/usr/bin/env bash
# Samples printed by the real dovrin, on a disk file and through the printer
# port straight into dovrin-preview, rendered to PDF: the page count, each
# page's text in its columns, the duplex back sides, and on one PNG page
# where the ink falls.
source "$(dirname "$0")/program_common.bash"

PREVIEW="$BUILD_DIR/bin/dovrin-preview"
CHECK="$SOURCE_DIR/tests/e2e/preview_check.py"
[[ -x $PREVIEW ]] || fail "$PREVIEW is not built"

# Two columns, landscape, 12 lines and 16.67 characters per inch: 85 rows of
# two 80-character columns per page, so 400 lines fill 3 pages.
settings=(columns=2 orientation=L lpiCode=3 cpiCode=3 duplex=Y printHeading=Y
  headingFont=01 detailFont=02 blankFileName=N)
python3 "$CHECK" sample "$work/sample.txt" 400

# 1. Disk framing: DOVRIN.PRT, rendered to the default name DOVRIN.pdf.
config DISK.CFG "${settings[@]}"
start DISK.CFG
type_text "sample.txt"
keys Enter
keys F3
wait_end
"$PREVIEW" "$work/DOVRIN.PRT" 2>"$work/disk.err" || fail "dovrin-preview failed: $(cat "$work/disk.err")"
[[ ! -s $work/disk.err ]] || fail "dovrin-preview complained: $(cat "$work/disk.err")"
python3 "$CHECK" text "$work/DOVRIN.pdf" "$work/sample.txt" sample.txt 85
python3 "$CHECK" labels "$work/DOVRIN.pdf" "1 (front)" "2 (back)" "3 (front)"

# 2. Printer framing: the port mapping pipes the stream into dovrin-preview.
tmx kill-server >/dev/null 2>&1 || true
rm -f "$work/rc" "$work/stty.after"
export XELPORT_PRN="|'$PREVIEW' -o '$work/job.pdf' -"
config PRN.CFG "${settings[@]}" output=P printerPort=PRN
start PRN.CFG
type_text "sample.txt"
keys Enter
keys F3
wait_end
unset XELPORT_PRN
[[ -f $work/job.pdf ]] || fail "printing through the port made no job.pdf"
python3 "$CHECK" text "$work/job.pdf" "$work/sample.txt" sample.txt 85
cmp -s <(pdftotext -layout "$work/DOVRIN.pdf" -) <(pdftotext -layout "$work/job.pdf" -) ||
  fail "disk and printer framing render different pages"

# 3. The same stream as PNG pages; page 1 checked for where the ink falls.
"$PREVIEW" --dpi 100 -o "$work/page%d.png" "$work/DOVRIN.PRT" || fail "PNG rendering failed"
[[ -f $work/page3.png && ! -e $work/page4.png ]] || fail "PNG pages: $(ls "$work" | grep png | tr '\n' ' ')"
python3 "$CHECK" ink "$work/page1.png" 100 85 85
echo "preview samples: ok"
