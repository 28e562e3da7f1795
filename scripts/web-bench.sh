#!/bin/sh
# The browser build's figures (time to the first frame, online and offline,
# frames per second with software WebGL on two cores, the site's size) into
# the web-bench section of docs/web.md.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
tests/web/ready.sh
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
taskset -c 0,1 node tests/web/webBench.mjs "$PWD/build-web/site" >"$figures"
scripts/docs-section.sh docs/web.md web-bench scripts/web-bench.sh <"$figures"
