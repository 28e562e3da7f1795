#!/bin/sh
# The folders' rules hold in the build: in a copy of the tree, each library
# first builds as it is; then, one at a time, a file of it includes a header
# its folder may not use, and the library fails to build for that header,
# and for nothing else. Usage: forbiddenIncludes.sh SOURCE_DIR WORK_DIR
set -u
source=$1
work=$2
tree="$work/tree"
build="$work/build"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

rm -rf "$work"
mkdir -p "$tree"
# The whole tree but its build folders and its history.
tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=node_modules -cf - . | tar -C "$tree" -xf -
said=$(cmake -S "$tree" -B "$build" -DVALE6_TESTS=OFF -DVALE6_TOOLS=ON 2>&1) ||
  { echo "FAIL: configuring the copy: $said"; exit 1; }

# library | the file that includes | the header it may not include
cases='vale6world|src/world/tileMap.cpp|render/render.h
vale6world|src/world/mapFile.cpp|shell/shell.h
vale6editor|src/editor/pointer.cpp|render/render.h
vale6rules|src/rules/town.cpp|render/render.h
vale6launch|src/launcher/playerFolder.cpp|world/world.h
vale6toolcommon|tools/common/toolFiles.cpp|launcher.h
vale6toolcommon|tools/common/toolImage.cpp|render/render.h
vale6maptool|tools/map/mapPictures.cpp|art.h'

libraries=$(printf '%s\n' "$cases" | cut -d'|' -f1 | sort -u | tr '\n' ' ')
# shellcheck disable=SC2086
said=$(cmake --build "$build" -j 2 --target $libraries 2>&1) ||
  { echo "FAIL: the copy as it is does not build: $said" | tail -n 20; exit 1; }

printf '%s\n' "$cases" | while IFS='|' read -r library file header; do
  cp "$tree/$file" "$work/kept"
  printf '#include "%s"\n' "$header" | cat - "$work/kept" > "$tree/$file"
  if said=$(cmake --build "$build" --target "$library" 2>&1); then
    echo "FAIL: $file builds with #include \"$header\"" | tee -a "$work/failures"
  elif ! printf '%s\n' "$said" | grep -qF "$header: No such file or directory"; then
    echo "FAIL: $file with #include \"$header\" fails for another reason:" | tee -a "$work/failures"
    printf '%s\n' "$said" | grep -m 5 -i error
  fi
  cp "$work/kept" "$tree/$file"
done
[ ! -f "$work/failures" ] || failed=1

if [ "$failed" -eq 0 ]; then
  rm -rf "$work"
  echo "every planted include outside a folder's rules fails to build"
else
  echo "the copy is kept in $work"
fi
exit "$failed"
