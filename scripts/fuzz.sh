#!/usr/bin/env bash
# Runs every libFuzzer target of a build made with -DELVARIN_FUZZ=ON for a
# bounded time, starting from the seeds in fuzz/corpus/<target>/ (never
# written to: what the fuzzer finds stays in a temporary folder).
#   scripts/fuzz.sh BUILD_DIR [SECONDS_PER_TARGET]     (default 15)
# Targets run side by side, one per core. Any crash, leak, sanitizer report,
# time-out (10 s on one input) or memory blow-up (2 GB) fails the run and
# prints the fuzzer's report with the input that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
  local target=$1
  mkdir -p "$work/$target"
  # A fixed seed makes a run repeatable up to where the time limit stops it.
  if "$build/fuzz/fuzz_$target" -seed=1 -max_total_time="$seconds" -max_len=4096 -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$target-" \
       "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1; then
    echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' "$work/$target.log" | awk '{print $2}') inputs in ${seconds} s, no fault"
  else
    echo "fuzz_$target: FAULT"
    tail -n 60 "$work/$target.log"
    for crash in "$work/$target"-*; do
      [ -e "$crash" ] && echo "input ($crash, base64): $(base64 -w0 "$crash")"
    done
    return 1
  fi
}

targets=()
for t in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$t" | sed 's/^fuzz_//')"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz target in $build/fuzz"; exit 1; }

failed=0
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
