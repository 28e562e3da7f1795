#!/bin/sh
# Measures the world in the real Tiled 1.8, headless: opening mymap.map
# through the Vale-6 map format, saving it back, and AutoMap on the whole
# world with its coasts removed. Each figure is taken inside a Tiled editor
# by a small extension, so Tiled's own start-up is not counted; the editor
# is ended once the figures are written (its Quit does nothing headless).
# Usage: scripts/tiled-times.sh   (after a build with -DVALE6_TOOLS=ON)
set -eu
cd "$(dirname "$0")/.."
tool=build/tools/vale6-map
[ -x "$tool" ] || { echo "tiled-times.sh: build the tools first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp mymap.map "$work/world.map"
"$tool" export mymap.map "$work/kit.tmx"
# The world with its coasts made water: AutoMap has every coast to draw.
LC_ALL=C tr '\002-\011' '\001' <mymap.map >"$work/bare.map"
"$tool" export "$work/bare.map" "$work/bare.tmx"
mkdir -p "$work/config/tiled/extensions"
cp tools/map/tiled/vale6-map-format.js "$work/config/tiled/extensions/"
cat >"$work/config/tiled/extensions/times.js" <<'EOF'
tiled.assetOpened.connect(function (asset) {
    if (!asset.isTileMap || !asset.fileName.endsWith("kit.tmx")) return;
    var folder = asset.fileName.replace(/kit\.tmx$/, "");
    var lines = "";
    var start = Date.now();
    var world = tiled.open(folder + "world.map");
    lines += "open mymap.map: " + (Date.now() - start) + " ms\n";
    start = Date.now();
    tiled.trigger("Save");
    lines += "save mymap.map: " + (Date.now() - start) + " ms\n";
    var bare = tiled.open(folder + "bare.tmx");
    start = Date.now();
    bare.autoMap();
    lines += "AutoMap on the whole world: " + (Date.now() - start) + " ms\n";
    var out = new TextFile(folder + "times.txt", TextFile.WriteOnly);
    out.write(lines);
    out.commit();
});
EOF
HOME="$work" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
  tiled --new-instance "$work/kit.tmx" >"$work/tiled.log" 2>&1 &
editor=$!
waited=0
while [ ! -e "$work/times.txt" ] && [ $waited -lt 1500 ]; do sleep 0.2; waited=$((waited + 1)); done
kill $editor
[ -e "$work/times.txt" ] || { cat "$work/tiled.log" >&2; echo "tiled-times.sh: no figures" >&2; exit 1; }
cat "$work/times.txt"
cmp -s mymap.map "$work/world.map" && echo "the saved mymap.map is byte-identical"
