#!/usr/bin/env bash
# A destination that cannot be opened is not locked: its error is shown, the
# configuration and output area stays on the screen with F2 offered, and a
# corrected disk file name then prints.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG diskFileName=NODIR/A.PRT blankFileName=N
printf 'hello\n' >"$work/a.txt"
start XELCFG.CFG
type_text "a.txt"
keys Enter
wait_for "Error on file XELOUT, file status 9/002"
for text in "Enter Configuration Path and File Name:" "OUTPUT:" "Disk File:" "NODIR/A.PRT" "Printer Port:"; do
  screen | grep -qF -- "$text" || fail "the output area no longer shows $text after the failed opening"
done
row 23 | grep -qF "(F2) CFG" || fail "F2 is no longer offered after the failed opening"
# The disk file entry is the 15th enterable field.
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab C-End
type_text "GOOD.PRT"
keys Enter
wait_for "a.txt              "
wait_gone "Disk File:"
keys F3
wait_end
[[ -s $work/GOOD.PRT ]] || fail "the corrected disk file was not written"
grep -qF "hello" "$work/GOOD.PRT" || fail "the file was not printed into the corrected disk file"
echo "program output retry: ok"
