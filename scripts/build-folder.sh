#!/bin/sh
# Configures the build folder of a command to that command's own settings and
# prints the folder's name. Every VALE6_ option the command does not set
# takes its default from CMakeLists.txt, whatever the folder held before, so
# that no setting of another command or of an earlier configuration by hand
# lingers in it: a folder's test programs are always built from the code
# under test, and a folder built without tests has none to run.
#
#   scripts/build-folder.sh COMMAND [cmake arguments...]
#
#   COMMAND   folder          settings
#   test      build           Release, tests and tools (./test, screenshots, soak)
#   play      build-play      Release, the game and the editor
#   bench     build-bench     Release, tools and benchmarks
#   limits    build-limits    Release, tests and tools (the import's limits)
#   asan      build-asan      Debug, the sanitizers, tests and tools
#   memcheck  build-memcheck  RelWithDebInfo, tests ($VALE6_MEMCHECK_BUILD names another)
#   fuzz      build-fuzz      RelWithDebInfo, libFuzzer (clang), tests and tools
#   cov       build-cov       Debug, tests and tools (clang, with coverage flags given after COMMAND)
set -eu
cd "$(dirname "$0")/.."
command=${1:?usage: scripts/build-folder.sh test|play|bench|limits|asan|memcheck|fuzz|cov [cmake arguments...]}
shift
case "$command" in
  test)     folder=build;          settings="CMAKE_BUILD_TYPE=Release VALE6_TESTS=ON VALE6_TOOLS=ON" ;;
  play)     folder=build-play;     settings="CMAKE_BUILD_TYPE=Release VALE6_TESTS=OFF VALE6_TOOLS=OFF" ;;
  bench)    folder=build-bench;    settings="CMAKE_BUILD_TYPE=Release VALE6_TESTS=OFF VALE6_TOOLS=ON VALE6_BENCH=ON" ;;
  limits)   folder=build-limits;   settings="CMAKE_BUILD_TYPE=Release VALE6_TESTS=ON VALE6_TOOLS=ON" ;;
  asan)     folder=build-asan;     settings="CMAKE_BUILD_TYPE=Debug VALE6_SANITIZE=ON VALE6_TESTS=ON VALE6_TOOLS=ON" ;;
  memcheck) folder=${VALE6_MEMCHECK_BUILD:-build-memcheck}
            settings="CMAKE_BUILD_TYPE=RelWithDebInfo VALE6_TESTS=ON VALE6_TOOLS=OFF" ;;
  fuzz)     folder=build-fuzz;     settings="CMAKE_BUILD_TYPE=RelWithDebInfo VALE6_FUZZ=ON VALE6_TESTS=ON VALE6_TOOLS=ON" ;;
  cov)      folder=build-cov;      settings="CMAKE_BUILD_TYPE=Debug VALE6_TESTS=ON VALE6_TOOLS=ON" ;;
  *) echo "build-folder.sh: no command $command" >&2; exit 2 ;;
esac

# The options and their defaults, as CMakeLists.txt declares them.
defaults=$(sed -n 's/^option(\(VALE6_[A-Z0-9_]*\) ".*" \(ON\|OFF\))$/\1=\2/p' CMakeLists.txt)
[ -n "$defaults" ] || { echo "build-folder.sh: no options found in CMakeLists.txt" >&2; exit 1; }
arguments=""
for pair in $defaults; do
  name=${pair%%=*}
  given=$(printf '%s\n' $settings | sed -n "s/^$name=//p")
  arguments="$arguments -D$name=${given:-${pair#*=}}"
done
for pair in $settings; do
  case "$pair" in VALE6_*) ;; *) arguments="$arguments -D$pair" ;; esac
done
# shellcheck disable=SC2086
cmake -S . -B "$folder" $arguments "$@" >/dev/null
echo "$folder"
