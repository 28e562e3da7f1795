#!/bin/sh
# The programs that need no window link no window system: no OpenGL, GLUT or
# X11 library is among the shared libraries they name (readelf's NEEDED).
# The game itself must name them, which shows that the reading works.
# Usage: neededLibraries.sh GAME PROGRAM...
set -u
windowLibraries='^lib(GL|GLU|GLX|OpenGL|EGL|glut|X11|Xext|Xi|Xrandr|Xxf86vm|xcb)\.so'
failed=0
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

game=$1
shift
for library in libGL libglut libX11; do
  needed "$game" | grep -q "^$library\.so" || { echo "FAIL: the game does not name $library; is $game the game?"; failed=1; }
done
for program in "$@"; do
  [ -x "$program" ] || { echo "FAIL: no program $program"; failed=1; continue; }
  found=$(needed "$program" | grep -E "$windowLibraries" | tr '\n' ' ')
  if [ -n "$found" ]; then
    echo "FAIL: $(basename "$program") needs $found"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "$# programs link no GL, GLUT or X11"
exit "$failed"
