#!/usr/bin/env bash
# The handler's extras in the real program: text copied with keypad + in
# one dovrin is pasted with keypad - in another through the user's shared
# pickup block (in the private runtime directory, this test's own); the Ctrl+keypad keys copy and paste locally and capture the
# screen; Esc Ctrl+D writes a state dump and a further Esc starts the
# command shell on the normal screen with the terminal as it was before the
# program, and leaving the shell brings the form back repainted.
source "$(dirname "$0")/program_common.bash"

export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
block=$XDG_RUNTIME_DIR/SHAREMEM_CAP_GPICKUP.BUF
token="pick$RANDOM$$"
token=${token:0:12}

config XELCFG.CFG blankFileName=N
export COMSPEC=/bin/sh
start XELCFG.CFG
alternate_on() { tmx display -p -t main '#{alternate_on}'; }
[[ $(alternate_on) == 1 ]] || fail "the form is not on the alternate screen"

# 1. Shared copy here, shared paste in a second program.
type_text "$token"
keys Home KP+
for ((i = 0; i < 100; i++)); do
  grep -qaF -- "$token" "$block" 2>/dev/null && break
  sleep 0.1
done
grep -qaF -- "$token" "$block" || fail "keypad + did not put the text into $block"
[[ $(stat -c %a "$block") == 600 ]] || fail "the pickup block is not mode 600: $(stat -c %a "$block")"
tmx new-session -d -s other -x 80 -y 25 \
  "cd '$work' && env LANG=C.UTF-8 LC_ALL= XELCFG=XELCFG.CFG '$DOVRIN'; echo \$? >rc.other; exec sleep 600"
other_row5() { tmx capture-pane -p -t other | sed -n 5p; }
for ((i = 0; i < 100; i++)); do
  tmx capture-pane -p -t other | grep -qF "Filename/Ext:" && break
  sleep 0.1
done
tmx send-keys -t other KP-
# The cursor is back where the paste started: Z goes over the first character.
tmx send-keys -t other -l Z
for ((i = 0; i < 100; i++)); do
  other_row5 | grep -qF "Filename/Ext:    Z${token:1}" && break
  sleep 0.1
done
other_row5 | grep -qF "Filename/Ext:    Z${token:1}" || fail "the other program shows '$(other_row5)', not Z${token:1}"

# 2. Local copy (Ctrl+keypad + as xterm sends it), erase, local paste
#    (Ctrl+keypad - as kitty sends it).
keys -H 1b 4f 35 6b
keys C-End
wait_gone "$token"
keys -H 1b 5b 35 37 34 31 32 3b 35 75
wait_for "$token"

# 3. Screen capture (Ctrl+keypad *): the 25 lines as text, CR LF each.
keys -H 1b 4f 35 6a
for ((i = 0; i < 100; i++)); do [[ -f $work/CAPSCRN.000 ]] && break; sleep 0.1; done
sleep 0.2
[[ $(stat -c %s "$work/CAPSCRN.000" 2>/dev/null) == 2050 ]] || fail "CAPSCRN.000 is not 2050 bytes"
capture_lines=$(tr -d '\r' <"$work/CAPSCRN.000" | LC_ALL=C grep -ac '')
[[ $capture_lines == 25 ]] || fail "CAPSCRN.000 has $capture_lines lines"
sed -n 5p "$work/CAPSCRN.000" | LC_ALL=C grep -qaF "Filename/Ext:    $token" || fail "CAPSCRN.000 does not hold the form"

# 4. Esc, Ctrl+D: a state dump; the prefix stays, so Esc starts the shell.
keys Escape
sleep 0.3
keys C-d
for ((i = 0; i < 100; i++)); do [[ -f $work/WSIODUMP.000 ]] && break; sleep 0.1; done
[[ $(head -c 8 "$work/WSIODUMP.000" 2>/dev/null) == WSIODUMP ]] || fail "no state dump WSIODUMP.000"
sleep 0.3
keys Escape
for ((i = 0; i < 100; i++)); do [[ $(alternate_on) == 0 ]] && break; sleep 0.1; done
[[ $(alternate_on) == 0 ]] || fail "the shell does not run on the normal screen"
screen | grep -qF "Filename/Ext:" && fail "the form is still shown beside the shell"
type_text 'stty -g >stty.shell; echo "SHELL-RAN args=$#"'
keys Enter
wait_for "SHELL-RAN args=0"
cmp -s "$work/stty.before" "$work/stty.shell" || fail "the shell got other terminal modes than the program found"
type_text "exit"
keys Enter
wait_for "Filename/Ext:    $token"
[[ $(alternate_on) == 1 ]] || fail "the form came back on the normal screen"
screen | grep -qF "SHELL-RAN" && fail "the shell's lines are still on the form"

# Both programs end normally.
keys F3
wait_end
tmx send-keys -t other F3
for ((i = 0; i < 100; i++)); do [[ -s $work/rc.other ]] && break; sleep 0.1; done
[[ $(cat "$work/rc.other" 2>/dev/null) == 0 ]] || fail "the second program did not end with 0"
echo "handler extras: ok"
