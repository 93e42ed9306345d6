#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build (GUI tests offscreen),
# then the pixel, engine and text-formatting tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
(cd build && ctest --output-on-failure -j "$jobs")

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Release -DELVARIN_SANITIZE=ON -DELVARIN_GUI=OFF -DELVARIN_BENCH=OFF \
  "-DELVARIN_TEST_FOLDERS=platform;imaging;animated;fixed;batch;i18n"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
