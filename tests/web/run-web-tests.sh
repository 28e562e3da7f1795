#!/bin/sh
# CTest's browser test: readies the web site and puppeteer-core (ready.sh),
# takes the native game's frames under a private Xvfb and runs webTest.mjs
# in headless Chromium against them, with worldStorageTest.mjs and pageTest.mjs
# beside it.
#   run-web-tests.sh SOURCE_DIR SCREENSHOT_TOOL
set -eu
source=$1
screenshot=$2
# The web build and the browser are no programs of ours: they run without
# what the sanitizer run preloads into ours (scripts/sanitize.sh).
env -u LD_PRELOAD "$source/tests/web/ready.sh"
cd "$source/tests/web"
work=$(mktemp -d /tmp/vale6-web-native.XXXXXX)
"$source/tests/support/with-xvfb.sh" "$screenshot" "$work" >/dev/null
status=0
env -u LD_PRELOAD VALE6_SITE="$source/build-web/site" VALE6_NATIVE="$work" node --test webTest.mjs worldStorageTest.mjs pageTest.mjs screenTest.mjs || status=$?
if [ "$status" -eq 0 ]; then
  rm -rf "$work"
else
  echo "kept the native frames in $work"
fi
exit "$status"
