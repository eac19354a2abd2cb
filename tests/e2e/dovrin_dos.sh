#!/usr/bin/env bash
# The DOS build, dovrin-dos, with the handler linked in: it prints like
# dovrin; keypad + and - copy and paste inside the program; Ctrl+PrtSc
# (here as kitty sends it) writes the screen capture; and Ctrl+C twice in a
# row ends the run with exit code 3 through the normal way out: the output
# gets its closing printer reset and the terminal is given back as it was.
source "$(dirname "$0")/program_common.bash"
DOVRIN="$BUILD_DIR/bin/dovrin-dos"
[[ -x $DOVRIN ]] || fail "$DOVRIN is not built"

config XELCFG.CFG blankFileName=N columns=1
printf 'first line\nsecond line\n' >"$work/a.txt"
start XELCFG.CFG
type_text "a.txt"
keys Enter
wait_for "a.txt              "

# Local copy with keypad +, erase, paste with keypad -: the name comes back.
keys Home KP+ C-End
wait_gone "Filename/Ext:    a.txt"
keys KP-
wait_for "Filename/Ext:    a.txt"

keys -H 1b 5b 35 37 33 36 31 3b 35 75
for ((i = 0; i < 100; i++)); do [[ -f $work/CAPSCRN.000 ]] && break; sleep 0.1; done
[[ $(stat -c %s "$work/CAPSCRN.000" 2>/dev/null) == 2050 ]] || fail "Ctrl+PrtSc wrote no 2050-byte CAPSCRN.000"

# One Ctrl+C and another key end nothing; two in a row end the run.
keys C-c Right
sleep 0.3
screen | grep -qF "Filename/Ext:" || fail "one Ctrl+C ended the run"
keys C-c C-c
wait_for "PROGRAM-ENDED"
[[ $(cat "$work/rc") == 3 ]] || fail "exit code $(cat "$work/rc"), not 3"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored"
screen | grep -qF "Filename/Ext:" && fail "the form is still on the screen after the end"
expect_output XELCFG.CFG a.txt
echo "dovrin-dos: ok"
