#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build (GUI tests offscreen),
# then the core tests again (pixels, engines, batch, texts, catalogue, update
# check and the command-line program they start) under AddressSanitizer and
# UndefinedBehaviorSanitizer in a clang build (so a second compiler builds the
# core and the CLI too), then each fuzz target for 10 seconds. Warnings are
# errors in every build here. The benchmarks are not built (no test needs
# them); a line per phase says how long it took.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Runs one phase and says how long it took: "release build: 412 s".
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "$name: $((SECONDS - start)) s"
}

# Both builds are presets of CMakePresets.json ("ci" in build/, "asan" in
# build-asan/), so a developer gets exactly what CI runs with the same names.
phase "release build" scripts/build.sh --preset ci
phase "release tests" ctest --preset ci -j "$jobs"

# The sanitizer build is clang's, so that the same instrumented libraries also
# serve the fuzz targets (libFuzzer), run briefly on their seeds afterwards.
phase "sanitizer build" scripts/build.sh --preset asan
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
phase "sanitizer tests" ctest --preset asan -j "$jobs"
phase "fuzzing" scripts/fuzz.sh build-asan 10
echo "all phases: $SECONDS s"
