#!/usr/bin/env bash
# Installs the build folder into a scratch root as a packager would
# (DESTDIR + --prefix /usr) and checks the tree: exactly the expected files,
# a desktop entry and metainfo their own validators accept, icons at their
# sizes, programs that run from there.
#   install_tree_test.sh BUILD_DIR INSTALLED_FILES VERSION
set -euo pipefail
build=$1 expected=$2 version=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
prefix=$root/usr
diff -u <(LC_ALL=C sort "$expected") <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the installed files differ from $expected"

id=app.elvarin.Elvarin
desktop=$prefix/share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=elvarin %F' "$desktop" || fail "Exec must start elvarin with the files"
grep -qx "Icon=$id" "$desktop" || fail "Icon must name the installed icon"
for type in image/png image/jpeg image/webp image/svg+xml; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "MimeType lacks $type"
done

metainfo=$prefix/share/metainfo/$id.metainfo.xml
out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli: $out"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's releases lack $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "launchable"

for dir in "$prefix"/share/icons/hicolor/*x*/; do
  size=$(basename "$dir")
  info=$(file -b "$dir/apps/$id.png")
  case $info in
    "PNG image data, ${size/x/ x },"*) ;;
    *) fail "$size icon is $info" ;;
  esac
done

[ "$("$prefix/bin/elvarin-cli" --version | head -n 1)" = "$version" ] || fail "installed elvarin-cli --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/elvarin" --version | head -n 1)" = "$version" ] ||
  fail "installed elvarin --version"
echo "install tree ok: $(wc -l < "$expected") files"
