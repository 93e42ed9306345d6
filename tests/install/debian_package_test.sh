#!/usr/bin/env bash
# Builds the Debian package with CPack, checks its control data, its contents
# and lintian's verdict, unpacks it into a scratch root and runs the programs
# from there.
#   debian_package_test.sh BUILD_DIR INSTALLED_FILES VERSION PICTURE
set -euo pipefail
build=$1 expected=$2 version=$3 picture=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Without SOURCE_DATE_EPOCH, as a packager's first try would run it.
package() { (cd "$build" && env -u SOURCE_DATE_EPOCH cpack -G DEB -B "$1" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }; }
package "$work/package"
arch=$(dpkg --print-architecture)
deb=$work/package/elvarin_${version}-1_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/package")"
# A second run from the same build gives the same bytes, a second later or not,
# and after its sources' repository moved on (here a git that answers a later
# commit date): the package of a build carries the date the build took.
sleep 1
mkdir "$work/moved-on"
printf '#!/bin/sh\necho 1900000000\n' >"$work/moved-on/git"
chmod +x "$work/moved-on/git"
PATH="$work/moved-on:$PATH" package "$work/again"
cmp "$deb" "$work/again/$(basename "$deb")" || fail "two cpack runs give different packages"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = elvarin ] || fail "Package"
[ "$(field Version)" = "${version}-1" ] || fail "Version $(field Version)"
[ "$(field Section)" = graphics ] || fail "Section $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 librsvg2-2 libpng16-16 libwebp7 libcurl4; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done
[[ ", $(field Recommends)," == *", qt6-translations-l10n,"* ]] || fail "Recommends: $(field Recommends)"
# Nothing to do at install or removal: only the control file and the checksums.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control members: $control"

dpkg-deb -c "$deb" >"$work/contents"
grep -v '^[-dl]' "$work/contents" && fail "unexpected entry kinds"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/contents" || fail "files not owned by root"
diff -u <(sed 's|^|usr/|' "$expected" | LC_ALL=C sort) \
  <(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the package's files differ from $expected"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
if grep -q '^E:' "$work/lintian.log"; then
  cat "$work/lintian.log"
  fail "lintian reports errors"
fi

root=$work/root
dpkg -x "$deb" "$root"
# Stack protector, fortified functions, full RELRO with immediate binding and
# PIE in every program, the SVG worker that parses other people's files too.
# (Control-flow protection is the compiler's choice, not a build flag of ours.)
hardening-check --quiet --nocfprotection "$root/usr/bin/elvarin-cli" "$root/usr/bin/elvarin" \
  "$root/usr/libexec/elvarin/elvarin-svg-render" >"$work/hardening.log" 2>&1 ||
  { cat "$work/hardening.log"; fail "hardening-check"; }
grep -q 'hardening-no-' "$work/lintian.log" && { grep 'hardening-no-' "$work/lintian.log"; fail "lintian hardening tags"; }
[ "$("$root/usr/bin/elvarin-cli" --version | head -n 1)" = "$version" ] || fail "installed elvarin-cli --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/elvarin" --version | head -n 1)" = "$version" ] || fail "installed elvarin --version"
"$root/usr/bin/elvarin-cli" animate "$picture" --out "$work/out" --effect Scan >"$work/records" ||
  fail "installed elvarin-cli animate"
stem=$(basename "${picture%.*}")
[ -s "$work/out/${stem}_Elvarin_Scan.apng" ] || fail "no APNG: $(ls "$work/out")"
[ "$(wc -l <"$work/records")" = 1 ] || fail "records: $(cat "$work/records")"
echo "package ok: $(basename "$deb"), lintian: $(grep -c '^W:' "$work/lintian.log" || true) warning(s)"
