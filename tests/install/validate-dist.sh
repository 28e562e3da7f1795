#!/bin/sh
# The desktop entries, the AppStream metainfo and the manual pages through
# Debian's own validators, which must have nothing to say about them, and the
# version that the package, the metainfo and the manuals give, which must be
# the project's. The manuals and the metainfo are those the build made from
# their templates in dist/.
# Usage: validate-dist.sh SOURCE_DIR BUILT_DIST_DIR VERSION
set -u
source=$1
built=$2
version=$3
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

metainfo="$built/org.vale6.vale6.metainfo.xml"
said=$(appstreamcli validate --no-net --pedantic --explain "$metainfo" 2>&1)
status=$?
if [ "$status" -ne 0 ] || printf '%s\n' "$said" | grep -q '^[EWIP]: '; then
  fail "appstreamcli validate: $said"
fi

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
