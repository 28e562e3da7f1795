#!/bin/sh
# Only the platforms' files call GLUT (and the per-platform text, textGlut.cpp),
# and the world, the rules and the editor include no GL or GLUT header: the
# rest of the game reaches the window system through src/shell/platform.h.
# Usage: windowCalls.sh SOURCE_DIR
set -u
cd "$1/src" || exit 1
failed=0
glutFiles='shell/glutWindow.cpp shell/platformGlut.cpp shell/platformWeb.cpp render/textGlut.cpp'

calling=$(grep -l -E '\bglut[A-Z][A-Za-z]*\(|#include <GL/(free)?glut' -- */*.cpp */*.h | sort)
for file in $calling; do
  case " $glutFiles " in
    *" $file "*) ;;
    *) echo "FAIL: $file calls GLUT:"; grep -n -E '\bglut[A-Z][A-Za-z]*\(|#include <GL/(free)?glut' "$file"; failed=1 ;;
  esac
done
# The search itself must see the calls where they are.
printf '%s\n' "$calling" | grep -qx shell/glutWindow.cpp || { echo "FAIL: no GLUT call found in shell/glutWindow.cpp"; failed=1; }

for folder in world rules editor; do
  if grep -n -E '#include <(GL|GLES[0-9]*|X11|emscripten)/|#include <(FreeImage|emscripten)\.h>' -- "$folder"/*; then
    echo "FAIL: src/$folder includes a window system's header (above)"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "GLUT is called only by $glutFiles"
exit "$failed"
