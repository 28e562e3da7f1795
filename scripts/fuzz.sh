#!/bin/sh
# Coverage-guided fuzzing with libFuzzer (clang), with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz. Every target in tests/fuzz
# (files *Fuzz.cpp) runs for a bounded time, starting from its committed seed
# corpus; new inputs that reach new code are kept in build-fuzz/corpus, and
# any crash, leak or sanitizer report is saved in build-fuzz/artifacts and
# fails the run. Add a crash input to tests/fuzz/corpus/<target> once it is
# mended: the ordinary tests replay that folder.
#
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [seconds per target]" >&2; exit 2 ;;
esac
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

targets=$(for f in tests/fuzz/*Fuzz.cpp; do basename "$f" .cpp; done)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVALE6_FUZZ=ON -DVALE6_TOOLS=ON -DVALE6_TESTS=ON >/dev/null
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$jobs" --target vale6-fuzz-seeds $targets

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

status=0
summary=""
for target in $targets; do
  corpus="build-fuzz/corpus/$target"
  artifacts="build-fuzz/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  cp tests/fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  options=""
  case "$target" in
    mapFileFuzz)
      # Whole maps and longer files need room: the seeds of full size and
      # beyond are made here, not committed.
      build-fuzz/tests/fuzz/vale6-fuzz-seeds large "$corpus"
      options="-max_len=1000512" ;;
    tiledImportFuzz)
      # The seeds are whole 1000 x 1000 maps with compressed layers, a few
      # tens of kilobytes each.
      options="-max_len=262144" ;;
  esac
  log="build-fuzz/$target.log"
  echo "fuzz: $target for $seconds s"
  result=0
  # shellcheck disable=SC2086
  build-fuzz/tests/fuzz/"$target" $options -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || result=$?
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
