#!/bin/sh
# Coverage-guided fuzzing with libFuzzer (clang), with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz. Every target in tests/fuzz
# (files *Fuzz.cpp) runs for a bounded time, all of them at once, starting
# from its committed seed corpus; new inputs that reach new code are kept in
# build-fuzz/corpus, and any crash, leak or sanitizer report is saved in
# build-fuzz/artifacts and fails the run. Add a crash input to
# tests/fuzz/corpus/<target> once it is mended: the ordinary tests replay
# that folder.
#
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [seconds per target]" >&2; exit 2 ;;
esac
. scripts/fuzz-setup.sh
fuzzBuild

# The targets run side by side, each for the whole time.
pids=""
for target in $targets; do
  fuzzPrepare "$target"
  echo "fuzz: $target for $seconds s"
  # shellcheck disable=SC2086
  build-fuzz/tests/fuzz/"$target" $options -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"build-fuzz/$target.log" 2>&1 &
  pids="$pids $!"
done

status=0
summary=""
# shellcheck disable=SC2086
set -- $pids
for target in $targets; do
  result=0
  wait "$1" || result=$?
  shift
  corpus="build-fuzz/corpus/$target"
  artifacts="build-fuzz/artifacts/$target"
  log="build-fuzz/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  found=$(ls "$artifacts" 2>/dev/null | wc -l)
  line="$target: ${runs:-?} executions in $seconds s (${rate:-?}/s), corpus $(ls "$corpus" | wc -l) inputs"
  if [ "$result" -ne 0 ] || [ "$found" -ne 0 ]; then
    line="$line, FAILED (exit $result, $found artifacts in $artifacts; log $log)"
    tail -n 40 "$log" >&2
    status=1
  fi
  summary="$summary$line
"
done
printf '%s' "$summary"
exit "$status"
