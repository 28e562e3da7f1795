#!/bin/sh
# The desktop entries, the AppStream metainfo and the manual pages through
# Debian's own validators, which must have nothing to say about them, and the
# version that the package, the metainfo and the manuals give, which must be
# the project's. The manuals and the metainfo are those the build made from
# their templates in dist/. The metainfo is validated as this build wrote it
# and once more as dist/metainfo.cmake writes it with the project's addresses
# and screenshots given.
# Usage: validate-dist.sh SOURCE_DIR BUILT_DIST_DIR VERSION RELEASE_DATE CMAKE
set -u
source=$1
built=$2
version=$3
date=$4
cmake=$5
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Runs a validator and fails on a non-zero status or on any word from it.
quiet() {
  said=$("$@" 2>&1)
  status=$?
  [ "$status" -eq 0 ] && [ -z "$said" ] || fail "$* (status $status): $said"
}

for entry in "$source"/dist/*.desktop; do
  quiet desktop-file-validate "$entry"
done

validMetainfo() {
  said=$(appstreamcli validate --no-net --pedantic --explain "$1" 2>&1)
  status=$?
  if [ "$status" -ne 0 ] || printf '%s\n' "$said" | grep -q '^[EWIP]: '; then
    fail "appstreamcli validate $1: $said"
  fi
}
metainfo="$built/org.vale6.vale6.metainfo.xml"
validMetainfo "$metainfo"
# Unset addresses are left out, never made up.
grep -q '<url \|<screenshot' "$metainfo" && fail "the metainfo names addresses that were not given"

given=$(mktemp -d /tmp/vale6-metainfo.XXXXXX)
"$cmake" -DIN="$source/dist/org.vale6.vale6.metainfo.xml.in" -DOUT="$given/metainfo.xml" \
  -DPROJECT_VERSION="$version" -DVALE6_RELEASE_DATE="$date" \
  -DVALE6_HOMEPAGE_URL=https://example.org/vale6 -DVALE6_BUGTRACKER_URL=https://example.org/vale6/issues \
  -DVALE6_SCREENSHOT_BASE_URL=https://example.org/vale6/docs/ -P "$source/dist/metainfo.cmake" ||
  fail "dist/metainfo.cmake did not write the metainfo"
validMetainfo "$given/metainfo.xml"
for line in '<url type="homepage">https://example.org/vale6</url>' \
            '<url type="bugtracker">https://example.org/vale6/issues</url>' \
            '>https://example.org/vale6/docs/game.png</image>' \
            '>https://example.org/vale6/docs/town.png</image>' \
            '>https://example.org/vale6/docs/web.png</image>'; do
  grep -qF "$line" "$given/metainfo.xml" || fail "the metainfo with its settings given lacks $line"
done
[ "$(grep -c '<caption>' "$given/metainfo.xml")" -eq 3 ] || fail "not every screenshot has its caption"
for picture in game town web; do
  # A PNG's width and height, big-endian, at bytes 16 to 23.
  [ "$(od -An -tu1 -j16 -N8 "$source/docs/$picture.png" | tr -s ' ')" = " 0 0 2 128 0 0 1 224" ] ||
    fail "docs/$picture.png is not the 640 x 480 the metainfo says"
done
if [ "$failed" -eq 0 ]; then rm -rf "$given"; else echo "kept the metainfo with its settings in $given"; fi

for page in "$built"/vale6.6 "$built"/vale6-map.6; do
  # The page itself goes nowhere; groff's warnings come on the error stream.
  said=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 0 ] && [ -z "$said" ] || fail "man --warnings $page (status $status): $said"
  grep -q "^\.TH .* \"Vale-6 $version\"" "$page" || fail "$page does not name version $version"
done
[ "$(cat "$source/dist/vale6-editor.6")" = ".so man6/vale6.6" ] || fail "vale6-editor.6 is not the link to vale6.6"

grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q "<project_license>MIT</project_license>" "$metainfo" || fail "the metainfo names no MIT project licence"
changelog=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version 2>&1)
[ "$changelog" = "$version" ] || fail "debian/changelog is at $changelog, the project at $version"

[ "$failed" -eq 0 ] && echo "desktop entries, metainfo and manual pages are valid, all at version $version"
exit "$failed"
