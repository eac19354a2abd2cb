#!/usr/bin/env bash
# Files typed on the main screen and printed with Enter: the disk output
# holds, byte for byte, the stream their settings call for, every file of
# the run one after the other and the printer reset at the end.
source "$(dirname "$0")/program_common.bash"

# One column, landscape, 6 lines per inch: 42 rows per page, so the long
# file takes two pages; duplex completes its odd page count.
config PRINT.CFG columns=1 orientation=L lpiCode=1 cpiCode=2 duplex=Y printHeading=Y \
  headingFont=03 detailFont=05
printf 'first line\n\tindented by a tab\nform\ffeed\n' >"$work/short.txt"
for i in $(seq 1 50); do printf 'line %02d of the long file\r\n' "$i"; done >"$work/long.txt"

start PRINT.CFG
type_text "short.txt"
keys Enter
wait_for "short.txt"
type_text "long.txt"
keys Enter
wait_for "long.txt"
keys F3
wait_end
expect_output PRINT.CFG short.txt long.txt

# Two columns, portrait, no heading, no duplex.
cleanup_output() { rm -f "$work/DOVRIN.PRT" "$work/rc" "$work/stty.after"; tmx kill-server >/dev/null 2>&1 || true; }
cleanup_output
config TWO.CFG columns=2 orientation=P lpiCode=3 cpiCode=3 duplex=N printHeading=N columnDivider='!'
for i in $(seq 1 130); do printf 'row %03d %s\n' "$i" "$(printf '%080d' "$i")"; done >"$work/wide.txt"
start TWO.CFG
type_text "wide.txt"
keys Enter
wait_for "wide.txt"
keys F3
wait_end
expect_output TWO.CFG wide.txt
echo "program print: ok"
