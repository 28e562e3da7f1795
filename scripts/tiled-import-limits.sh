#!/bin/sh
# The Tiled import on its heaviest inputs, measured: for each input that
# vale6-tiled-cases writes (deep nesting, countless layers or elements, the
# largest maps the importer reads, a file above its size limit), the exit
# status, the wall time and the peak resident memory of `vale6-map import`
# (GNU time's "Maximum resident set size"), and the line it printed. Every
# input must end within 3 s and 300 MB. Built in build-limits, with the tests
# builds; MAP_TOOL=path measures another vale6-map instead.
#
# Usage: scripts/tiled-import-limits.sh
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
scripts/build-folder.sh limits >/dev/null
cmake --build build-limits -j 8 --target vale6-map vale6-tiled-cases >/dev/null
tool=${MAP_TOOL:-$(pwd)/build-limits/tools/vale6-map}
work=$(mktemp -d /tmp/vale6-import-limits-XXXXXX)
trap 'rm -rf "$work"' EXIT
build-limits/tests/tools/vale6-tiled-cases "$work" >"$work/cases.txt"

status=0
printf '| input | bytes | exit | seconds | peak MB | says |\n|---|---|---|---|---|---|\n'
while IFS="$(printf '\t')" read -r file name options; do
  # shellcheck disable=SC2086
  (cd "$work" && /usr/bin/time -f '%e %M' -o time.txt timeout 120 "$tool" import "$file" out.map $options \
    >/dev/null 2>err.txt) && result=0 || result=$?
  # GNU time puts "Command exited with non-zero status N" before its figures.
  read -r seconds kilobytes <<END
$(tail -n 1 "$work/time.txt")
END
  megabytes=$((kilobytes / 1024))
  says=$(head -n 1 "$work/err.txt" | cut -c 1-110)
  printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$(stat -c %s "$work/$file")" "$result" "$seconds" \
    "$megabytes" "$says"
  if [ "$megabytes" -gt 300 ] || awk "BEGIN { exit !($seconds > 3) }"; then
    status=1
  fi
  rm -f "$work/out.map" "$work/$file"
done <"$work/cases.txt"
echo "measured on $(git rev-parse --short HEAD), $(nproc) cores"
exit "$status"
