#!/usr/bin/env bash
# The end of a run when the screen is not the program's own: what a printer
# command reports at the close reaches the terminal once it is given back,
# and a SIGTERM in the middle of a file still writes out every page printed
# so far.
source "$(dirname "$0")/program_common.bash"

# 1. A printer command that fails: its complaint and exit status are shown
#    after the program has left the screen.
export XELPORT_LPT1="|cat >'$work/stream.bin'; echo printer-complaint >&2; exit 3"
config XELCFG.CFG output=P printerPort=LPT1 blankFileName=N
printf 'one\ntwo\n' >"$work/a.txt"
start XELCFG.CFG
type_text "a.txt"
keys Enter
wait_for "a.txt              "
keys F3
wait_end
screen | grep -qF "printer-complaint" || fail "the command's own complaint is not shown"
screen | grep -qF "ended with exit status 3" || fail "the command's exit status is not reported"
grep -qF "two" "$work/stream.bin" || fail "the command did not get the stream"
tmx kill-server
unset XELPORT_LPT1

# 2. SIGTERM while a file is being read: one column of 115 rows, the first
#    page complete, the second waiting for more lines from a pipe.
socket="dovrin-e2e-$$-$RANDOM"
config XELCFG.CFG columns=1 blankFileName=N
mkfifo "$work/slow.txt"
( exec 3>"$work/slow.txt"; seq 1 200 >&3; sleep 60 ) &
writer=$!
trap 'kill $writer 2>/dev/null || true; cleanup' EXIT
start XELCFG.CFG
type_text "slow.txt"
keys Enter
wait_for "slow.txt           "
program=$(program_pid)
# The first page is printed when line 116 arrives; give it time to get there.
sleep 1
kill -TERM "$program"
wait_for "PROGRAM-ENDED"
[[ $(cat "$work/rc") == 143 ]] || fail "expected the end by SIGTERM (143), got $(cat "$work/rc")"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored"
rows=$(tr -d '\r' <"$work/DOVRIN.PRT")
grep -qx "115" <<<"$rows" || fail "the first page was lost: $(wc -c <"$work/DOVRIN.PRT") bytes written"
grep -qx "116" <<<"$rows" && fail "a page was printed that was not complete"
echo "program end of run: ok"
