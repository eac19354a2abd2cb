#!/usr/bin/env bash
# After the first print the destination is fixed: the printer name stands
# where the configuration prompt was, the output area is hidden, and F2 is
# no longer offered.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG printerName="Test Laser 9000 Duplex"
printf 'hello\n' >"$work/a.txt"
start XELCFG.CFG
row 16 | grep -qF "Enter Configuration Path and File Name:" || fail "no prompt before the first print"
row 23 | grep -qF "(F2) CFG" || fail "no F2 legend before the first print"
type_text "a.txt"
keys Enter
wait_for "Test Laser 9000 Duplex"
row 16 | grep -qF "Test Laser 9000 Duplex" || fail "the printer name is not on row 16"
for text in "(Enter CTL" "XELCFG.CFG" "OUTPUT:" "D=Disk" "Disk File:" "DOVRIN.PRT" "Printer Port:" "PRN"; do
  screen | grep -qF -- "$text" && fail "the locked area still shows $text"
done
row 23 | grep -qF "(F2)" && fail "the F2 legend is still shown"
keys F2
wait_for "PFkey F2 is invalid."
keys F3
wait_end
echo "program lock: ok"
