# What the player scripts of the package run share, sourced by each of them:
# a private virtual X server, starting a command and finding its window, the
# world band of the screen and quitting. Every wait has a deadline.
#   who=NAME; . common.sh    NAME prefixes the lines said and names the scratch folder
: "${who:?set who before sourcing common.sh}"
here=$(dirname "$0")
# On disk, so that a failed run's files stay with the root it keeps.
scratch=$(mktemp -d "/var/tmp/$who.XXXXXX")
pid=""
xvfb=""

fail() {
  echo "$who: FAIL: $*" >&2
  [ -s "$scratch/game.out" ] && sed "s/^/$who: the game said: /" "$scratch/game.out" >&2
  exit 1
}
pass() { echo "$who: ok: $*"; }
# A failed check after which the script can still go on: it fails at its end.
missed=0
miss() {
  echo "$who: FAIL: $*" >&2
  missed=1
}

# Asks "$@" until it holds or limit seconds have passed.
within() {
  limit=$1; shift
  end=$(( $(date +%s) + limit ))
  until "$@"; do
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# The scratch folder goes when the script ends well, and stays when it fails.
finish() {
  status=$?
  [ "$status" -ne 0 ] || [ "$missed" -eq 0 ] || status=1
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "$status" -eq 0 ]; then
    rm -rf "$scratch"
  else
    echo "$who: its files are kept in $scratch" >&2
  fi
  exit "$status"
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
hasDisplay() { [ -s "$scratch/display" ]; }
within 20 hasDisplay || fail "Xvfb did not start"
DISPLAY=":$(head -n 1 "$scratch/display")"
export DISPLAY LIBGL_ALWAYS_SOFTWARE=1

# start COMMAND: runs it in the background, waits for its window and puts it
# at the corner of the screen; sets pid and window.
start() {
  "$@" >"$scratch/game.out" 2>"$scratch/game.err" &
  pid=$!
  window=""
  # The window, or the command ending without one.
  shown() {
    window=$(xdotool search --onlyvisible --name '^Vale-6$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || gone
  }
  within 30 shown
  [ -n "$window" ] || fail "no window from $*: $(cat "$scratch/game.err")"
  timeout 10 xdotool windowmove --sync "$window" 0 0 || xdotool windowmove "$window" 0 0
}
# The world band of the window, as RGB bytes, into $1.
captureWorld() {
  xwd -root -silent > "$scratch/screen.xwd" &&
    perl "$here/xwd-world.pl" 0 0 < "$scratch/screen.xwd" > "$1"
}
# "pixels black brightness" of the last capture.
worldStats() {
  perl "$here/xwd-world.pl" 0 0 stats < "$scratch/screen.xwd" || echo "0 0 0"
}
# The band is drawn and steady: two captures alike, with next to no black
# cells of an image or map that failed to load.
steadyWorld() {
  captureWorld "$scratch/a.rgb" && captureWorld "$1" || return 1
  cmp -s "$scratch/a.rgb" "$1" || return 1
  set -- $(worldStats)
  [ "$2" -lt $(( $1 / 100 )) ] && [ "$3" -gt 60 ]
}
# All but a few cells black: a world of unknown cells.
blackWorld() {
  captureWorld "$scratch/black.rgb" || return 1
  set -- $(worldStats)
  [ "$2" -gt $(( $1 * 9 / 10 )) ]
}
gone() { ! kill -0 "$pid" 2>/dev/null; }
quit() {
  xdotool windowfocus "$window" key q
  within 15 gone || fail "the game did not end on q"
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

# reference PROGRAM DATA OUT: what the game program shows when started, as it
# always was, in a copy of the data folder DATA; the world band into OUT.
reference() {
  rm -rf "$scratch/reference"
  cp -r "$2" "$scratch/reference"
  back=$(pwd)
  cd "$scratch/reference"
  start "$1"
  cd "$back"
  within 20 steadyWorld "$3" || fail "the game on the shipped data in $2 never showed a lit world"
  quit
}

# refused EXPECTED COMMAND...: the command ends at once with status 1 and one
# line on the standard error that starts with EXPECTED, and writes nothing
# on the standard output.
refused() {
  expected=$1; shift
  status=0
  timeout 20 "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  [ "$status" -eq 1 ] || fail "$* ended with status $status: $(cat "$scratch/err")"
  [ "$(wc -l < "$scratch/err")" -eq 1 ] && [ ! -s "$scratch/out" ] || fail "$*: $(cat "$scratch/err" "$scratch/out")"
  case "$(cat "$scratch/err")" in
    "$expected"*) ;;
    *) fail "$* said: $(cat "$scratch/err")" ;;
  esac
}
