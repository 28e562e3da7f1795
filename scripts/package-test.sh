#!/bin/sh
# The Debian package end to end on a fresh Debian 12: builds it with
# ./package, unpacks a minimal bookworm root (debootstrap, with Xvfb, xdotool
# and xwd but no build tools), installs the package there with apt-get, runs
# scripts/package-test/player.sh as an ordinary user from /tmp (play, edit
# and save, failures), checks that no installed file changed, then removes
# the package, installs it again and purges it, checking each time that
# every installed file is gone.
#
#   scripts/package-test.sh          (as root: debootstrap, chroot, mounts)
#
# The base root is cached as a tarball in $VALE6_PACKAGE_TEST_CACHE
# (default /var/tmp/vale6-package-test); delete it to make a fresh one.
# A failed run keeps its root and prints where it is.
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "package-test: run as root: it makes a root folder with debootstrap and enters it with chroot" >&2
  exit 1
fi
scripts/install-deps.sh package-test
./package
version=$(dpkg-parsechangelog -S Version)
deb="build-package/vale6_${version}_$(dpkg --print-architecture).deb"

cache=${VALE6_PACKAGE_TEST_CACHE:-/var/tmp/vale6-package-test}
mirror=${VALE6_DEBIAN_MIRROR:-http://deb.debian.org/debian}
base="$cache/bookworm-base.tar.gz"
mkdir -p "$cache"
if [ ! -f "$base" ]; then
  echo "== debootstrap bookworm into the cache"
  rm -rf "$cache/base-build"
  debootstrap --variant=minbase --include=xvfb,xauth,x11-apps,xdotool bookworm "$cache/base-build" "$mirror"
  tar -C "$cache/base-build" -czf "$base.part" .
  mv "$base.part" "$base"
  rm -rf --one-file-system "$cache/base-build"
fi

root=$(mktemp -d /var/tmp/vale6-root.XXXXXX)
passed=0
# The processes started in the root, found by their root folder.
rootProcesses() {
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && echo "${proc#/proc/}"
  done
  true
}
cleanup() {
  status=$?
  left=$(rootProcesses)
  [ -z "$left" ] || kill $left 2>/dev/null || true
  end=$(( $(date +%s) + 10 ))
  while [ -n "$(rootProcesses)" ] && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
  for mount in tmp dev/pts dev proc; do
    mountpoint -q "$root/$mount" && umount "$root/$mount" || true
  done
  stillMounted=0
  for mount in tmp dev/pts dev proc; do
    mountpoint -q "$root/$mount" && stillMounted=1
  done
  if [ "$passed" -eq 1 ] && [ "$stillMounted" -eq 0 ]; then
    rm -rf --one-file-system "$root"
  else
    echo "package-test: the root is kept in $root" >&2
  fi
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== a fresh root in $root"
tar -C "$root" -xzf "$base"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

for tool in cmake c++ g++ gcc make; do
  if in_root sh -c "command -v $tool" >/dev/null; then
    echo "package-test: FAIL: the root has $tool" >&2
    exit 1
  fi
done

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ./$(basename "$deb")" >"$root/tmp/apt-install.log" 2>&1 ||
  { cat "$root/tmp/apt-install.log"; exit 1; }
in_root dpkg-query -L vale6 | sort > "$root/tmp/installed-paths"
in_root sh -c 'while read -r p; do [ -d "$p" ] && [ ! -L "$p" ] || echo "$p"; done < /tmp/installed-paths' > "$root/tmp/installed-files"
echo "package-test: ok: installed, $(wc -l < "$root/tmp/installed-files") files"

echo "== as an ordinary user, from /tmp"
in_root useradd --create-home --shell /bin/sh player
mkdir -p "$root/tmp/package-test"
cp scripts/package-test/player.sh scripts/package-test/xwd-world.pl "$root/tmp/package-test/"
chmod -R a+rX "$root/tmp/package-test"
in_root runuser -l player -c "cd /tmp && sh /tmp/package-test/player.sh $version"

# Every installed file as dpkg installed it, and nothing new beside them.
said=$(in_root dpkg --verify vale6) || true
[ -z "$said" ] || { echo "package-test: FAIL: installed files changed: $said" >&2; exit 1; }
in_root find /usr/share/vale6 /usr/libexec/vale6 | sort > "$root/tmp/present"
grep -E '^/usr/(share|libexec)/vale6(/|$)' "$root/tmp/installed-paths" > "$root/tmp/expected"
cmp -s "$root/tmp/expected" "$root/tmp/present" || { echo "package-test: FAIL: new files beside the installed ones:" >&2; diff "$root/tmp/expected" "$root/tmp/present" >&2; exit 1; }
echo "package-test: ok: dpkg --verify finds every installed file unchanged, and nothing was added beside them"

echo "== apt-get remove; apt-get install again, then apt-get purge"
allGone() {
  left=$(in_root sh -c 'while read -r f; do [ -e "$f" ] || [ -L "$f" ] && echo "$f"; done < /tmp/installed-files; for d in /usr/share/vale6 /usr/libexec/vale6; do [ -e "$d" ] && echo "$d"; done; true')
  [ -z "$left" ] || { echo "package-test: FAIL: left after $1: $left" >&2; exit 1; }
  state=$(in_root dpkg-query -W -f='${db:Status-Abbrev}' vale6 2>/dev/null || true)
  case "$state" in ""|"un "*|"n"*) ;; *) echo "package-test: FAIL: after $1 dpkg says $state" >&2; exit 1 ;; esac
}
in_root sh -c "DEBIAN_FRONTEND=noninteractive apt-get remove -y -q vale6" >/dev/null
allGone remove
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ./$(basename "$deb")" >/dev/null
[ -z "$(in_root dpkg --verify vale6)" ] || { echo "package-test: FAIL: the second install is not whole" >&2; exit 1; }
in_root sh -c "DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vale6" >/dev/null
allGone purge
[ -f "$root/home/player/.local/share/vale6/mymap.map" ] || { echo "package-test: FAIL: the player's world went with the package" >&2; exit 1; }
echo "package-test: ok: remove and purge each took every installed file and the package's record; the player's world stays in their home"

passed=1
echo "package-test: passed"
