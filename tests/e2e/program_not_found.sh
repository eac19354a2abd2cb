#!/usr/bin/env bash
# A name that cannot be opened: the message on the message line, the name
# marked in the printed-files list, nothing printed.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG blankFileName=N
start XELCFG.CFG
type_text "nosuch.txt"
keys Enter
wait_for "File not found - Please re-enter"
row 2 | grep -qF "nosuch.txt*NOT FND*" || fail "the list does not mark the file"
# With blankFileName N the name stays in its field for correcting.
row 5 | grep -qF "Filename/Ext:    nosuch.txt" || fail "the name is not kept"
# The message is shown for one interaction only.
keys F6
wait_for "PFkey F6 is invalid."
screen | grep -qF "File not found" && fail "the message outlived its interaction"
keys F3
wait_end
# The output was opened, but only the printer reset was written to it.
[[ $(od -An -c "$work/DOVRIN.PRT" | tr -s ' ') == " 033 E \r \n" ]] || fail "unexpected output: $(od -c "$work/DOVRIN.PRT")"
echo "program not found: ok"
