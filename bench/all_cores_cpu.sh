#!/usr/bin/env bash
# What running one frame generation on every core costs in CPU beyond running
# it on one, against what this machine itself adds when all its cores are
# busy: the same one-thread generation run as one process per core at once
# (no pool, no sharing: only the cores' shared caches, memory and clock).
#   bench/all_cores_cpu.sh [BUILD_DIR] [FILTER]
# FILTER picks BM_GenerateFrames cases by effect and margin (default: every
# effect at margin 60). Times are process CPU per generation, in ms.
set -euo pipefail
build=${1:-build}
cases=${2:-'[0-9]+/60'}
bench="$build/bench/bench_animated_bench"
cpus=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpu_of() {  # FILTER OUT [taskset cores]: "name cpu_ms" lines
  local filter=$1 out=$2
  shift 2
  "$@" "$bench" --benchmark_filter="$filter" --benchmark_min_time=1 2>/dev/null |
    awk '/^BM_GenerateFrames/ {split($1, p, "/"); print p[2] "/" p[3], $4}' >"$out"
}

cpu_of "BM_GenerateFrames/($cases)/1/" "$work/solo" taskset -c 0
for ((c = 0; c < cpus; ++c)); do
  cpu_of "BM_GenerateFrames/($cases)/1/" "$work/copy$c" taskset -c "$c" &
done
wait
cat "$work"/copy* | awk '{s[$1] += $2; n[$1]++} END {for (k in s) print k, s[k] / n[k]}' >"$work/copies"
cpu_of "BM_GenerateFrames/($cases)/0/" "$work/pool"

echo "effect/margin  one thread  $cpus copies at once  pool on $cpus threads  pool/one  copies/one  pool/copies"
join <(sort "$work/solo") <(sort "$work/copies") | join - <(sort "$work/pool") |
  sort -t/ -k1,1n | awk '{printf "%-13s %10.1f %20.1f %22.1f %9.2f %11.2f %12.2f\n", $1, $2, $3, $4, $4 / $2, $3 / $2, $4 / $3}'
