#!/usr/bin/env bash
# Keys that reach the real program in one read, as tmux's escape-time or a
# slow link deliver them: Esc and Ctrl+D together write a state dump and
# delete no word; Ctrl+Alt+D (modifyOtherKeys) beeps and edits nothing. The
# capture and the dump are files of the user's alone.
source "$(dirname "$0")/program_common.bash"

config XELCFG.CFG blankFileName=N
start XELCFG.CFG
type_text "alpha beta"
keys Home
wait_for "Filename/Ext:    alpha beta"

# Esc and Ctrl+D as one write into the pane: one read.
keys -H 1b 04
for ((i = 0; i < 100; i++)); do [[ -f $work/WSIODUMP.000 ]] && break; sleep 0.1; done
[[ -f $work/WSIODUMP.000 ]] || fail "Esc Ctrl+D in one read wrote no state dump"
# Ctrl+Alt+D as xterm's modifyOtherKeys sends it.
keys -H 1b 5b 32 37 3b 37 3b 31 30 30 7e
# Then a key that shows the entry went on: End puts the cursor behind the
# text, where X is typed.
keys End
type_text "X"
wait_for "Filename/Ext:    alpha betaX"
[[ $(stat -c %s "$work/WSIODUMP.000") == 8036 ]] || fail "the dump is not 8036 bytes"

# A capture (Ctrl+keypad * as xterm sends it) and the dump: mode 600.
keys -H 1b 4f 35 6a
for ((i = 0; i < 100; i++)); do [[ -f $work/CAPSCRN.000 ]] && break; sleep 0.1; done
for f in CAPSCRN.000 WSIODUMP.000; do
  [[ $(stat -c %a "$work/$f" 2>/dev/null) == 600 ]] || fail "$f is not mode 600: $(stat -c %a "$work/$f" 2>/dev/null)"
done
[[ -z $(find "$work" -name '.CAPSCRN*' -o -name '.WSIODUMP*') ]] || fail "a temporary file was left behind"

keys F3
wait_end
echo "keys together: ok"
