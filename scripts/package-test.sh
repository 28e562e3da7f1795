#!/bin/sh
# The Debian package end to end on fresh Debian 12 roots (debootstrap,
# minbase), the way a new machine and a new player meet it:
#
#   the build root   nothing but a minimal bookworm: ./package, run there on
#                    a copy of this folder, installs what it needs, builds the
#                    source and binary packages with their tests and checks
#                    them with lintian; the previous release is built there
#                    from its commit too. Then an ordinary user installs the
#                    game with `cmake --install --prefix ~/.local`, edits,
#                    saves, deletes mymap.map and gets the shipped world back
#                    (scripts/package-test/local-install.sh).
#   the install root a minimal bookworm with Xvfb, xdotool, xwd and xprop but
#                    no build tools: apt-get installs the previous release, a
#                    player saves a world of their own, and this release is
#                    installed over it (upgrade.sh); a new player plays, edits
#                    and saves, and the window names itself (player.sh); a
#                    player whose home is read-only plays (read-only.sh). No
#                    installed file may change; remove, a second install and
#                    purge each leave nothing of the package behind.
#
#   scripts/package-test.sh          (as root: debootstrap, chroot, mounts)
#
# The mirror is the one of this machine's own apt sources that serves
# bookworm (VALE6_DEBIAN_MIRROR overrides it). The base roots, the downloaded
# packages and the previous release's package are kept in
# $VALE6_PACKAGE_TEST_CACHE (default /var/tmp/vale6-package-test), so that a
# second run is quicker; delete it to start afresh. A failed run keeps its
# roots and prints where they are.
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "package-test: run as root: it makes root folders with debootstrap and enters them with chroot" >&2
  exit 1
fi
started=$(date +%s)
scripts/install-deps.sh package-test
version=$(scripts/check-version.sh)
arch=$(dpkg --print-architecture)
# The release before this one, built from its own commit for the upgrade.
previousCommit=bc9b633
previousVersion=1.0.0

cache=${VALE6_PACKAGE_TEST_CACHE:-/var/tmp/vale6-package-test}
mkdir -p "$cache/apt-archives/partial"

# The first URI of the apt sources, one-line or deb822, that serve bookworm.
debianMirror() {
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    awk '$1 == "deb" {
      i = 2
      if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      if ($(i + 1) == "bookworm") print $i
    }' "$list"
  done
  for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] || continue
    awk '
      function flush() {
        if (types ~ / deb( |$)/ && suites ~ / bookworm( |$)/ && enabled !~ /no/ && uris != "") {
          split(uris, first, " "); print first[1]
        }
        types = suites = uris = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      { field = tolower($1); $1 = "" }
      field == "types:" { types = $0 }
      field == "suites:" { suites = $0 }
      field == "uris:" { uris = $0 }
      field == "enabled:" { enabled = tolower($0) }
      END { flush() }' "$sources"
  done
}
mirror=${VALE6_DEBIAN_MIRROR:-$(debianMirror | head -n 1)}
if [ -z "$mirror" ]; then
  echo "package-test: no apt source of this machine serves bookworm (/etc/apt/sources.list, /etc/apt/sources.list.d); set VALE6_DEBIAN_MIRROR" >&2
  exit 1
fi
echo "== the Debian mirror of this machine's apt sources: $mirror"

# baseRoot NAME PACKAGES: the cached tarball of a minimal bookworm root with
# PACKAGES (comma-separated) besides, made once for that list.
baseRoot() {
  tarball="$cache/$1.tar.gz"
  if [ ! -f "$tarball" ] || [ "$(cat "$cache/$1.include" 2>/dev/null)" != "$2" ]; then
    echo "== debootstrap bookworm ($1) into the cache"
    rm -rf --one-file-system "$cache/$1-root"
    debootstrap --variant=minbase ${2:+--include=$2} bookworm "$cache/$1-root" "$mirror"
    tar -C "$cache/$1-root" -czf "$tarball.part" .
    mv "$tarball.part" "$tarball"
    echo "$2" > "$cache/$1.include"
    rm -rf --one-file-system "$cache/$1-root"
  fi
}
baseRoot build-base ""
baseRoot install-base "xvfb,xauth,x11-apps,x11-utils,xdotool"

roots=""
passed=0
mounts="var/cache/apt/archives tmp dev/pts dev proc"
# The processes started in root $1, found by their root folder.
rootProcesses() {
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$1" ] && echo "${proc#/proc/}"
  done
  true
}
leaveRoot() {
  left=$(rootProcesses "$1")
  [ -z "$left" ] || kill $left 2>/dev/null || true
  end=$(( $(date +%s) + 10 ))
  while [ -n "$(rootProcesses "$1")" ] && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
  for mount in $mounts; do
    mountpoint -q "$1/$mount" && umount "$1/$mount" || true
  done
  for mount in $mounts; do
    mountpoint -q "$1/$mount" && return 1
  done
  true
}
cleanup() {
  status=$?
  for root in $roots; do
    if leaveRoot "$root" && [ "$passed" -eq 1 ]; then
      rm -rf --one-file-system "$root"
    else
      echo "package-test: the root is kept in $root" >&2
    fi
  done
  [ "$status" -eq 0 ] || echo "package-test: failed after $(( $(date +%s) - started )) s" >&2
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# newRoot BASE: a fresh root from the cached BASE, in $root, entered with
# in_root.
newRoot() {
  root=$(mktemp -d "/var/tmp/vale6-$1.XXXXXX")
  roots="$roots $root"
  tar -C "$root" -xzf "$cache/$1.tar.gz"
  mount -t proc proc "$root/proc"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  # Packages once downloaded are not downloaded again by later runs.
  mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}
in_root() {
  where=$1; shift
  chroot "$where" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
# logged ROOT LOG COMMAND...: runs the command in the root with its output
# in the root's /root/LOG, shown when it fails.
logged() {
  where=$1 log=$2; shift 2
  in_root "$where" "$@" >"$where/root/$log" 2>&1 || {
    tail -n 60 "$where/root/$log"
    echo "package-test: FAIL: $* (the whole output is in $where/root/$log)" >&2
    exit 1
  }
}
noBuildTools() {
  for tool in cmake c++ g++ gcc make; do
    if in_root "$1" sh -c "command -v $tool" >/dev/null; then
      echo "package-test: FAIL: the $2 root has $tool before anything was installed" >&2
      exit 1
    fi
  done
}
# The players' scripts say what failed and the run goes on to the next one,
# failing at its end.
failures=""
asUser() {
  user=$1; shift
  in_root "$target" runuser -l "$user" -c "cd /tmp && sh /tmp/package-test/$*" || failures="$failures
  $user: $*"
}
# copyTree FROM ROOT FOLDER: the source tree FROM as ./package copies it.
copyTree() {
  mkdir -p "$2$3"
  "$1/scripts/source-tree.sh" | tar -C "$2$3" -xf -
}
copyPlayerScripts() {
  mkdir -p "$1/tmp/package-test"
  cp scripts/package-test/*.sh scripts/package-test/*.pl "$1/tmp/package-test/"
  chmod -R a+rX "$1/tmp/package-test"
}

echo "== ./package in a fresh root"
newRoot build-base
build=$root
noBuildTools "$build" build
copyTree . "$build" /usr/src/vale6
logged "$build" package.log sh -c "cd /usr/src/vale6 && ./package"
grep -q '^package: ' "$build/root/package.log" || { echo "package-test: FAIL: ./package said nothing of its package" >&2; exit 1; }
built="$build/usr/src/vale6/build-package"
deb="vale6_${version}_$arch.deb"
for file in "$deb" "vale6-dbgsym_${version}_$arch.deb" "vale6_$version.dsc" "vale6_$version.tar.xz"; do
  [ -f "$built/$file" ] || { echo "package-test: FAIL: ./package made no $file" >&2; exit 1; }
done
grep -q '^100% tests passed' "$build/root/package.log" || { echo "package-test: FAIL: the package build ran no tests" >&2; exit 1; }
echo "package-test: ok: ./package in a fresh bookworm installed what it needs, built $deb with its debug symbols and the source package, passed $(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\)/\1/p' "$build/root/package.log") tests and lintian --pedantic"

previous="$cache/previous-$previousCommit/vale6_${previousVersion}_$arch.deb"
if [ ! -f "$previous" ]; then
  echo "== the previous release, $previousVersion, from commit $previousCommit"
  mkdir -p "$build/usr/src/vale6-$previousVersion"
  git archive "$previousCommit" | tar -C "$build/usr/src/vale6-$previousVersion" -xf -
  logged "$build" previous.log sh -c "cd /usr/src/vale6-$previousVersion && ./package"
  mkdir -p "$(dirname "$previous")"
  cp "$build/usr/src/vale6-$previousVersion/build-package/$(basename "$previous")" "$previous.part"
  mv "$previous.part" "$previous"
fi

echo "== cmake --install --prefix ~/.local by an ordinary user"
logged "$build" x.log sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth x11-apps x11-utils xdotool"
in_root "$build" useradd --create-home --shell /bin/sh builder
copyTree . "$build" /home/builder/vale6
in_root "$build" chown -R builder: /home/builder/vale6
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
logged "$build" local-build.log runuser -l builder -c "cd vale6 &&
  cmake -S . -B build -DVALE6_TESTS=OFF -DVALE6_TOOLS=ON && cmake --build build -j$jobs &&
  cmake --install build --prefix ~/.local"
copyPlayerScripts "$build"
in_root "$build" runuser -l builder -c "cd /tmp && sh /tmp/package-test/local-install.sh"

echo "== a fresh root without build tools: the previous release, then apt-get install ./$deb over it"
newRoot install-base
target=$root
noBuildTools "$target" install
cp "$previous" "$built/$deb" "$target/tmp/"
copyPlayerScripts "$target"
in_root "$target" apt-get update -qq
aptInstall() {
  logged "$target" apt-install.log sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ./$1"
}
aptInstall "$(basename "$previous")"
in_root "$target" useradd --create-home --shell /bin/sh upgrader
in_root "$target" runuser -l upgrader -c "cd /tmp && sh /tmp/package-test/upgrade.sh before"
aptInstall "$deb"
[ "$(in_root "$target" dpkg-query -W -f='${Version}' vale6)" = "$version" ] || { echo "package-test: FAIL: the upgrade did not install $version" >&2; exit 1; }
[ ! -e "$target/usr/share/vale6" ] || { echo "package-test: FAIL: the upgrade left /usr/share/vale6" >&2; exit 1; }
in_root "$target" runuser -l upgrader -c "cd /tmp && sh /tmp/package-test/upgrade.sh after"
in_root "$target" dpkg-query -L vale6 | sort > "$target/tmp/installed-paths"
in_root "$target" sh -c 'while read -r p; do [ -d "$p" ] && [ ! -L "$p" ] || echo "$p"; done < /tmp/installed-paths' > "$target/tmp/installed-files"
echo "package-test: ok: upgraded from $previousVersion to $version, $(wc -l < "$target/tmp/installed-files") files"

echo "== as an ordinary user, from /tmp"
in_root "$target" useradd --create-home --shell /bin/sh player
asUser player player.sh "$version"

echo "== as an ordinary user whose home is read-only"
in_root "$target" useradd --create-home --shell /bin/sh reader
in_root "$target" chown root: /home/reader
in_root "$target" chmod 755 /home/reader
asUser reader read-only.sh

# Every installed file as dpkg installed it, and nothing new beside them.
said=$(in_root "$target" dpkg --verify vale6) || true
[ -z "$said" ] || { echo "package-test: FAIL: installed files changed: $said" >&2; exit 1; }
in_root "$target" find /usr/share/games/vale6 /usr/libexec/vale6 | sort > "$target/tmp/present"
grep -E '^/usr/(share/games|libexec)/vale6(/|$)' "$target/tmp/installed-paths" > "$target/tmp/expected"
cmp -s "$target/tmp/expected" "$target/tmp/present" || { echo "package-test: FAIL: new files beside the installed ones:" >&2; diff "$target/tmp/expected" "$target/tmp/present" >&2; exit 1; }
echo "package-test: ok: dpkg --verify finds every installed file unchanged, and nothing was added beside them"

echo "== apt-get remove; apt-get install again, then apt-get purge"
allGone() {
  left=$(in_root "$target" sh -c 'while read -r f; do [ -e "$f" ] || [ -L "$f" ] && echo "$f"; done < /tmp/installed-files; for d in /usr/share/games/vale6 /usr/share/vale6 /usr/libexec/vale6; do [ -e "$d" ] && echo "$d"; done; true')
  [ -z "$left" ] || { echo "package-test: FAIL: left after $1: $left" >&2; exit 1; }
  state=$(in_root "$target" dpkg-query -W -f='${db:Status-Abbrev}' vale6 2>/dev/null || true)
  case "$state" in ""|"un "*|"n"*) ;; *) echo "package-test: FAIL: after $1 dpkg says $state" >&2; exit 1 ;; esac
}
logged "$target" remove.log sh -c "DEBIAN_FRONTEND=noninteractive apt-get remove -y -q vale6"
allGone remove
aptInstall "$deb"
[ -z "$(in_root "$target" dpkg --verify vale6)" ] || { echo "package-test: FAIL: the second install is not whole" >&2; exit 1; }
logged "$target" purge.log sh -c "DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vale6"
allGone purge
for player in player upgrader; do
  [ -f "$target/home/$player/.local/share/vale6/mymap.map" ] || { echo "package-test: FAIL: the world of $player went with the package" >&2; exit 1; }
done
echo "package-test: ok: remove and purge each took every installed file and the package's record; the players' worlds stay in their homes"

if [ -n "$failures" ]; then
  echo "package-test: FAIL: these players' runs failed, as they said above:$failures" >&2
  exit 1
fi
passed=1
echo "package-test: passed in $(( $(date +%s) - started )) s"
