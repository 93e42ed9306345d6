#!/usr/bin/env bash
# Peak memory (maximum resident set) of exports and batches against a baseline
# build, measured in the same run:
#   bench/export_memory_ratios.sh BASELINE_CLI CANDIDATE_CLI [PICTURE_DIR]
# Both are elvarin-cli programs (for instance one built from main, one from a
# branch). PICTURE_DIR holds the batch's pictures (default: 30 of Adwaita's
# 512 px PNG icons). Prints each case's peak in MB and candidate / baseline,
# with the machine's cores and load.
set -euo pipefail
base=$1 cand=$2
pictures=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -z $pictures ]]; then
  pictures=$work/pictures
  mkdir -p "$pictures"
  find /usr/share/icons/Adwaita/512x512 -name '*.png' | sort | head -30 | while read -r f; do
    cp "$f" "$pictures/$(echo "$f" | tr / _)"
  done
fi
mapfile -t all < <(find "$pictures" -maxdepth 1 -type f | sort)
one=${all[0]}
cases=(
  "animate|animate $one --out $work/out"
  "animate full size, margin 60|animate $one --out $work/out --no-castrelle-size --margin 60"
  "render-fixed --size 4096|render-fixed $one --out $work/out/fixed.png --size 4096"
  "batch anim --jobs 1|batch ${all[*]} --mode anim --out $work/out --jobs 1 --quiet"
  "batch anim --jobs 15|batch ${all[*]} --mode anim --out $work/out --jobs 15 --quiet"
)
peak_mb() {
  local cli=$1; shift
  rm -rf "$work/out"; mkdir -p "$work/out"
  /usr/bin/time -f %M -o "$work/peak" "$cli" "$@" >/dev/null 2>&1 || true
  echo $(( $(tail -1 "$work/peak") / 1024 ))
}
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %9s %9s %6s\n' case "base MB" "new MB" ratio
for c in "${cases[@]}"; do
  name=${c%%|*}
  read -r -a args <<< "${c#*|}"
  b=$(peak_mb "$base" "${args[@]}")
  n=$(peak_mb "$cand" "${args[@]}")
  printf '%-34s %9d %9d %6.2f\n' "$name" "$b" "$n" "$(echo "$n / $b" | bc -l)"
done
