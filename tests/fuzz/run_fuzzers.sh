#!/usr/bin/env bash
# Runs every fuzz target built in BUILD for SECONDS each, one after the
# other, starting from its seed corpus (tests/fuzz/<name>/corpus, only read)
# and the inputs earlier runs found (BUILD/fuzz/<name>/corpus). A finding
# stops the run: its input is in BUILD/fuzz/<name>/ and the log names it.
# Each target runs in a scratch directory of its own, removed afterwards,
# so the files a target makes (screen captures, a disk output) land there.
#
#   run_fuzzers.sh BUILD SECONDS [NAME...]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:?seconds per target}
shift 2
source_dir="$(cd "$(dirname "$0")" && pwd)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for bin in "$build"/bin/fuzz_*; do
    [[ -x $bin ]] && targets+=("${bin##*/fuzz_}")
  done
fi
((${#targets[@]})) || { echo "no fuzz targets in $build/bin" >&2; exit 1; }

failed=0
for name in "${targets[@]}"; do
  work="$build/fuzz/$name"
  mkdir -p "$work/corpus"
  log="$work/log"
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/dovrin-fuzz-$name-XXXXXX")
  echo "== fuzz_$name for ${seconds} s"
  if (cd "$scratch" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/" \
      "$work/corpus" "$source_dir/$name/corpus") >"$log" 2>&1; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "   no finding: $execs executions, $rate per second"
  else
    failed=1
    echo "   FINDING (log: $log):"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written|ALARM|: check failed|line file:|key decoder:|ConvertNumber:" \
      "$log" | head -20 || true
  fi
  rm -rf "$scratch"
done
exit "$failed"
