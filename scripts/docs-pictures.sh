#!/bin/sh
# Draws the pictures of docs/ that are made from text: docs/structure.svg
# from docs/structure.dot (graphviz). The screenshots are scripts/screenshots.sh's.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh docs
dot -Tsvg docs/structure.dot -o docs/structure.svg
echo "docs/structure.svg"
