#!/bin/sh
# How long ./test takes, as CI runs it: .ci/run on a clean clone of this
# commit, once on two cores (taskset -c 0,1, the small machine it has to fit
# in well under CI's limit) and once on every core, with the time of each stage.
# Writes the figures into their section of docs/reliability.md when every
# run passed; the logs stay in build/test-time. Measure on a quiet machine:
# whatever else runs takes its time from the figures.
#
# Usage: scripts/test-time.sh [CPU-LIST ...]   (default: 0,1 and all cores)
set -eu
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- 0,1 all
root=$(pwd)
logs="$root/build/test-time"
mkdir -p "$logs"
git diff --quiet HEAD || echo "test-time: changes not committed are not measured" >&2

# The seconds from the start at the first line of the log matching $2.
at() { sed -n "s/^\([0-9]*\) .*$2.*/\1/p" "$1" | head -n 1; }

summary="$logs/summary"
: >"$summary"
status=0
for cpus in "$@"; do
  clone=$(mktemp -d /tmp/vale6-test-time.XXXXXX)
  git clone -q --no-local "$root" "$clone/tree"
  git -C "$clone/tree" checkout -q "$(git rev-parse HEAD)"
  log="$logs/$cpus.log"
  pin=""
  [ "$cpus" = all ] || pin="taskset -c $cpus"
  echo "test-time: .ci/run on cores $cpus"
  start=$(date +%s)
  result=0
  # Each line stamped with the seconds since the start.
  { CI=true $pin sh "$clone/tree/.ci/run" 2>&1 || echo "exit status $?"; } |
    while IFS= read -r line; do echo "$(($(date +%s) - start)) $line"; done >"$log"
  total=$(($(date +%s) - start))
  grep -q "^[0-9]* exit status" "$log" && result=1
  plain=$(at "$log" "Test project")
  sanitizer=$(at "$log" "== the tests again")
  sanitizerTests=$(sed -n 's/^\([0-9]*\) Test project.*/\1/p' "$log" | sed -n 2p)
  fuzzing=$(at "$log" "== fuzzing")
  fuzzers=$(at "$log" "fuzz: .* for [0-9]* s")
  cores=$(${pin:-env} nproc)
  if [ "$result" -eq 0 ]; then
    {
      echo "cores $cpus ($cores): $total s in all"
      echo "  build $plain s, tests $((sanitizer - plain)) s, sanitizer build $((sanitizerTests - sanitizer)) s," \
        "sanitizer tests $((fuzzing - sanitizerTests)) s, fuzz build $((fuzzers - fuzzing)) s," \
        "fuzzing with the memory check $((total - fuzzers)) s"
    } | tee -a "$summary"
    rm -rf "$clone"
  else
    echo "test-time: .ci/run failed on cores $cpus after $total s; log $log, clone $clone kept" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && scripts/docs-section.sh docs/reliability.md test-time "scripts/test-time.sh $*" <"$summary"
exit "$status"
