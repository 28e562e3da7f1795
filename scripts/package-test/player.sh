#!/bin/sh
# Runs inside the fresh root as an ordinary user, from /tmp, once the package
# is installed: the window the desktop knows, play, save with the editor and
# the refusals, on a private virtual X server. Every wait has a deadline.
#   player.sh VERSION
set -eu
version=$1
who=player
. "$(dirname "$0")/common.sh"
world="$HOME/.local/share/vale6"
data=/usr/share/games/vale6

wmClass() { xprop -id "$window" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = //p'; }
# The sizes of the icons in the window's _NET_WM_ICON, each square and not
# all clear, or nothing when the property is missing or malformed.
iconSizes() {
  xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON 2>/dev/null | perl -ne '
    next unless s/^_NET_WM_ICON=//;
    my @values = split /,\s*/;
    my @sizes;
    while (@values) {
      my ($width, $height) = splice(@values, 0, 2);
      exit 1 unless defined $height && $width == $height && $width > 0 && @values >= $width * $height;
      my @pixels = splice(@values, 0, $width * $height);
      exit 1 unless grep { ($_ >> 24) & 255 } @pixels;
      push @sizes, $width;
    }
    print "@sizes\n" if @sizes;'
}
# knownWindow INSTANCE DESKTOP_FILE: the window names its program and the
# class that the desktop file's StartupWMClass gives, so that a taskbar can
# match it to its menu entry, and carries the icon at a few of its installed
# sizes. What it misses is said, and the script goes on to fail at its end.
knownWindow() {
  class=$(sed -n 's/^StartupWMClass=//p' "$2")
  [ -n "$class" ] || { miss "$2 has no StartupWMClass"; class="(none)"; }
  expected="\"$1\", \"$class\""
  hasClass() { [ "$(wmClass)" = "$expected" ]; }
  hasIcons() { [ "$(iconSizes | wc -w)" -ge 2 ]; }
  known=1
  within 10 hasClass || { miss "the window of $1 has WM_CLASS [$(wmClass)], not $expected"; known=0; }
  within 10 hasIcons || { miss "the window of $1 has no _NET_WM_ICON of two or more square icons"; known=0; }
  for size in $(iconSizes); do
    [ -f "/usr/share/icons/hicolor/${size}x$size/apps/vale6.png" ] ||
      { miss "the window of $1 has an icon of $size pixels, a size not installed"; known=0; }
  done
  [ "$known" -eq 0 ] ||
    pass "the window of $1 has WM_CLASS $expected, as $2 says, and icons of $(iconSizes | sed 's/ /, /g') pixels"
}

[ "$(vale6 --version)" = "vale6 $version" ] || fail "vale6 --version: $(vale6 --version)"
[ "$(vale6-editor --version)" = "vale6-editor $version" ] || fail "vale6-editor --version"
[ ! -e "$HOME/.local" ] || fail "--version made a folder"
pass "--version says $version"

reference /usr/libexec/vale6/vale6 "$data" "$scratch/reference.rgb"

start vale6
within 20 steadyWorld "$scratch/installed.rgb" || fail "vale6 never showed a lit world"
cmp -s "$scratch/reference.rgb" "$scratch/installed.rgb" || fail "vale6 shows another world than the shipped one"
knownWindow vale6 /usr/share/applications/vale6.desktop
quit
cmp -s "$world/mymap.map" "$data/mymap.map" || fail "the player's world is not the shipped one"
[ "$(readlink "$world/textures")" = "$data/textures" ] || fail "textures is not a link to the installed images"
set -- $(worldStats)
pass "vale6 from /tmp opens its window on the lit shipped world ($2 of $1 pixels black, brightness $3 of 255), the same pixels as the game on the shipped data"

# The editor: a new empty map, then the save into the player's folder.
head -c 1000000 /dev/zero > "$scratch/empty.map"
saved() { cmp -s "$world/mymap.map" "$scratch/empty.map"; }
start vale6-editor
within 20 steadyWorld "$scratch/editor.rgb" || fail "vale6-editor never showed a lit world"
knownWindow vale6-editor /usr/share/applications/vale6-editor.desktop
xdotool windowfocus "$window" key M
xdotool windowfocus "$window" key S
within 15 saved || fail "S did not save the empty map into $world/mymap.map"
quit
[ "$(ls "$world")" = "$(printf 'mymap.map\ntextures')" ] || fail "the player's folder holds: $(ls "$world")"
pass "vale6-editor with M and S saved an empty world into $world/mymap.map"

# A later start plays the player's world, all unknown cells, drawn black.
start vale6
within 20 blackWorld || fail "a later start does not show the player's empty world"
quit
saved || fail "a later start replaced the player's world"
pass "a later start plays and keeps the player's world"

# The editor never works where it cannot keep the author's work: a folder
# that cannot be made, and the installed data as the player's folder, which
# neither command takes for one.
refused "vale6-editor: " env XDG_DATA_HOME=/dev/null vale6-editor
refused "vale6-editor: " env XDG_DATA_HOME=/usr/share/games vale6-editor
refused "vale6: " env XDG_DATA_HOME=/usr/share/games vale6
pass "vale6-editor with a folder that cannot be made, and either command with the installed data as its folder: one line each, status 1"
