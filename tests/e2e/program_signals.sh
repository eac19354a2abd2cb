#!/usr/bin/env bash
# A run ended by a signal or by the end of keyboard input: the program never
# waits long for an output that takes nothing, the terminal comes back as it
# was, and the stream ends on a whole line followed by the printer reset.
source "$(dirname "$0")/program_common.bash"

next_run() {
  tmx kill-server >/dev/null 2>&1 || true
  socket="dovrin-e2e-$$-$RANDOM"
  rm -f "$work/rc" "$work/stty.after" "$work/DOVRIN.PRT"
}

# 1. An output that takes nothing, for each terminating signal: a printer
#    command that never reads, and a network printer that never reads (its
#    receive buffer kept small so the stream stalls soon).
awk 'BEGIN { for (i = 1; i <= 200000; i++) printf "line %07d of a file much longer than any buffer on the way\n", i }' \
  >"$work/big.txt"
python3 -c '
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.bind(("127.0.0.1", 0))
s.listen(4)
print(s.getsockname()[1], flush=True)
held = []
while True:
    held.append(s.accept()[0])
' >"$work/listener.port" &
listener=$!
trap 'kill $listener 2>/dev/null || true; cleanup' EXIT
for ((i = 0; i < 50; i++)); do [[ -s $work/listener.port ]] && break; sleep 0.1; done
config XELCFG.CFG output=P printerPort=LPT1 blankFileName=N
for port in "|exec sleep 600" "tcp:127.0.0.1:$(cat "$work/listener.port")"; do
  for signal in TERM HUP; do
    next_run
    export XELPORT_LPT1=$port
    start XELCFG.CFG
    type_text "big.txt"
    keys Enter
    wait_for "big.txt            "
    program=$(program_pid)
    sleep 1   # the output has stalled by now
    kill -"$signal" "$program"
    gone_within 2 "$program" || fail "$port: still running 2 s after SIG$signal"
    wait_for "PROGRAM-ENDED"
    cmp -s "$work/stty.before" "$work/stty.after" || fail "$port, SIG$signal: terminal modes not restored"
  done
done
unset XELPORT_LPT1

# 2. A signal during a large print to a disk file: the file ends with a whole
#    line of the text and then the printer reset, whenever the signal comes.
config DISK.CFG columns=1 blankFileName=N
for signal in TERM QUIT; do
  next_run
  start DISK.CFG
  type_text "big.txt"
  keys Enter
  wait_for "big.txt            "
  kill -"$signal" "$(program_pid)"
  wait_for "PROGRAM-ENDED"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "SIG$signal: terminal modes not restored"
  python3 - "$work/DOVRIN.PRT" <<'PY' || fail "SIG$signal: the stream does not end on a whole line and the reset"
import re, sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\r\n\x1bE\r\n"), data[-80:]
last = data[:-len(b"\x1bE\r\n")].rsplit(b"\r\n", 2)[-2]
# The last line before the reset is a text row or a set-up line, never a cut one.
assert re.fullmatch(rb"line \d{7} of a file much longer than any buffer on the way", last) or last.startswith(b"\x1b"), last
PY
done

# 3. The keyboard's input ends (the terminal goes away while the hang-up
#    signal is ignored): the run still writes the printer reset, closes the
#    output and shows what the printer command reported.
next_run
export XELPORT_LPT1="|cat >'$work/stream.bin'; echo reported-at-close >&2; exit 3"
config XELCFG.CFG output=P printerPort=LPT1 blankFileName=N
printf 'one\ntwo\n' >"$work/a.txt"
start_prefix="trap '' HUP;" start_stderr=errors.txt start XELCFG.CFG
type_text "a.txt"
keys Enter
wait_for "a.txt              "
program=$(program_pid)
tmx kill-server
gone_within 10 "$program" || fail "still running after its terminal went away"
for ((i = 0; i < 50; i++)); do [[ -s $work/rc ]] && break; sleep 0.1; done
[[ $(cat "$work/rc") == 0 ]] || fail "exit code $(cat "$work/rc") at the end of keyboard input"
[[ $(tail -c 4 "$work/stream.bin" | od -An -c | tr -d ' ') == '\n033E\r' ]] ||
  fail "the printer reset did not end the stream: $(tail -c 20 "$work/stream.bin" | od -An -c)"
grep -qF "reported-at-close" "$work/errors.txt" || fail "the command's report is not shown"
grep -qF "ended with exit status 3" "$work/errors.txt" || fail "the command's exit status is not reported"
echo "program signals: ok"
