#!/bin/sh
# Installs the Debian packages that building, playing or testing Vale-6 needs,
# and only those that are missing. For the Debian package they are those of
# debian/control's Build-Depends, build-essential among them.
# Usage: scripts/install-deps.sh play|test|bench|long|docs|package|package-test|web
set -eu
kind=${1:-play}
top=$(cd "$(dirname "$0")/.." && pwd)

build="cmake make g++ pkg-config freeglut3-dev libfreeimage-dev libgl-dev libglu1-mesa-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev libzstd-dev libssl-dev libx11-dev"
run="libgl1-mesa-dri"
# The browser tests (tests/web) build the web site and drive Chromium with
# puppeteer-core from npm.
test="xvfb xauth libstb-dev emscripten nodejs chromium libgtest-dev libx11-dev libxtst-dev libxdamage-dev libxfixes-dev clang libclang-rt-dev valgrind xdotool x11-utils strace desktop-file-utils appstream man-db dpkg-dev tiled"
# GNU time measures the import's peak memory (scripts/tiled-import-limits.sh).
bench="libbenchmark-dev xvfb xauth time"
# The long fuzzing runs' coverage reports: llvm-cov and llvm-profdata.
long="llvm"
# The structure picture of docs/architecture.md.
docs="graphviz"
# dpkg-buildpackage and lintian; the rest comes from Build-Depends.
package="build-essential dpkg-dev lintian"
# The end-to-end package run builds and installs in roots of its own: the
# host needs debootstrap, the changelog's reader and git for the old release.
packageTest="debootstrap dpkg-dev git"
buildDepends=0
# The browser build: emscripten, stb_image, node for emscripten's tools and
# python3 for its file packager and the local web server.
web="cmake make emscripten libstb-dev nodejs python3"

case "$kind" in
  play)  wanted="$build $run" ;;
  test)  wanted="$build $run $test" ;;
  bench) wanted="$build $run $bench" ;;
  long)  wanted="$build $run $test $long" ;;
  docs)  wanted="$docs" ;;
  package) wanted="$package"; buildDepends=1 ;;
  web) wanted="$web" ;;
  package-test) wanted="$packageTest" ;;
  *) echo "usage: $0 play|test|bench|long|docs|package|package-test|web" >&2; exit 2 ;;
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
# dpkg-checkbuilddeps (of dpkg-dev) answers for Build-Depends, once dpkg-dev is there.
unmetBuildDepends() {
  [ "$buildDepends" -eq 1 ] && ! (cd "$top" && dpkg-checkbuilddeps >/dev/null 2>&1)
}
if [ -z "$missing" ] && ! unmetBuildDepends; then
  exit 0
fi

[ -z "$missing" ] || echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "These Debian packages are missing and there is no sudo to install them:${missing:- the Build-Depends of debian/control}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if [ -n "$missing" ]; then
  # shellcheck disable=SC2086
  $sudo apt-get install -y -qq --no-install-recommends $missing
fi
if unmetBuildDepends; then
  echo "Installing the Build-Depends of debian/control"
  $sudo apt-get build-dep -y -qq --no-install-recommends "$top"
fi
