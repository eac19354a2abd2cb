#!/usr/bin/env bash
# The terminal does what it likes: resized again and again while a large
# file prints and while a name is typed, the stream is byte for byte what
# the file gives and the name arrives whole; hung up while a large file
# prints, the pages printed so far are in the output, ending on a whole
# line and the printer reset.
source "$(dirname "$0")/program_common.bash"

next_run() {
  tmx kill-server >/dev/null 2>&1 || true
  socket="dovrin-e2e-$$-$RANDOM"
  rm -f "$work/rc" "$work/stty.after" "$work/DOVRIN.PRT"
}
# resize_often N: N size changes, ending at 80 x 25.
resize_often() {
  local i sizes=("100 30" "60 20" "132 43" "40 12" "80 25")
  for ((i = 0; i < $1; i++)); do
    read -r x y <<<"${sizes[i % 5]}"
    tmx resize-window -t main -x "$x" -y "$y"
    sleep 0.02
  done
  tmx resize-window -t main -x 80 -y 25
}
# A large file, fed through a FIFO in pieces so that the printing lasts.
awk 'BEGIN { for (i = 1; i <= 60000; i++) printf "row %06d\tof a large file, with a tab and some text\n", i }' >"$work/large.copy"
mkfifo "$work/large.txt"
# The feeder is waiting in its opening when the program opens the FIFO, so
# that the program never finds it without a writer.
feed() {
  exec 3>"$work/large.txt"
  python3 - "$work/large.copy" <<'PY'
import os, sys, time
data = open(sys.argv[1], "rb").read()
try:
    for at in range(0, len(data), 32768):
        os.write(3, data[at:at + 32768])
        time.sleep(0.02)
except BrokenPipeError:
    pass
PY
}
config BIG.CFG columns=2 orientation=L printHeading=Y duplex=N blankFileName=N

# 1. Resized while it prints, and while the next name is typed.
feed &
feeder=$!
start BIG.CFG
type_text "large.txt"
keys Enter
wait_for "large.txt    "
resize_often 40
wait "$feeder"
type_text "lar"
resize_often 10
type_text "ge.copy"
keys Enter
wait_for "Filename/Ext:    large.copy"
wait_for "large.copy   "
keys F3
wait_end
expect_output BIG.CFG as=large.txt large.copy large.copy

# 2. Hung up in the middle: the output holds a beginning of the stream
#    that ends on a whole line, then the reset.
next_run
config ONE.CFG columns=1 printHeading=Y duplex=N blankFileName=N
(cd "$work" && python3 "$STREAM" expect ONE.CFG "$(date +%m%d%y)" as=large.txt large.copy) >"$work/expected"
feed &
feeder=$!
start ONE.CFG
type_text "large.txt"
keys Enter
wait_for "large.txt    "
program=$(program_pid)
sleep 0.5
tmx kill-server
gone_within 5 "$program" || fail "still running after its terminal hung up"
wait "$feeder"
python3 - "$work/expected" "$work/DOVRIN.PRT" <<'PY' || fail "the output is not a beginning of the stream ending on a whole line and the reset"
import sys
expected, got = (open(p, "rb").read() for p in sys.argv[1:])
reset = b"\x1bE\r\n"
assert got.endswith(reset) and len(got) < len(expected), len(got)
body = got[:-len(reset)]
assert body.endswith(b"\r\n") and expected.startswith(body), len(body)
# At least the first page: the text of the file began to arrive.
assert b"row 000116" in body, len(body)
PY
echo "hostile terminal: ok"
