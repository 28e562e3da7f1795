#!/bin/sh
# Installs the Debian packages that building, playing or testing Vale-6 needs,
# and only those that are missing.
# Usage: scripts/install-deps.sh play|test|bench|long|package|package-test|web
set -eu
kind=${1:-play}

build="cmake make g++ pkg-config freeglut3-dev libfreeimage-dev libgl1-mesa-dev libglu1-mesa-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev libzstd-dev libssl-dev"
run="libgl1-mesa-dri"
# The browser tests (tests/web) build the web site and drive Chromium with
# puppeteer-core from npm.
test="xvfb xauth libstb-dev emscripten nodejs chromium libgtest-dev libx11-dev libxtst-dev libxdamage-dev libxfixes-dev clang libclang-rt-dev valgrind xdotool x11-utils strace desktop-file-utils appstream man-db dpkg-dev tiled"
bench="libbenchmark-dev xvfb xauth"
# The long fuzzing runs' coverage reports: llvm-cov and llvm-profdata.
long="llvm"
package="debhelper dpkg-dev lintian"
# The browser build: emscripten, stb_image, node for emscripten's tools and
# python3 for its file packager and the local web server.
web="cmake make emscripten libstb-dev nodejs python3"

case "$kind" in
  play)  wanted="$build $run" ;;
  test)  wanted="$build $run $test" ;;
  bench) wanted="$build $run $bench" ;;
  long)  wanted="$build $run $test $long" ;;
  package) wanted="$build $package" ;;
  web) wanted="$web" ;;
  package-test) wanted="$build $package debootstrap" ;;
  *) echo "usage: $0 play|test|bench|long|package|package-test|web" >&2; exit 2 ;;
esac

missing=""
for package in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
  esac
done
# npm comes with some builds of nodejs (NodeSource's): Debian's own npm
# package is wanted only where no npm is there at all.
case "$kind" in
  test|long) command -v npm >/dev/null 2>&1 || missing="$missing npm" ;;
esac
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "These Debian packages are missing and there is no sudo to install them:$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
