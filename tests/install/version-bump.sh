#!/bin/sh
# A new version, set in CMakeLists.txt alone, reaches everything that shows
# one: in a copy of the tree with the version bumped, the configured manual
# pages and metainfo, every compile definition of a version, and the
# commands' --version all give the new one, nothing the build made still
# names the old one, and the package's check asks for a changelog entry until
# there is one. Usage: version-bump.sh SOURCE_DIR WORK_DIR
set -u
source=$1
work=$2
bumped=9.8.7
failed=0
fail() { echo "FAIL: $*"; failed=1; }

old=$("$source/scripts/check-version.sh" "$source") || { echo "FAIL: the tree's own version check fails"; exit 1; }
[ "$old" != "$bumped" ] || { echo "FAIL: the tree is at $bumped already"; exit 1; }

tree="$work/tree"
rm -rf "$work"
mkdir -p "$tree"
# What configuring and the version check read; the tests stay out.
for part in CMakeLists.txt src tools dist textures mymap.map debian scripts/check-version.sh; do
  mkdir -p "$tree/$(dirname "$part")"
  cp -r "$source/$part" "$tree/$part"
done
sed -i "s/^project(vale6 VERSION $old\\([ )]\\)/project(vale6 VERSION $bumped\\1/" "$tree/CMakeLists.txt"
grep -q "^project(vale6 VERSION $bumped[ )]" "$tree/CMakeLists.txt" || { echo "FAIL: the version in CMakeLists.txt was not bumped"; exit 1; }

build="$tree/build"
said=$(cmake -S "$tree" -B "$build" -DVALE6_TESTS=OFF -DVALE6_TOOLS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON 2>&1) ||
  { echo "FAIL: configuring the bumped tree: $said"; exit 1; }

for page in vale6.6 vale6-map.6; do
  head -n 1 "$build/dist/$page" | grep -q "\"Vale-6 $bumped\"" || fail "$page says $(head -n 1 "$build/dist/$page")"
done
newest=$(grep -o '<release version="[^"]*"' "$build/dist/org.vale6.vale6.metainfo.xml" | head -n 1)
[ "$newest" = "<release version=\"$bumped\"" ] || fail "the metainfo's newest release is $newest"

# Every version a program is built with is the new one.
definitions=$(grep -o -- '-D[A-Z0-9_]*VERSION=[^ ]*' "$build/compile_commands.json" | sort -u)
[ -n "$definitions" ] || fail "no program is built with a version"
printf '%s\n' "$definitions" | grep -v -- "=[\\\\\"]*$bumped[\\\\\"]*\$" | while read -r wrong; do
  echo "FAIL: built with $wrong"
  echo stale > "$work/stale"
done
[ ! -f "$work/stale" ] || failed=1

said=$(cmake --build "$build" --target vale6-launcher vale6-editor-launcher 2>&1) || fail "building the commands: $said"
for command in vale6 vale6-editor; do
  answer=$("$build/launcher/$command" --version 2>&1)
  [ "$answer" = "$command $bumped" ] || fail "$command --version says: $answer"
done

# Nothing the build made, and nothing in the copied tree but the history of
# releases in debian/changelog and the metainfo, still names the old version.
left=$(grep -rlwF "$old" "$build/dist" "$build/launcher" "$tree/src" "$tree/tools" "$tree/dist" "$tree/CMakeLists.txt" "$tree/debian" 2>/dev/null |
       grep -v -e "^$tree/debian/changelog\$" -e "^$tree/dist/org.vale6.vale6.metainfo.xml.in\$")
[ -z "$left" ] || fail "still naming $old: $left"

# The package's check: the changelog has to follow, and then it agrees.
said=$("$tree/scripts/check-version.sh" "$tree" 2>&1) && fail "the check passed with debian/changelog still at $old"
case "$said" in
  *"version $bumped but debian/changelog $old"*) ;;
  *) fail "the check said: $said" ;;
esac
{
  printf 'vale6 (%s) unstable; urgency=medium\n\n  * A bumped version.\n\n' "$bumped"
  printf ' -- Vale-6 maintainers <maintainers@example.org>  Fri, 25 Dec 2026 12:00:00 +0000\n\n'
  cat "$source/debian/changelog"
} > "$tree/debian/changelog"
said=$("$tree/scripts/check-version.sh" "$tree" 2>&1)
[ "$said" = "$bumped" ] || fail "with the changelog entry the check said: $said"

if [ "$failed" -eq 0 ]; then
  rm -rf "$work"
  echo "a bump to $bumped in CMakeLists.txt alone reaches the manual pages, the metainfo, every --version and the package's check"
else
  echo "the bumped tree is kept in $work"
fi
exit "$failed"
