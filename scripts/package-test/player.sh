#!/bin/sh
# Runs inside the fresh root as an ordinary user, from /tmp, once the package
# is installed: plays the game, saves with the editor and checks the failures,
# on a private virtual X server. Every wait has a deadline.
#   player.sh VERSION
set -eu
version=$1
here=$(dirname "$0")
world="$HOME/.local/share/vale6"
fail() {
  echo "player: FAIL: $*" >&2
  [ -s /tmp/player-game.out ] && sed 's/^/player: the game said: /' /tmp/player-game.out >&2
  exit 1
}
pass() { echo "player: ok: $*"; }

# Asks "$@" until it holds or limit seconds have passed.
within() {
  limit=$1; shift
  end=$(( $(date +%s) + limit ))
  until "$@"; do
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>/tmp/player-display >/tmp/player-xvfb.log 2>&1 &
xvfb=$!
pid=""
trap 'status=$?; kill $pid $xvfb 2>/dev/null || true; wait 2>/dev/null || true; exit $status' EXIT
hasDisplay() { [ -s /tmp/player-display ]; }
within 20 hasDisplay || fail "Xvfb did not start"
DISPLAY=":$(head -n 1 /tmp/player-display)"
export DISPLAY LIBGL_ALWAYS_SOFTWARE=1

# start COMMAND: runs it in the background, waits for its window and puts it
# at the corner of the screen; sets pid and window.
start() {
  "$@" >/tmp/player-game.out 2>&1 &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vale-6$' | head -n 1) || fail "no window from $*"
  timeout 10 xdotool windowmove --sync "$window" 0 0 || xdotool windowmove "$window" 0 0
}
# The world band of the window, as RGB bytes, into $1.
captureWorld() {
  xwd -root -silent > /tmp/player-screen.xwd &&
    perl "$here/xwd-world.pl" 0 0 < /tmp/player-screen.xwd > "$1"
}
# "pixels black brightness" of the last capture.
worldStats() {
  perl "$here/xwd-world.pl" 0 0 stats < /tmp/player-screen.xwd || echo "0 0 0"
}
# The band is drawn and steady: two captures alike, with next to no black
# cells of an image or map that failed to load.
steadyWorld() {
  captureWorld /tmp/player-a.rgb && captureWorld "$1" || return 1
  cmp -s /tmp/player-a.rgb "$1" || return 1
  set -- $(worldStats)
  [ "$2" -lt $(( $1 / 100 )) ] && [ "$3" -gt 60 ]
}
gone() { ! kill -0 "$pid" 2>/dev/null; }
quit() {
  xdotool windowfocus "$window" key q
  within 15 gone || fail "the game did not end on q"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

[ "$(vale6 --version)" = "vale6 $version" ] || fail "vale6 --version: $(vale6 --version)"
[ "$(vale6-editor --version)" = "vale6-editor $version" ] || fail "vale6-editor --version"
[ ! -e "$HOME/.local" ] || fail "--version made a folder"
pass "--version says $version"

# What the game program shows when started, as before, in a folder holding
# the shipped data.
rm -rf /tmp/player-reference
cp -r /usr/share/vale6 /tmp/player-reference
cd /tmp/player-reference
start /usr/libexec/vale6/vale6
within 20 steadyWorld /tmp/player-reference.rgb || fail "the game on the shipped data never showed a lit world"
quit
cd /tmp

start vale6
within 20 steadyWorld /tmp/player-installed.rgb || fail "vale6 never showed a lit world"
cmp -s /tmp/player-reference.rgb /tmp/player-installed.rgb || fail "vale6 shows another world than the shipped one"
quit
cmp -s "$world/mymap.map" /usr/share/vale6/mymap.map || fail "the player's world is not the shipped one"
[ "$(readlink "$world/textures")" = /usr/share/vale6/textures ] || fail "textures is not a link to the installed images"
set -- $(worldStats)
pass "vale6 from /tmp opens its window on the lit shipped world ($2 of $1 pixels black, brightness $3 of 255), the same pixels as the game on the shipped data"

# The editor: a new empty map, then the save into the player's folder.
head -c 1000000 /dev/zero > /tmp/player-empty.map
saved() { cmp -s "$world/mymap.map" /tmp/player-empty.map; }
start vale6-editor
within 20 steadyWorld /tmp/player-editor.rgb || fail "vale6-editor never showed a lit world"
xdotool windowfocus "$window" key M
xdotool windowfocus "$window" key S
within 15 saved || fail "S did not save the empty map into $world/mymap.map"
quit
[ "$(ls "$world")" = "$(printf 'mymap.map\ntextures')" ] || fail "the player's folder holds: $(ls "$world")"
pass "vale6-editor with M and S saved an empty world into $world/mymap.map"

# A later start plays the player's world, all unknown cells, drawn black.
blackWorld() {
  captureWorld /tmp/player-black.rgb || return 1
  set -- $(worldStats)
  [ "$2" -gt $(( $1 * 9 / 10 )) ]
}
start vale6
within 20 blackWorld || fail "a later start does not show the player's empty world"
quit
saved || fail "a later start replaced the player's world"
pass "a later start plays and keeps the player's world"

# No folder to be had: one line and status 1.
expectOneLine() {
  expected=$1; shift
  status=0
  "$@" >/tmp/player-out 2>/tmp/player-err || status=$?
  [ "$status" -eq 1 ] || fail "$* ended with status $status"
  [ "$(cat /tmp/player-err)" = "$expected" ] && [ "$(wc -l < /tmp/player-err)" -eq 1 ] && [ ! -s /tmp/player-out ] ||
    fail "$*: $(cat /tmp/player-err /tmp/player-out)"
}
expectOneLine "vale6: neither XDG_DATA_HOME nor HOME is set, so there is no folder for your world" env -u HOME vale6
expectOneLine "vale6: cannot write in the folder /usr/share/vale6: Permission denied" env XDG_DATA_HOME=/usr/share vale6
expectOneLine "vale6-editor: cannot make the folder /dev/null: Not a directory" env XDG_DATA_HOME=/dev/null vale6-editor
pass "no HOME, the installed data as the folder and a folder that cannot be made: one line each, status 1"
