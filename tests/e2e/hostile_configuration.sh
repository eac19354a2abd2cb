#!/usr/bin/env bash
# Configuration files that are none: random bytes, a FIFO with and without
# a writer, a directory. The program never hangs or breaks: random settings
# are refused by the main screen's checks, random printer commands are sent
# as read, a FIFO gets its status, a directory is no file.
source "$(dirname "$0")/program_common.bash"

next_run() {
  tmx kill-server >/dev/null 2>&1 || true
  socket="dovrin-e2e-$$-$RANDOM"
  rm -f "$work/rc" "$work/stty.after" "$work/DOVRIN.PRT" "$work/errors.txt"
}
printf 'some text\n\tto print\n' >"$work/a.txt"

# 1. A file of nothing but random bytes, line ends and all: the screen
#    comes up with whatever the record holds, Enter is refused by a check
#    of the settings, F3 ends the run normally.
python3 -c '
import random, sys
r = random.Random(1301)
sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(6000)))' >"$work/NOISE.CFG"
start_stderr=errors.txt start NOISE.CFG
type_text "a.txt"
keys Enter
for ((i = 0; i < 200; i++)); do
  row 22 | grep -qE "Invalid|invalid|failed" && break
  sleep 0.1
done
row 22 | grep -qE "Invalid|invalid|failed" || fail "random settings were not refused"
keys F3
wait_end
[[ ! -s $work/errors.txt ]] || fail "standard error: $(cat "$work/errors.txt")"

# 2. One record of random bytes (no line controls), the settings and page
#    lengths valid: every printer command and font string is sent as read.
next_run
python3 - "$work/RANDOM.CFG" <<'PY'
import random, sys
r = random.Random(1302)
record = bytearray(r.choice([b for b in range(256) if b not in (9, 10, 13, 0x1A)]) for _ in range(1720))
record[199:217] = b"066088054072099099"
settings = {217: b"1", 218: b"Y", 219: b"N", 220: b"03", 222: b"07", 224: b"2", 225: b"3",
            226: b"D", 227: b"L", 228: b"DOVRIN.PRT  ", 240: b"|", 241: b"Y", 242: b"N", 243: b"LPT1"}
for offset, value in settings.items():
    record[offset:offset + len(value)] = value
open(sys.argv[1], "wb").write(bytes(record) + b"\n")
PY
start_stderr=errors.txt start RANDOM.CFG
type_text "a.txt"
keys Enter
wait_for "a.txt   "
keys F3
wait_end
expect_output RANDOM.CFG a.txt

# 3. A FIFO, with a writer that sends nothing and without one: its status
#    at start-up, on the screen and on standard error, and with F2; the
#    built-in record is used meanwhile.
next_run
mkfifo "$work/PIPE.CFG"
for writer in no yes; do
  next_run
  if [[ $writer == yes ]]; then
    ( exec 3<>"$work/PIPE.CFG"; sleep 30 ) &
    holder=$!
  fi
  start_stderr=errors.txt start PIPE.CFG
  wait_for "Error on file XELCNF, file status 9/029"
  [[ $(cat "$work/errors.txt") == "$(printf '%-80s' "Error on file XELCNF, file status 9/029")" ]] ||
    fail "writer $writer: standard error: $(cat "$work/errors.txt")"
  keys F2
  wait_for "Error on file XELCNF, file status 9/029"
  keys F3
  wait_end
  [[ $writer == yes ]] && kill "$holder"
done

# 4. A directory: no file, silently; F2 says it is not found.
next_run
mkdir "$work/DIR.CFG"
start_stderr=errors.txt start DIR.CFG
keys F2
wait_for "Configuration file not found - Please re-enter"
keys F3
wait_end
[[ ! -s $work/errors.txt ]] || fail "directory: standard error: $(cat "$work/errors.txt")"
echo "hostile configuration: ok"
