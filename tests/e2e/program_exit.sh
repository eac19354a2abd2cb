#!/usr/bin/env bash
# F3 as the very first key: nothing is written, the run ends with exit code
# 0 and the terminal is given back as it was found.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG
start XELCFG.CFG
keys F3
wait_end
[[ ! -e $work/DOVRIN.PRT ]] || fail "an output file was written"
# The program's screen is gone: the shell's own screen is back.
screen | grep -q "Filename/Ext:" && fail "the form is still on the screen after the end"
echo "program exit: ok"
