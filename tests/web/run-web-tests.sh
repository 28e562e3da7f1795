#!/bin/sh
# CTest's browser test: builds the web site (./web build), readies the locked
# puppeteer-core (npm ci, only when the lock changed), takes the native
# game's frames under a private Xvfb and runs webTest.mjs in headless
# Chromium against them.
#   run-web-tests.sh SOURCE_DIR SCREENSHOT_TOOL
set -eu
source=$1
screenshot=$2
cd "$source"
JOBS=${JOBS:-2} ./web build >/dev/null
cd tests/web
if ! cmp -s package-lock.json node_modules/.vale6-lock 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.vale6-lock
fi
work=$(mktemp -d /tmp/vale6-web-native.XXXXXX)
"$source/tests/support/with-xvfb.sh" "$screenshot" "$work" >/dev/null
status=0
VALE6_SITE="$source/build-web/site" VALE6_NATIVE="$work" node --test webTest.mjs || status=$?
if [ "$status" -eq 0 ]; then
  rm -rf "$work"
else
  echo "kept the native frames in $work"
fi
exit "$status"
