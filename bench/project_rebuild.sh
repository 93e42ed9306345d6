#!/usr/bin/env bash
# Incremental rebuilds of a project of every Papirus 48 px app icon (3,679
# SVG pictures), in both modes, on one core (taskset -c 0, --jobs 1):
#  - a rebuild with nothing changed, against the first build of the same
#    project and against one single `batch` picture as a unit of work;
#  - a rebuild after 10 pictures changed, against a `batch` run of just those
#    10 pictures with the same style (the least any tool could do).
#   bench/project_rebuild.sh [BUILD_DIR] [FIRST_BUILD_JOBS]
# The first build may use more jobs (default 4): it is not what is measured.
set -euo pipefail
build=${1:-build}
first_jobs=${2:-4}
cli="$(cd "$build" && pwd)/elvarin-cli"
icons=/usr/share/icons/Papirus/48x48/apps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {  # COMMAND...: wall seconds of one run, its stdout dropped
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

echo "machine: $(nproc) cores; load: $(uptime | sed 's/.*load average: //')"
for mode in anim fixed; do
  set_dir="$work/$mode"
  mkdir -p "$set_dir/icons"
  # Links to the theme's own pictures (its aliases left out), so that ten can
  # be replaced by changed copies.
  find "$icons" -maxdepth 1 -type f -name '*.svg' -exec ln -s {} "$set_dir/icons/" \;
  if [ "$mode" = anim ]; then
    printf 'mode = "anim"\neffect = "Orbite"\npreset = "Neon"\nmargin = 8\n' >"$set_dir/look.elvarin-style.toml"
  else
    printf 'mode = "fixed"\nframe = "Hexagone"\ncolor = "#2ab8c8"\n' >"$set_dir/look.elvarin-style.toml"
  fi
  printf 'pictures = ["icons/*.svg"]\noutput = "out"\nstyle = "look.elvarin-style.toml"\n' >"$set_dir/project.toml"
  count=$(ls "$set_dir/icons" | wc -l)

  first=$(seconds "$cli" build "$set_dir/project.toml" --quiet --jobs "$first_jobs")
  nochange=$(seconds taskset -c 0 "$cli" build "$set_dir/project.toml" --quiet --jobs 1)
  nochange2=$(seconds taskset -c 0 "$cli" build "$set_dir/project.toml" --quiet --jobs 1)
  [ "$(echo "$nochange2 < $nochange" | bc)" = 1 ] && nochange=$nochange2

  # Ten pictures change (a comment appended: new bytes, same drawing).
  changed=$(ls "$set_dir/icons" | awk 'NR % 367 == 1' | head -n 10)
  mkdir -p "$set_dir/ten"
  for name in $changed; do
    cp --remove-destination "$(readlink -f "$set_dir/icons/$name")" "$set_dir/icons/$name"
    echo "<!-- changed -->" >>"$set_dir/icons/$name"
    cp "$set_dir/icons/$name" "$set_dir/ten/$name"
  done
  touch "$set_dir/mark"
  sleep 0.01
  ten=$(seconds taskset -c 0 "$cli" build "$set_dir/project.toml" --quiet --jobs 1)
  rewritten=$(find "$set_dir/out" -type f -newer "$set_dir/mark" ! -name '.elvarin-build*' | wc -l)
  baseline=$(seconds taskset -c 0 "$cli" batch "$set_dir"/ten/*.svg --out "$work/ten-$mode" --style "$set_dir/look.elvarin-style.toml" --quiet --jobs 1 --existing overwrite)

  printf '%s: %d pictures; first build %.2f s (%d jobs)\n' "$mode" "$count" "$first" "$first_jobs"
  printf '  no change, one core: %.3f s (%.4f of the first build)\n' "$nochange" "$(echo "$nochange / $first" | bc -l)"
  printf '  10 changed, one core: %.3f s, %d files rewritten; batch of the same 10: %.3f s (ratio %.2f)\n' \
    "$ten" "$rewritten" "$baseline" "$(echo "$ten / $baseline" | bc -l)"
done
