#!/bin/sh
# Runs inside the fresh root as an ordinary user whose home folder they may
# not write, once the package is installed: the game still plays the shipped
# world, read-only, and says once that edits cannot be saved; the editor,
# which would lose the author's work, refuses. Nothing is written anywhere.
set -eu
who=reader
. "$(dirname "$0")/common.sh"
data=/usr/share/games/vale6
[ ! -w "$HOME" ] || fail "the home $HOME is writable"
find "$HOME" | sort > "$scratch/home-before"

reference /usr/libexec/vale6/vale6 "$data" "$scratch/reference.rgb"
start vale6
within 20 steadyWorld "$scratch/shown.rgb" || fail "vale6 in a read-only home never showed a lit world: $(cat "$scratch/game.err")"
cmp -s "$scratch/reference.rgb" "$scratch/shown.rgb" || fail "vale6 in a read-only home shows another world than the shipped one"
quit
# Mesa may add a line of its own about its shader cache, which it cannot
# keep in a read-only home either.
said=$(grep '^vale6' "$scratch/game.err" || true)
[ "$(printf '%s\n' "$said" | grep -c .)" -eq 1 ] || fail "vale6 in a read-only home said on its error stream: $(cat "$scratch/game.err")"
pass "vale6 in the read-only home $HOME plays the shipped world, after one line: $said"

refused "vale6-editor: " vale6-editor
find "$HOME" | sort | cmp -s - "$scratch/home-before" || fail "the read-only home changed"
pass "vale6-editor in a read-only home refuses with one line, status 1, and the home is as it was"
