#!/bin/sh
# Rewrites one section of a file in docs/ with the figures a measuring
# command printed, so that a figure is only ever written by the command that
# measures it. The section stands between the lines
#   <!-- NAME: begin -->   and   <!-- NAME: end -->
# (added at the end of the file when it has none); what was there is
# replaced by a line naming the command, the commit and the day, and the
# text read from standard input as a block.
#
# Usage: scripts/docs-section.sh FILE NAME COMMAND < figures
#   e.g. ... | scripts/docs-section.sh docs/reliability.md soak-long "scripts/soak-long.sh 1000000"
set -eu
[ $# -eq 3 ] || { echo "usage: $0 FILE NAME COMMAND < figures" >&2; exit 2; }
file=$1 name=$2 command=$3
cd "$(dirname "$0")/.."
commit=$(git rev-parse --short HEAD)
git diff --quiet HEAD -- src tests tools benchmarks CMakeLists.txt || commit="$commit, with changes not committed"
body=$(mktemp)
trap 'rm -f "$body" "$body.new"' EXIT
{
  echo "Written by \`$command\` on commit $commit, $(date -u +%Y-%m-%d), on $(nproc) cores:"
  echo
  echo '```text'
  cat
  echo '```'
} >"$body"
[ -f "$file" ] || : >"$file"
grep -q "^<!-- $name: begin -->\$" "$file" || printf '\n<!-- %s: begin -->\n<!-- %s: end -->\n' "$name" "$name" >>"$file"
awk -v begin="<!-- $name: begin -->" -v end="<!-- $name: end -->" -v body="$body" '
  $0 == begin { print; while ((getline line < body) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }' "$file" >"$body.new"
mv "$body.new" "$file"
echo "$file: section $name rewritten"
