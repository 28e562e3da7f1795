#!/bin/sh
# The browser build's figures (time to the first frame, frames per second
# with software WebGL on two cores, the site's size) into docs/web.md.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
tests/web/ready.sh
taskset -c 0,1 node tests/web/webBench.mjs "$PWD/build-web/site" "$PWD/docs/web.md"
