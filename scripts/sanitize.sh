#!/bin/sh
# Builds the game, the tools and every test with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (no recovery: the first fault ends the program)
# in build-asan, and runs the tests through CTest. The end-to-end tests run
# the sanitized vale6 and vale6-editor as well.
#
# Every sanitizer writes its reports into one folder; the run fails if a test
# fails or if any report was written, also one from a game process whose exit
# status no test looked at. Leaks that belong to Mesa, X, GLUT or FreeImage
# are suppressed in tests/support/lsan.supp, each with its reason.
#
# Usage: scripts/sanitize.sh [ctest arguments...]
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

scripts/build-folder.sh asan >/dev/null
cmake --build build-asan -j "$jobs"

reports="$root/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"

# Mesa loads its software renderer with dlopen and unloads it while the
# program exits, before the leak check runs; the renderer's allocations would
# then be reported from an unknown module that no suppression can name.
# Preloading it keeps it mapped to the end. A preloaded library comes before
# the sanitizer runtime in the library list, hence verify_asan_link_order=0.
renderer=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
link_order=""
if [ -n "$renderer" ]; then
  LD_PRELOAD="$renderer${LD_PRELOAD:+:$LD_PRELOAD}"
  export LD_PRELOAD
  link_order=":verify_asan_link_order=0"
fi

ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1$link_order:log_path=$reports/asan"
LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

# The soak plays 40,000 events a build here rather than 100,000, the crash
# test kills the editor 40 times rather than 220, and the concurrent saves
# make 50 rounds rather than 200: each event, kill and save is checked the
# same, and the plain build's run covers the long ones. The crash test's
# starts all run the same edits and saves, and only the moment of the kill
# differs, which matters to the file but not to the sanitizers; each start
# costs three times as much here.
VALE6_SOAK_EVENTS=${VALE6_SOAK_EVENTS:-40000}
VALE6_CRASH_KILLS=${VALE6_CRASH_KILLS:-40}
VALE6_SAVES_ROUNDS=${VALE6_SAVES_ROUNDS:-50}
export VALE6_SOAK_EVENTS VALE6_CRASH_KILLS VALE6_SAVES_ROUNDS

# Tests labelled "unsanitized" run nothing of this build (the browser build,
# a copy of the tree, the configured data files): the plain run has them.
status=0
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE unsanitized "$@" || status=$?

found=$(find "$reports" -type f | sort)
if [ -n "$found" ]; then
  for report in $found; do
    echo "==== $report" >&2
    cat "$report" >&2
  done
  echo "sanitize: sanitizer reports were written (above)" >&2
  [ "$status" -eq 0 ] && status=1
fi
[ "$status" -eq 0 ] && echo "sanitize: all tests passed with no sanitizer report"
exit "$status"
