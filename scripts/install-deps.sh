#!/usr/bin/env bash
# Installs every Debian package Elvarin needs to build, run, test and benchmark.
# Idempotent: packages already present are skipped; apt is only touched when
# something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git clang-14
  # libraries
  qt6-base-dev librsvg2-dev libpng-dev libjpeg62-turbo-dev libwebp-dev zlib1g-dev libdeflate-dev
  nlohmann-json3-dev libtomlplusplus-dev libutf8proc-dev libcurl4-openssl-dev libssl-dev ca-certificates libxml2-dev
  # Qt's own dialogs (file and colour choosers) in the interface language
  qt6-translations-l10n
  # tests and benchmarks
  libgtest-dev libbenchmark-dev libvips-dev ffmpeg python3 openssl
  # the JSON Schemas of docs/schemas are checked against real output; the
  # completion scripts are run by the shells they are for
  python3-jsonschema zsh fish
  # benchmark baseline for the optimised APNG, and the real icons the APNG and
  # SVG benchmarks and the SVG tests use
  apngasm papirus-icon-theme
  # a real browser renders the batch contact sheet in its test
  chromium
  # libFuzzer (clang's) for the fuzzing pass, which shares the sanitizer build
  clang libclang-rt-dev
  # packaging and its tests: desktop entry, metainfo, Debian package, manual pages
  desktop-file-utils appstream lintian dpkg-dev file devscripts
  # fonts carrying the interface's symbols (⚠ ✓ ⮞ 🎯 📂 …)
  fonts-dejavu-core fonts-noto-core fonts-noto-color-emoji fontconfig
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
