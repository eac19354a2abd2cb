#!/usr/bin/env bash
# Soak: one run of DOVRIN.CTL naming 200 files of mixed content over and
# over with changing settings (SOAK_RECORDS records, 10,000 by default).
# The stream is byte for byte what the files and settings give, peak
# memory is the same over the last thousand files as over the first
# thousand, and the program holds the same descriptors afterwards as
# before.
source "$(dirname "$0")/program_common.bash"

records=${SOAK_RECORDS:-10000}
((records >= 2000)) || fail "SOAK_RECORDS must be at least 2000"
config SOAK.CFG columns=1 printHeading=Y duplex=N blankFileName=Y stopBeforePrint=N
python3 "$SOURCE_DIR/tests/e2e/soak_files.py" make "$work" "$records" 200 >"$work/items"
printf 'opens the output\n' >"$work/FIRST.TXT"
start SOAK.CFG
program=$(program_pid)
# The output is opened with the first file; the descriptors are counted
# once it is printed.
type_text "FIRST.TXT"
keys Enter
wait_for "FIRST.TXT"
descriptors() { for fd in /proc/"$program"/fd/*; do echo "${fd##*/} $(readlink "$fd")"; done | sort; }
descriptors >"$work/fd.before"

date +%m%d%y >"$work/date.expected"
(cd "$work" && { echo FIRST.TXT; cat items; } >items.all &&
  python3 "$SOURCE_DIR/tests/e2e/soak_files.py" expect SOAK.CFG "$(cat date.expected)" items.all expected offsets)
total=$(stat -c %s "$work/expected")
# Until the stream is complete but for its closing reset, samples of the
# output's size and the program's memory.
python3 - "$program" "$work/DOVRIN.PRT" "$((total - 4))" >"$work/samples" <<'PY' &
import os, sys, time
pid, out, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
deadline = time.time() + 1200
print("ready", flush=True)
# As often as it can: the whole run may take well under a second.
while time.time() < deadline:
    try:
        status = open("/proc/%s/status" % pid).read().split("\n")
    except OSError:
        break
    memory = {l.split(":")[0]: int(l.split()[1]) for l in status if l.startswith(("VmRSS", "VmHWM"))}
    written = os.stat(out).st_size
    print(written, memory["VmRSS"], memory["VmHWM"], flush=True)
    if written >= size:
        break
PY
sampler=$!
for ((i = 0; i < 100; i++)); do [[ -s $work/samples ]] && break; sleep 0.1; done
type_text "CTL"
keys Enter
wait "$sampler"
last=$(tail -1 "$work/samples")
[[ ${last%% *} -ge $((total - 4)) ]] || fail "the run did not complete: $last of $total bytes"
wait_for "Filename/Ext:"
descriptors >"$work/fd.after"
cmp -s "$work/fd.before" "$work/fd.after" ||
  fail "descriptors differ: $(diff "$work/fd.before" "$work/fd.after")"
keys F3
wait_end
cmp -s "$work/expected" "$work/DOVRIN.PRT" ||
  fail "the stream differs from what the files and settings give at byte $(cmp "$work/expected" "$work/DOVRIN.PRT" | awk '{print $5}')"

# Memory over the first thousand files against the last thousand, found by
# where the output stood when each sample was taken.
[[ -n ${KEEP:-} ]] && cp "$work/samples" "$work/offsets" "$KEEP"
python3 - "$work/samples" "$work/offsets" <<'PY' || fail "memory grew over the run"
import sys
samples = [tuple(map(int, l.split())) for l in open(sys.argv[1]) if l[0].isdigit()]
offsets = [int(l) for l in open(sys.argv[2])]
first_end, last_start = offsets[1001], offsets[-1000]
first = [s for s in samples if 0 < s[0] < first_end]
last = [s for s in samples if s[0] >= last_start]
assert first and last, (len(first), len(last))
peak_first, peak_last = max(s[2] for s in first), max(s[2] for s in last)
rss_first, rss_last = max(s[1] for s in first), max(s[1] for s in last)
print("peak memory %d KiB after the first thousand files, %d KiB over the last; resident %d / %d KiB"
      % (peak_first, peak_last, rss_first, rss_last))
# A few pages of slack for what the kernel counts; growth per file would
# pass it long before the end.
assert peak_last - peak_first <= 64 and rss_last - rss_first <= 64
PY
echo "soak control file ($records records): ok"
