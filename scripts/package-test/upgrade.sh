#!/bin/sh
# Runs inside the fresh root as an ordinary user, on each side of an upgrade
# of the package from its previous release.
#   upgrade.sh before   with the previous release installed: the first start,
#                       then a world of the player's own, one cell changed by
#                       the editor's cursor and ] and saved with S, kept aside
#   upgrade.sh after    with this release installed over it: the player's
#                       world is byte for byte the one saved, and plays lit,
#                       with the images of the new place
set -eu
step=$1
who=upgrader
. "$(dirname "$0")/common.sh"
world="$HOME/.local/share/vale6"
kept="$HOME/world-before-upgrade"
# Where the previous release kept its data.
shipped=/usr/share/vale6/mymap.map

case "$step" in
before)
  start vale6-editor
  within 20 steadyWorld "$scratch/first.rgb" || fail "vale6-editor of the previous release never showed a lit world"
  # The right button puts the cursor on the cell in the middle of the view,
  # and ] steps that cell to the next code, which it does not take when that
  # is a shore that does not fit there: step until one is taken.
  xdotool mousemove --window "$window" 320 240 click 3
  changed() { [ -f "$world/mymap.map" ] && ! cmp -s "$world/mymap.map" "$shipped"; }
  steps=0
  until changed; do
    [ "$steps" -lt 25 ] || fail "25 times ] and S saved no world of the player's own into $world/mymap.map"
    xdotool windowfocus "$window" key bracketright
    xdotool windowfocus "$window" key S
    steps=$((steps + 1))
    within 3 changed || true
  done
  quit
  cp "$world/mymap.map" "$kept"
  pass "the previous release's editor saved a world of the player's own, $(cmp -l "$kept" "$shipped" | wc -l) byte(s) from the shipped $shipped"
  ;;
after)
  cmp -s "$world/mymap.map" "$kept" || fail "the upgrade changed the player's world"
  start vale6
  within 20 steadyWorld "$scratch/after.rgb" || fail "after the upgrade vale6 never showed a lit world"
  quit
  cmp -s "$world/mymap.map" "$kept" || fail "the first start after the upgrade changed the player's world"
  [ "$(readlink "$world/textures")" = /usr/share/games/vale6/textures ] ||
    fail "after the upgrade textures links to $(readlink "$world/textures")"
  pass "after the upgrade the player's world is byte for byte the one saved, and plays lit with the images of /usr/share/games/vale6"
  ;;
*)
  fail "usage: upgrade.sh before|after"
  ;;
esac
