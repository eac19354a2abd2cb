#!/usr/bin/env bash
# PRN through the print spooler: each printed file is a job of its own,
# titled with its name and sent as soon as the file is done, with the
# program still open; a file not found makes no job, and leaving makes no
# empty one. dovrin-print sends the same jobs. A stand-in lp first on PATH
# records each call's arguments and input.
source "$(dirname "$0")/program_common.bash"

PRINT="$BUILD_DIR/bin/dovrin-print"
mkdir -p "$work/bin" "$work/jobs"
cat >"$work/bin/lp" <<LP
#!/bin/sh
i=1
while [ -e "$work/jobs/\$i.data" ]; do i=\$((i+1)); done
cat >"$work/jobs/\$i.data"
for a in "\$@"; do printf '%s\n' "\$a"; done >"$work/jobs/\$i.args"
LP
chmod +x "$work/bin/lp"

config SPOOL.CFG output=P printerPort=PRN blankFileName=Y
printf 'the first file\n' >"$work/first.txt"
for i in $(seq 1 90); do printf 'second file, line %02d\n' "$i"; done >"$work/second.txt"

jobs_sent() { find "$work/jobs" -name '*.args' | wc -l; }
wait_jobs() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ $(jobs_sent) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$(jobs_sent) jobs sent, not $1"
}

start_env="PATH='$work/bin:$PATH' XELPORT_PRN=" start SPOOL.CFG
type_text "first.txt"
keys Enter
# The job is there while the program is still open.
wait_jobs 1
[[ $(cat "$work/jobs/1.args") == $'-o\nraw\n-t\nfirst.txt' ]] || fail "job 1: $(cat "$work/jobs/1.args")"
type_text "missing.txt"
keys Enter
wait_for "File not found"
type_text "second.txt"
keys Enter
wait_jobs 2
[[ $(cat "$work/jobs/2.args") == $'-o\nraw\n-t\nsecond.txt' ]] || fail "job 2: $(cat "$work/jobs/2.args")"
keys F3
wait_end
sleep 0.3
[[ $(jobs_sent) == 2 ]] || fail "leaving sent a job: $(jobs_sent) jobs"
# Each job is a whole stream: printer framing, the printer reset at its end.
for n in 1 2; do
  [[ $(head -c1 "$work/jobs/$n.data" | od -An -c | tr -d ' ') == '\n' ]] || fail "job $n begins otherwise"
  [[ $(tail -c4 "$work/jobs/$n.data" | od -An -c | tr -s ' ') == " \n 033 E \r" ]] || fail "job $n has no reset at its end"
done
mkdir "$work/dovrin-jobs"
mv "$work/jobs/"* "$work/dovrin-jobs/"

# dovrin-print sends the same jobs, byte for byte.
(cd "$work" && PATH="$work/bin:$PATH" XELPORT_PRN= env -u XELCFG "$PRINT" -q -c SPOOL.CFG first.txt missing.txt second.txt) \
  2>"$work/err" && fail "dovrin-print: a missing file, yet exit status 0"
[[ $(cat "$work/err") == "dovrin-print: missing.txt: file not found" ]] || fail "dovrin-print said: $(cat "$work/err")"
[[ $(jobs_sent) == 2 ]] || fail "dovrin-print sent $(jobs_sent) jobs"
for f in 1.args 1.data 2.args 2.data; do
  cmp -s "$work/jobs/$f" "$work/dovrin-jobs/$f" || fail "dovrin-print's $f differs from dovrin's"
done
echo "program spooler jobs: ok"
