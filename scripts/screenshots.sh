#!/bin/sh
# Makes the pictures in docs/:
#   docs/world.png  the whole shipped world, one pixel per cell (vale6-map render)
#   docs/game.png   the real game on the shipped textures and map, under a
#                   private virtual X server, at the start beside Brighton
#   docs/town.png   the same game one step later, in Brighton's town menu
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVALE6_TESTS=ON -DVALE6_TOOLS=ON >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target vale6 vale6-map vale6-screenshot
mkdir -p docs
build/tools/vale6-map render mymap.map docs/world.png
tests/support/with-xvfb.sh build/tests/tools/vale6-screenshot "$PWD/docs"
