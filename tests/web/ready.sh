#!/bin/sh
# Readies what the browser tests, benchmark and screenshot need: the web
# site (./web build) and the locked puppeteer-core (npm ci, only when the
# lock changed since the last install). Run from anywhere.
set -eu
cd "$(dirname "$0")/../.."
JOBS=${JOBS:-2} ./web build >/dev/null
cd tests/web
if ! cmp -s package-lock.json node_modules/.vale6-lock 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.vale6-lock
fi
