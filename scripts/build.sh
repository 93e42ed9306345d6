#!/usr/bin/env bash
# Configures and builds one build folder, through ccache where it is installed:
#   scripts/build.sh --preset NAME [cmake options…]   (a preset of CMakePresets.json)
#   scripts/build.sh DIR [cmake options…]
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ "$1" = "--preset" ]; then
  preset=$2; shift 2
  cmake --preset "$preset" "${launcher[@]}" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
else
  dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
fi
