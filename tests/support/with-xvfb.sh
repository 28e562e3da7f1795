#!/bin/sh
# Runs a command under a private virtual X server with Mesa's software
# renderer, so that tests which open windows can run side by side.
# VALE6_XVFB_OPTIONS adds options of the server's own (e.g. +iglx).
set -u
exec 3>&1
fifo=$(mktemp -u /tmp/vale6-xvfb.XXXXXX)
mkfifo "$fifo"
# shellcheck disable=SC2086
Xvfb -displayfd 4 ${VALE6_XVFB_OPTIONS:-} -screen 0 1024x768x24 -nolisten tcp -noreset 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
display=$(head -n 1 "$fifo")
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "with-xvfb: the virtual X server did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
