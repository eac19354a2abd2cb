#!/usr/bin/env bash
# No configuration file read in the run is overwritten by the output: a
# configuration loaded with F2 whose disk file is the start-up XELCFG.CFG,
# and a printer port whose path names a configuration file, are refused and
# the files keep their content.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG blankFileName=N
config other.cfg diskFileName=XELCFG.CFG blankFileName=N
printf 'hello\n' >"$work/a.txt"
cp "$work/XELCFG.CFG" "$work/startup.copy"
start XELCFG.CFG
# The configuration path entry is the 13th enterable field.
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab C-End
type_text "other.cfg"
keys F2
wait_for "Disk File:    XELCFG.CFG"
type_text "a.txt"
keys Enter
wait_for "Error on file XELOUT, file status 9/016"
keys F3
wait_end
cmp -s "$work/XELCFG.CFG" "$work/startup.copy" || fail "the start-up configuration was overwritten"
tmx kill-server

socket="dovrin-e2e-$$-$RANDOM"
config PORT.CFG output=P printerPort=PRN blankFileName=N
cp "$work/PORT.CFG" "$work/port.copy"
export XELPORT_PRN="$work/PORT.CFG"
start PORT.CFG
type_text "a.txt"
keys Enter
wait_for "Error on file XELOUT, file status 9/016"
keys F3
wait_end
cmp -s "$work/PORT.CFG" "$work/port.copy" || fail "XELPORT_PRN overwrote the configuration file"
echo "program configuration kept: ok"
