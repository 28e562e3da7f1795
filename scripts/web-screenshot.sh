#!/bin/sh
# docs/web.png: the game page's first frame, taken in headless Chromium.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
tests/web/ready.sh
node tests/web/webShot.mjs "$PWD/build-web/site" "$PWD/docs/web.png"
