#!/usr/bin/env bash
# Text that is no ordinary text: a file of random bytes (NUL included) is
# printed without losing a byte; a FIFO with a writer prints what comes
# through it, one without a writer prints as an empty file, a directory is
# not found; a disk output on /dev/full reports its failure and the run
# goes on.
source "$(dirname "$0")/program_common.bash"

# Random bytes, every value but 0x1A (which ends a file) many times over,
# then 0x1A and bytes that must never be printed.
python3 - "$work/random.bin" <<'PY'
import random, sys
r = random.Random(1313)
body = bytes(b if b != 0x1A else 0x00 for b in (r.randrange(256) for _ in range(120000)))
with open(sys.argv[1], "wb") as f:
    f.write(body + b"\x1aNEVER PRINTED\n")
PY
config BIN.CFG columns=1 printHeading=N duplex=N blankFileName=Y
start BIN.CFG
type_text "random.bin"
keys Enter
wait_for "random.bin"
keys F3
wait_end
expect_output BIN.CFG random.bin
# Independently of the page layout: the text rows, with the set-up line of
# each page and the closing reset taken out, hold every byte of the file up
# to 0x1A in order, but for the line controls (LF, CR, tab), the spaces a
# row may lose at its end, and a form feed printed as "^".
python3 - "$work/random.bin" "$work/DOVRIN.PRT" <<'PY' || fail "a byte of the file is missing or out of place"
import sys
data = open(sys.argv[1], "rb").read()
data = data[:data.index(b"\x1a")]
lines = open(sys.argv[2], "rb").read().split(b"\r\n")
assert lines[-1] == b"" and lines[-2] == b"\x1bE", lines[-2:]
rows = [l for i, l in enumerate(lines[:-2]) if i > 0 and not l.startswith(b"\x0c")]
kept = lambda b: bytes(c for c in b if c not in b"\n\r\t ")
got, want = kept(b"".join(rows)), kept(data.replace(b"\x0c", b"^"))
assert got == want, next(i for i in range(min(len(got), len(want)) + 1) if got[i:i + 1] != want[i:i + 1])
assert got.count(b"\x00") > 300 and b"NEVER" not in got
PY

# A FIFO without a writer reads as empty, one with a writer as what it
# sends, in two parts; a directory is not found. The run goes on each time.
rm -f "$work/DOVRIN.PRT" "$work/rc" "$work/stty.after"
tmx kill-server >/dev/null 2>&1 || true
mkfifo "$work/nowriter.txt" "$work/piped.txt"
mkdir "$work/folder.txt"
printf 'from the pipe\n\tsecond part\n' >"$work/piped.copy"
config FIFO.CFG columns=1 printHeading=N duplex=N blankFileName=Y
# The writer waits in its opening until the program opens the FIFO, so the
# program never finds that one without a writer.
( exec 3>"$work/piped.txt"; head -c 14 "$work/piped.copy" >&3; sleep 1; tail -c +15 "$work/piped.copy" >&3 ) &
start FIFO.CFG
type_text "nowriter.txt"
keys Enter
wait_for "nowriter.txt"
type_text "piped.txt"
keys Enter
wait_for "piped.txt"
type_text "folder.txt"
keys Enter
wait_for "folder.txt*NOT FND*"
wait_for "File not found - Please re-enter"
keys F3
wait_end
wait
: >"$work/empty.copy"
expect_output FIFO.CFG empty.copy piped.copy

# A disk output on /dev/full: the failure is on the message line, the run
# goes on to the next file and ends normally with the failure on standard
# error.
rm -f "$work/rc" "$work/stty.after"
tmx kill-server >/dev/null 2>&1 || true
config FULL.CFG columns=1 blankFileName=Y diskFileName=/dev/full
seq 1 30000 >"$work/lines.txt"
start_stderr=errors.txt start FULL.CFG
type_text "lines.txt"
keys Enter
wait_for "Error on file XELOUT, file status 9/028"
type_text "piped.copy"
keys Enter
wait_for "piped.copy"
keys F3
wait_end
grep -qF "Error on file XELOUT, file status 9/028" "$work/errors.txt" ||
  fail "the failed output is not reported at the end: $(cat "$work/errors.txt")"
echo "hostile text files: ok"
