#!/bin/sh
# The browser page's idle CPU (tests/web/webIdle.mjs), on two cores as a
# small machine has them, into the web-idle section of docs/benchmarks.md.
#   scripts/web-idle.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
tests/web/ready.sh
out=$(mktemp)
trap 'rm -f "$out"' EXIT
taskset -c 0,1 node tests/web/webIdle.mjs "$PWD/build-web/site" "${1:-10}" | tee "$out"
scripts/docs-section.sh docs/benchmarks.md web-idle "scripts/web-idle.sh ${1:-10}" <"$out"
