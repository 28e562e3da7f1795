#!/bin/sh
# Runs as an ordinary user who installed the game with
# `cmake --install build --prefix ~/.local`: the shipped data and the
# player's folder are two folders, so the editor's save never writes the
# shipped world, and deleting mymap.map brings it back on the next start.
set -eu
who=builder
. "$(dirname "$0")/common.sh"
prefix="$HOME/.local"
data="$prefix/share/games/vale6"
world="$HOME/.local/share/vale6"
[ -f "$data/mymap.map" ] || fail "no shipped world in $data"
cp "$data/mymap.map" "$scratch/shipped.map"

reference "$prefix/libexec/vale6/vale6" "$data" "$scratch/reference.rgb"

head -c 1000000 /dev/zero > "$scratch/empty.map"
saved() { cmp -s "$world/mymap.map" "$scratch/empty.map"; }
start "$prefix/bin/vale6-editor"
within 20 steadyWorld "$scratch/editor.rgb" || fail "vale6-editor never showed a lit world"
xdotool windowfocus "$window" key M
xdotool windowfocus "$window" key S
within 15 saved || fail "S did not save the empty map into $world/mymap.map"
quit
cmp -s "$data/mymap.map" "$scratch/shipped.map" || fail "the editor's S changed the shipped world in $data"
pass "vale6-editor with M and S saved into $world, and the shipped world in $data is as installed"

rm "$world/mymap.map"
start "$prefix/bin/vale6"
within 20 steadyWorld "$scratch/back.rgb" || fail "with mymap.map deleted, vale6 never showed a lit world"
cmp -s "$scratch/reference.rgb" "$scratch/back.rgb" || fail "with mymap.map deleted, vale6 shows another world than the shipped one"
quit
cmp -s "$world/mymap.map" "$scratch/shipped.map" || fail "the start after the deletion did not copy the shipped world"
pass "with mymap.map deleted, the next start plays the shipped world again and copies it into $world"
