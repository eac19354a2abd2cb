#!/usr/bin/env bash
# F2 loads the configuration named in the configuration path entry and
# comes back to the main screen without opening the output; a name that
# cannot be found leaves the configuration as it was, with a message.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG columns=2 lpiCode=3
config other.cfg columns=1 lpiCode=1 printerName="Reloaded Printer"
start XELCFG.CFG
row 7 | grep -qF "Number of Columns: 2" || fail "start-up settings not shown"
# The configuration path entry is the 13th enterable field.
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab C-End
type_text "missing.cfg"
keys F2
wait_for "Configuration file not found - Please re-enter"
row 7 | grep -qF "Number of Columns: 2" || fail "the settings changed"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab C-End
type_text "other.cfg"
keys F2
wait_for "Number of Columns: 1"
row 9 | grep -qF "LPI: 1" || fail "lpiCode not loaded"
[[ ! -e $work/DOVRIN.PRT ]] || fail "F2 opened the output"
keys Enter
wait_for "Reloaded Printer"
keys F3
wait_end
echo "program configuration reload: ok"
