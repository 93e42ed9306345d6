#!/usr/bin/env bash
# Configures the source tree as a packager would and checks the compile lines:
# the caller's flags are all there, the hardening flags are added after them,
# and a protection the caller chose is not given a second time.
#   build_flags_test.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The compile line of one core source file and the link line of the CLI.
configure() {  # configure NAME CMAKE_ARGS...
  local dir=$work/$1
  shift
  cmake -S "$src" -B "$dir" -G Ninja -DELVARIN_GUI=OFF -DBUILD_TESTING=OFF -DELVARIN_BENCH=OFF "$@" \
    >"$dir.log" 2>&1 || { cat "$dir.log"; fail "configure $*"; }
  python3 - "$dir" >"$dir.compile" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1] + "/compile_commands.json")):
    if entry["file"].endswith("engine/param_declarations.cpp"):
        print(entry["command"])
PY
  ninja -C "$dir" -t commands elvarin-cli | tail -n 1 >"$dir.link"
}
has() { grep -qe "$2" "$work/$1.$3" || fail "$1: no '$2' in the $3 line: $(cat "$work/$1.$3")"; }
lacks() { ! grep -qe "$2" "$work/$1.$3" || fail "$1: '$2' in the $3 line: $(cat "$work/$1.$3")"; }

configure packager -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -g -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS=-DPACKAGER_MARK" "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--as-needed"
has packager '-DPACKAGER_MARK' compile
has packager '-O3 -g -DNDEBUG' compile
has packager '-fstack-protector-strong' compile
has packager '-D_FORTIFY_SOURCE=2' compile
has packager '-Wl,--as-needed' link
has packager '-z,now' link
has packager '-z,relro' link
has packager '-pie' link

configure own -DCMAKE_BUILD_TYPE=Release
has own '-O2 -DNDEBUG' compile
lacks own '-O3' compile

configure fortify3 -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=3 -fstack-protector-all"
lacks fortify3 '_FORTIFY_SOURCE=2' compile
lacks fortify3 'stack-protector-strong' compile

configure plain -DCMAKE_BUILD_TYPE=Release -DELVARIN_HARDENING=OFF
lacks plain 'stack-protector' compile
lacks plain '-z,now' link
echo "build flags ok"
