#!/bin/sh
# Writes the source tree of this checkout to standard output as a tar stream:
# everything but the build folders, git's own files, the npm modules the
# browser tests install and a save's leftovers. This is what the Debian
# source package holds, and what the package's end-to-end run builds from.
set -eu
cd "$(dirname "$0")/.."
exec tar --exclude='./build*' --exclude=./.git --exclude=./tests/web/node_modules \
    --exclude='./mymap.map.*' -cf - .
