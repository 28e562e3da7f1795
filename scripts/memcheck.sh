#!/bin/sh
# Plays the real game, and then the real editor, under valgrind's memcheck on
# a private virtual X server: thousands of frames with walking, fights, the
# town, the shop, the inn, mouse moves and (in the editor) painting, stepping
# codes, shore fitting, a new map and saves, then 'q'.
#
# The GL context is indirect: the X server renders, and the program under
# valgrind only encodes the drawing commands (reading every buffer the game
# hands to GL, textures included). Software rendering inside the program runs
# at about one frame a second under valgrind; VALE6_MEMCHECK_DIRECT=1 does
# that all the same, for a slower run through the driver.
#
# Fails (non-zero) on any invalid read or write, any use of uninitialised
# memory, any definite leak, a run that did not end with its two exit lines,
# or too few frames. Only what the GL driver and the system libraries own is
# suppressed (tests/support/valgrind.supp, with the reason for each entry).
#
# Every key is followed by a wait until the program has drawn three frames
# more, so that each key is handled and drawn before the next, however slow
# the run; each wait has a deadline. The frames are counted by the tests'
# frame counter (tests/support/frameCounter.cpp), preloaded into the program,
# which writes the count into a file.
#
# Environment: VALE6_MEMCHECK_BUILD, the build folder (build-memcheck);
# VALE6_MEMCHECK_FRAMES, how many frames each program plays on after the
# scripted keys (3000, or 20 with VALE6_MEMCHECK_DIRECT=1);
# VALE6_MEMCHECK_WAIT, the deadline in seconds of each wait (180);
# VALE6_JOBS, parallel compile jobs (8).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" = "--drive" ]; then
  # $2 program, $3 work folder, $4 game|editor, $5 the frame counter;
  # DISPLAY is set.
  program=$2 folder=$3 kind=$4 counter=$5
  cd "$folder"
  if [ "${VALE6_MEMCHECK_DIRECT:-0}" = 1 ]; then
    export LIBGL_ALWAYS_SOFTWARE=1
  else
    unset LIBGL_ALWAYS_SOFTWARE
    export LIBGL_ALWAYS_INDIRECT=1
  fi
  export VALE6_FRAME_FILE="$folder/frames"
  LD_PRELOAD="$counter" valgrind --tool=memcheck --error-exitcode=99 \
    --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --keep-debuginfo=yes --num-callers=30 --gen-suppressions=all --show-error-list=yes \
    --suppressions="$root/tests/support/valgrind.supp" --log-file="$folder/valgrind.log" \
    "$program" >"$folder/console.txt" 2>&1 &
  pid=$!
  window=$(timeout 180 xdotool search --sync --onlyvisible --name '^Vale-6$' | head -n 1)
  if [ -z "$window" ]; then
    echo "memcheck: no window from $program" >&2
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
  fi
  # No window manager: put the window on screen and give it the keyboard.
  xdotool windowmove "$window" 0 0
  xdotool windowfocus "$window"
  # The frames drawn so far, and a wait until count more are drawn.
  frames() { [ -s "$VALE6_FRAME_FILE" ] && read -r n <"$VALE6_FRAME_FILE" && echo "$n" || echo 0; }
  waitFrames() {
    target=$(($(frames) + $1))
    deadline=$(($(date +%s) + ${VALE6_MEMCHECK_WAIT:-180}))
    while [ "$(frames)" -lt "$target" ]; do
      if ! kill -0 "$pid" 2>/dev/null || [ "$(date +%s)" -ge "$deadline" ]; then
        echo "memcheck: $program drew no frame $target" >&2
        return 1
      fi
      sleep 0.02
    done
  }
  keys() {
    for key in "$@"; do
      xdotool key "$key"
      waitFrames 3
    done
  }
  mouse() {
    xdotool "$@"
    waitFrames 3
  }
  # Into Brighton, one cell left: the shop (Cloth for 10 gold, a refusal for
  # the potion), out, then the inn.
  keys Left Down Return Return Down Down Down Down Return Down Down Down Return
  keys Up Return Up Return
  # Walk, fight (Enter, Defend, 'k'), turns in place, a modifier on its own.
  for round in 1 2 3; do
    keys Right Right Up Up Up Return Return Down Return Up Return k Return F1 Return
    keys Left Down Down Return Return Shift_L Return Right Return
  done
  mouse mousemove --window "$window" 20 20
  mouse mousemove --window "$window" 600 400
  if [ "$kind" = editor ]; then
    mouse mousemove --window "$window" 300 200 click 2 mousedown 1
    mouse mousemove --window "$window" 340 200
    mouse mousemove --window "$window" 380 220 mouseup 1
    mouse click 3
    keys bracketright bracketright bracketleft S s
    mouse mousemove --window "$window" -- -50 700
    keys S M S
  fi
  playOn=3000
  [ "${VALE6_MEMCHECK_DIRECT:-0}" = 1 ] && playOn=20
  waitFrames "${VALE6_MEMCHECK_FRAMES:-$playOn}"
  xdotool key q
  status=0
  wait "$pid" || status=$?
  exit "$status"
fi

build=$(scripts/build-folder.sh memcheck)
cmake --build "$build" -j "${VALE6_JOBS:-8}" --target vale6 vale6-editor vale6framecounter >/dev/null
counter="$root/$build/tests/libvale6framecounter.so"

work=$(mktemp -d /tmp/vale6-memcheck.XXXXXX)
# Plays one program, $1 game or editor, and checks its run; the verdict is
# the exit status, the report goes to $work/$1.report.
playOne()
{
  kind=$1
  folder="$work/$kind"
  mkdir -p "$folder"
  cp -r textures "$folder/"
  # Plain ground (code 12) everywhere; Brighton (509, 499) a town, a treasure
  # on (511, 499), and the mountains above the start blocking a step.
  head -c 1000000 /dev/zero | tr '\0' '\014' >"$folder/mymap.map"
  printf '\016' | dd of="$folder/mymap.map" bs=1 seek=499509 conv=notrunc 2>/dev/null
  printf '\020' | dd of="$folder/mymap.map" bs=1 seek=499511 conv=notrunc 2>/dev/null
  printf '\012' | dd of="$folder/mymap.map" bs=1 seek=500510 conv=notrunc 2>/dev/null
  program="$root/$build/vale6"
  [ "$kind" = editor ] && program="$root/$build/vale6-editor"

  started=$(date +%s)
  status=0
  # A private virtual X server that allows indirect GLX.
  VALE6_XVFB_OPTIONS=+iglx tests/support/with-xvfb.sh "$0" --drive "$program" "$folder" "$kind" "$counter" \
    >"$folder/drive.txt" 2>&1 || status=$?
  seconds=$(($(date +%s) - started))
  frames=$(tr -d ' ' <"$folder/frames" 2>/dev/null || true)
  summary=$(grep -E 'ERROR SUMMARY|definitely lost:|used_suppression' "$folder/valgrind.log" |
    sed 's/^[-=]*[0-9]*[-=]* *//; s/ [^ ]*\.supp:[0-9]*//' | awk '!seen[$0]++')
  failed=0
  {
    cat "$folder/drive.txt"
    echo "memcheck $kind: exit status $status, ${frames:-0} frames, $seconds s"
    echo "$summary" | sed 's/^/  /'
    if [ "$status" -ne 0 ]; then
      echo "memcheck $kind: FAILED, see $folder/valgrind.log"
      failed=1
    fi
    if ! tail -n 2 "$folder/console.txt" | grep -q '^Done$' || ! grep -q '^Cleaning Up \.\.\.$' "$folder/console.txt"; then
      echo "memcheck $kind: the run did not end in order, see $folder/console.txt"
      failed=1
    fi
    least=300
    [ "${VALE6_MEMCHECK_DIRECT:-0}" = 1 ] && least=20
    if [ "${frames:-0}" -lt "$least" ]; then
      echo "memcheck $kind: only ${frames:-0} frames drawn"
      failed=1
    fi
  } >"$work/$kind.report"
  return "$failed"
}

# The game and the editor side by side, each on its own X server.
playOne game & gamePid=$!
playOne editor & editorPid=$!
failed=0
wait "$gamePid" || failed=1
wait "$editorPid" || failed=1
cat "$work/game.report" "$work/editor.report"
[ "$failed" -eq 0 ] && rm -rf "$work"
exit "$failed"
