#!/usr/bin/env bash
# Sets everything up, builds Elvarin and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DELVARIN_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: the desktop window cannot open here. Use $(pwd)/build/elvarin-cli instead (build/elvarin-cli --help)."
  exit 0
fi
exec build/elvarin "$@"
