#!/bin/sh
# Prints the project's version, set once in CMakeLists.txt, after checking
# that debian/changelog's newest entry is for it; fails with one line saying
# what to add when it is not. Usage: scripts/check-version.sh [SOURCE_DIR]
set -eu
source=${1:-$(dirname "$0")/..}
version=$(sed -n 's/^project(vale6 VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$source/CMakeLists.txt")
if [ -z "$version" ]; then
  echo "check-version: no project(vale6 VERSION ...) in $source/CMakeLists.txt" >&2
  exit 1
fi
changelog=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
if [ "$version" != "$changelog" ]; then
  echo "check-version: CMakeLists.txt says version $version but debian/changelog $changelog; add an entry for $version to debian/changelog" >&2
  exit 1
fi
echo "$version"
