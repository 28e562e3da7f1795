#!/bin/sh
# Long fuzzing, outside ./test: every fuzz target (tests/fuzz/*Fuzz.cpp), all
# at the same time, each with several worker processes (libFuzzer -fork),
# until its coverage stops growing: a target stops once neither cov nor ft
# of libFuzzer's status lines has grown for the plateau time, or at the
# upper bound. The grown corpora stay in build-fuzz/corpus/<target>. A crash,
# leak or sanitizer report does not end the run: each is saved in
# build-fuzz/artifacts/<target>, the target goes on to its plateau, and the
# run fails at the end, naming each input with its report. Then
# scripts/fuzz-coverage.sh replays the corpora in a coverage build and writes
# the line-coverage reports. The figures of the run go into their section of
# docs/reliability.md.
#
# Usage: scripts/fuzz-long.sh [-p plateau minutes, default 10]
#          [-m most minutes, default 50] [-w workers per target, default 4]
#          [target...]   (default: every target)
set -eu
cd "$(dirname "$0")/.."
plateau=10
most=50
workers=4
while getopts p:m:w: flag; do
  case "$flag" in
    p) plateau=$OPTARG ;;
    m) most=$OPTARG ;;
    w) workers=$OPTARG ;;
    *) echo "usage: $0 [-p plateau minutes] [-m most minutes] [-w workers] [target...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
for number in "$plateau" "$most" "$workers"; do
  case "$number" in
    ''|*[!0-9]*|0) echo "$0: -p, -m and -w take whole numbers above 0" >&2; exit 2 ;;
  esac
done

. scripts/fuzz-setup.sh
commit=$(git rev-parse --short HEAD)
git diff --quiet HEAD -- src tests tools CMakeLists.txt || commit="$commit with changes not committed"
if [ $# -gt 0 ]; then
  for target in "$@"; do
    [ -f "tests/fuzz/$target.cpp" ] || { echo "$0: no fuzz target $target" >&2; exit 2; }
  done
  targets="$*"
fi
fuzzBuild

# Reads a target's log: the figures of its last status line and the time of
# its last growth in cov or ft. Fork mode's status lines look like
# "#123456: cov: 812 ft: 3140 corp: 260 exec/s 2100 oom/timeout/crash: 0/0/0 time: 95s job: 12 dft_time: 0".
progress()
{
  awk '/^#[0-9]+: cov: / {
         runs = substr($1, 2) + 0; cov = $3 + 0; ft = $5 + 0; corp = $7 + 0; time = $13 + 0
         if (cov > bestCov || ft > bestFt) grew = time
         if (cov > bestCov) bestCov = cov
         if (ft > bestFt) bestFt = ft
       }
       END { printf "%d %d %d %d %d %d\n", runs, cov, ft, corp, time, grew }' "$1"
}

# Stops the fuzzer (the process group it leads) once its coverage has not
# grown for the plateau time; the upper bound is its own -max_total_time.
watch()
{
  while kill -0 "$2" 2>/dev/null; do
    sleep 15
    set -- "$1" "$2" $(progress "$1")
    if [ "$7" -gt 0 ] && [ $(($7 - $8)) -ge $((plateau * 60)) ]; then
      echo "plateau" >"${1%.log}.stop"
      kill -TERM "-$2" 2>/dev/null || true
      break
    fi
    set -- "$1" "$2"
  done
}

mkdir -p build-fuzz/long
pids=""
for target in $targets; do
  fuzzPrepare "$target"
  log="build-fuzz/long/$target.log"
  rm -f "${log%.log}.stop" "${log%.log}.status"
  echo "fuzz-long: $target with $workers workers, until $plateau min without new coverage, at most $most min"
  # setsid: the fuzzer leads its own process group, so that stopping it
  # stops its workers too.
  (
    result=0
    # shellcheck disable=SC2086
    setsid build-fuzz/tests/fuzz/"$target" $options -fork="$workers" -ignore_crashes=1 -max_total_time=$((most * 60)) \
      -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 &
    fuzzer=$!
    watch "$log" "$fuzzer" &
    wait "$fuzzer" || result=$?
    echo "$result" >"${log%.log}.status"
    wait
  ) &
  pids="$pids $!"
done
# shellcheck disable=SC2086
wait $pids

status=0
summary=""
for target in $targets; do
  log="build-fuzz/long/$target.log"
  artifacts="build-fuzz/artifacts/$target"
  set -- $(progress "$log")
  result=$(cat "${log%.log}.status")
  if [ -f "${log%.log}.stop" ]; then
    ended="stopped at the plateau"
    result=0
  else
    ended="stopped at the upper bound"
  fi
  rate=0
  [ "$5" -gt 0 ] && rate=$(($1 / $5))
  found=$(ls "$artifacts" 2>/dev/null | wc -l)
  line="$target: $1 executions in $5 s ($rate/s, $workers workers), cov $2 ft $3, $4 inputs in libFuzzer's set ($(ls "build-fuzz/corpus/$target" | wc -l) files in build-fuzz/corpus/$target), last growth at $6 s, $ended"
  if [ "$result" -ne 0 ] || [ "$found" -ne 0 ]; then
    line="$line, FAILED (exit $result, $found artifacts in $artifacts; log $log)"
    # Each input again, for its report and where in our code it came from.
    for artifact in "$artifacts"/*; do
      # shellcheck disable=SC2086
      report=$(build-fuzz/tests/fuzz/"$target" $options "$artifact" 2>&1 || true)
      what=$(printf '%s\n' "$report" | grep -m 1 -E 'runtime error|ERROR: |SUMMARY: ' || true)
      where=$(printf '%s\n' "$report" | grep -o -m 1 -E "$(pwd)/(src|tools)/[^ ]*:[0-9]+" | head -n 1 || true)
      echo "$artifact: $what${where:+, from ${where#"$(pwd)/"}}" >&2
    done
    status=1
  fi
  summary="$summary$line
"
done
printf '%s' "$summary" | tee build-fuzz/long/summary.txt
echo "fuzz-long: measured on $commit" | tee -a build-fuzz/long/summary.txt
# shellcheck disable=SC2086
printf '%s' "$summary" |
  scripts/docs-section.sh docs/reliability.md fuzz-long "scripts/fuzz-long.sh -p $plateau -m $most -w $workers $(echo $targets)"
# shellcheck disable=SC2086
scripts/fuzz-coverage.sh $targets
exit "$status"
