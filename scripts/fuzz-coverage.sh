#!/bin/sh
# Line coverage of what each fuzz target exercises: the targets are built
# with clang's source-based coverage in build-cov (no sanitizers), each
# replays its committed seeds and the corpus fuzz-long.sh grew in
# build-fuzz/corpus/<target>, and llvm-cov reports the game's and the tools'
# sources the target reached. For each target it prints the report, the
# functions of those files the target never calls and every line it never
# ran inside the functions it does call; build-cov/report/<target>/index.html
# shows the sources line by line. The figures by file and the functions
# never called, without the line lists, go into their section of
# docs/reliability.md.
#
# Usage: scripts/fuzz-coverage.sh [target...]   (default: every target)
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh long
targets=${*:-$(for f in tests/fuzz/*Fuzz.cpp; do basename "$f" .cpp; done)}
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

# llvm-cov and llvm-profdata of clang's own version read its profiles.
major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
llvmTool()
{
  if command -v "$1-$major" >/dev/null 2>&1; then echo "$1-$major"; else echo "$1"; fi
}
profdata=$(llvmTool llvm-profdata)
cov=$(llvmTool llvm-cov)

flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ scripts/build-folder.sh cov \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate >/dev/null
replays=$(for target in $targets; do echo "${target}Replay"; done)
# shellcheck disable=SC2086
cmake --build build-cov -j "$jobs" --target $replays

root=$(pwd)
mkdir -p build-cov/report
: >build-cov/report/summary.txt
for target in $targets; do
  # The committed seeds, and what a long run grew.
  corpus="tests/fuzz/corpus/$target"
  [ -d "build-fuzz/corpus/$target" ] && corpus="$corpus build-fuzz/corpus/$target"
  binary="build-cov/tests/fuzz/${target}Replay"
  profiles="build-cov/profiles/$target"
  rm -rf "$profiles"
  mkdir -p "$profiles"
  # shellcheck disable=SC2086
  LLVM_PROFILE_FILE="$profiles/%p.profraw" "$binary" $corpus >/dev/null
  "$profdata" merge -sparse -o "$profiles.profdata" "$profiles"/*.profraw

  # The sources of the game and the tools that the target ran at all.
  "$cov" export -format=lcov -instr-profile="$profiles.profdata" "$binary" >"$profiles.lcov"
  sources=$(awk -v src="$root/src/" -v tools="$root/tools/" '
      /^SF:/ { file = substr($0, 4) }
      /^LH:/ && substr($0, 4) + 0 > 0 && (index(file, src) == 1 || index(file, tools) == 1) { print file }' \
    "$profiles.lcov")
  report="build-cov/report/$target.txt"
  {
    # shellcheck disable=SC2086
    echo "== $target: $(ls $corpus | grep -c .) inputs from $corpus, on $(git rev-parse --short HEAD)"
    # shellcheck disable=SC2086
    "$cov" report -instr-profile="$profiles.profdata" "$binary" $sources
    # A line that never ran belongs to the function whose first line is the
    # closest above it: either a function the target never calls, or a line
    # the target's inputs never reach.
    for file in $sources; do
      awk -v file="$file" -v root="$root/" '
          /^SF:/ { inside = substr($0, 4) == file }
          inside && /^FN:/ { split(substr($0, 4), f, ","); count++; start[count] = f[1] + 0; name[count] = f[2] }
          inside && /^FNDA:/ { split(substr($0, 6), f, ","); if (f[1] + 0 > 0) called[f[2]] = 1 }
          inside && /^DA:/ { split(substr($0, 4), f, ","); counted[f[1] + 0] = 1; if (f[2] + 0 == 0) missed[f[1] + 0] = 1 }
          END {
            short = file; sub(root, "", short)
            for (k = 1; k <= count; k++) if (!(name[k] in called)) {
              n = name[k]; sub(/^.*:/, "", n); print short ": never called: " n
            }
            line = 0; lines = 0; ran = 0
            while ((getline text < file) > 0) {
              line++
              if (!(line in counted)) continue
              owner = ""; best = 0
              for (k = 1; k <= count; k++) if (start[k] <= line && start[k] > best) { best = start[k]; owner = name[k] }
              if (!(owner in called)) continue
              lines++
              if (line in missed) print short ":" line ": not reached: " text
              else ran++
            }
            print short ": " ran " of the " lines " lines of the functions it calls ran"
          }' "$profiles.lcov"
    done | c++filt
  } >"$report"
  cat "$report"
  # For the docs, each file's figures, without the lines it lists.
  grep -v -E ': not reached: ' "$report" >>build-cov/report/summary.txt
  # shellcheck disable=SC2086
  "$cov" show -format=html -output-dir="build-cov/report/$target" -instr-profile="$profiles.profdata" \
    "$binary" $sources
done
# shellcheck disable=SC2086
scripts/docs-section.sh docs/reliability.md fuzz-coverage "scripts/fuzz-coverage.sh $(echo $targets)" \
  <build-cov/report/summary.txt
