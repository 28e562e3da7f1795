#!/bin/sh
# Makes the pictures in docs/:
#   docs/world.png  the whole shipped world, one pixel per cell (vale6-map render)
#   docs/game.png   the real game on the shipped textures and map, under a
#                   private virtual X server, at the start beside Brighton
#   docs/town.png   the same game one step later, in Brighton's town menu
#   docs/tiled.png  40 x 25 cells of the world (x 610..649, y 705..729) as
#                   Tiled draws them: the export cut to that window, drawn by
#                   Tiled's tmxrasterizer
#   docs/coast.png  the same window painted with water and land only, its
#                   coasts drawn by Tiled's AutoMap with the export's rules
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build-folder.sh test >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target vale6 vale6-map vale6-screenshot
mkdir -p docs
build/tools/vale6-map render mymap.map docs/world.png
tests/support/with-xvfb.sh build/tests/tools/vale6-screenshot "$PWD/docs"

# The export's CSV rows are the map's rows, north first: keep 25 of them and
# 40 cells of each, and move the fixed places' points with the window.
tiles=$(mktemp -d)
trap 'rm -rf "$tiles"' EXIT
build/tools/vale6-map export mymap.map "$tiles/world.tmx"
# cut BARE: the window; with BARE 1 every shore piece (gids 3..10) is water.
cut() {
awk -v x0=610 -v y0=270 -v w=40 -v h=25 -v bare="$1" '
  /<data encoding="csv">/ { print; data = 1; row = 0; next }
  data && /^[0-9]/ {
    if (row >= y0 && row < y0 + h) {
      split($0, cell, ","); line = ""
      for (i = x0 + 1; i <= x0 + w; i++) {
        if (bare && cell[i] >= 3 && cell[i] <= 10) cell[i] = 2
        line = line cell[i] ((i < x0 + w || row < y0 + h - 1) ? "," : "")
      }
      print line
    }
    row++; next
  }
  /<\/data>/ { data = 0 }
  /<object / {
    match($0, /x="[0-9]+"/); x = substr($0, RSTART + 3, RLENGTH - 4) - x0 * 32
    match($0, /y="[0-9]+"/); y = substr($0, RSTART + 3, RLENGTH - 4) - y0 * 32
    sub(/x="[0-9]+"/, "x=\"" x "\""); sub(/y="[0-9]+"/, "y=\"" y "\"")
  }
  { gsub(/width="1000" height="1000"/, "width=\"" w "\" height=\"" h "\""); print }
' "$tiles/world.tmx"
}
cut 0 >"$tiles/part.tmx"
HOME="$tiles" QT_QPA_PLATFORM=offscreen tmxrasterizer "$tiles/part.tmx" docs/tiled.png

# A Tiled editor on the bare window with an extension that runs AutoMap and
# saves; headless, its Quit does nothing, so it is ended once the map is saved.
cut 1 >"$tiles/coast.tmx"
mkdir -p "$tiles/config/tiled/extensions"
cat >"$tiles/config/tiled/extensions/automap.js" <<'EOF'
tiled.assetOpened.connect(function (asset) {
    if (!asset.isTileMap) return;
    asset.autoMap();
    tiled.trigger("Save");
    var done = new TextFile(asset.fileName + ".done", TextFile.WriteOnly);
    done.commit();
});
EOF
HOME="$tiles" XDG_CONFIG_HOME="$tiles/config" QT_QPA_PLATFORM=offscreen \
  tiled --new-instance "$tiles/coast.tmx" >/dev/null 2>&1 &
editor=$!
waited=0
while [ ! -e "$tiles/coast.tmx.done" ] && [ $waited -lt 600 ]; do sleep 0.2; waited=$((waited + 1)); done
kill $editor
[ -e "$tiles/coast.tmx.done" ] || { echo "screenshots.sh: Tiled did not automap the coast" >&2; exit 1; }
HOME="$tiles" QT_QPA_PLATFORM=offscreen tmxrasterizer "$tiles/coast.tmx" docs/coast.png
