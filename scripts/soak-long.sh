#!/bin/sh
# The soak test (tests/soak) for a long run, outside ./test: the game build
# and the editor build side by side, each for 1,000,000 seeded random events
# (./test runs 100,000), each under its own virtual X server. Prints each
# build's figures and how long it took, and, when both passed, writes them
# into their section of docs/reliability.md; the logs stay in
# build/soak-long.
#
# Usage: scripts/soak-long.sh [events per build, default 1000000]
set -eu
cd "$(dirname "$0")/.."
events=${1:-1000000}
case "$events" in
  ''|*[!0-9]*|0) echo "usage: $0 [events per build]" >&2; exit 2 ;;
esac
scripts/install-deps.sh long
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
scripts/build-folder.sh test >/dev/null
cmake --build build -j "$jobs" --target soakTests

mkdir -p build/soak-long
commit=$(git rev-parse --short HEAD)
git diff --quiet HEAD -- src tests CMakeLists.txt || commit="$commit with changes not committed"
echo "soak-long: $events events per build, measured on $commit"
pids=""
for build in Game Editor; do
  (
    start=$(date +%s)
    result=0
    GTEST_FILTER="Soak.${build}Build*" VALE6_SOAK_EVENTS="$events" \
      tests/support/with-xvfb.sh build/tests/soak/soakTests >"build/soak-long/$build.log" 2>&1 || result=$?
    echo "$result $(($(date +%s) - start))" >"build/soak-long/$build.status"
  ) &
  pids="$pids $!"
done
# shellcheck disable=SC2086
wait $pids

status=0
summary=build/soak-long/summary.txt
: >"$summary"
for build in Game Editor; do
  log="build/soak-long/$build.log"
  read -r result seconds <"build/soak-long/$build.status"
  sed -n '/^Soak of the/,/outcomes:/p' "$log" >>"$summary"
  if [ "$result" -eq 0 ]; then
    echo "  passed in $seconds s" >>"$summary"
  else
    echo "  FAILED (exit $result) after $seconds s; log $log" >>"$summary"
    tail -n 40 "$log" >&2
    status=1
  fi
done
cat "$summary"
# A run that passed is the soak's figure in docs/reliability.md.
[ "$status" -eq 0 ] && scripts/docs-section.sh docs/reliability.md soak-long "scripts/soak-long.sh $events" <"$summary"
exit "$status"
