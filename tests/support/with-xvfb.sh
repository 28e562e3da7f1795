#!/bin/sh
# Runs a command under a private virtual X server with Mesa's software
# renderer, so that tests which open windows can run side by side.
# VALE6_XVFB_OPTIONS adds options of the server's own (e.g. +iglx);
# VALE6_XVFB_START_SECONDS bounds the wait for the server to start (30);
# VALE6_XVFB_SCREEN is the screen's size and depth (1024x768x24).
#
# The server is stopped however this script ends: when the command ends, and
# on INT or TERM (Ctrl-C, or CTest's time limit), which stop the command too.
set -u
work=$(mktemp -d /tmp/vale6-xvfb.XXXXXX) || exit 1
xvfb=""
command=""
stop() {
  [ -n "$command" ] && kill "$command" 2>/dev/null
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkfifo "$work/display"
# shellcheck disable=SC2086
Xvfb -displayfd 4 ${VALE6_XVFB_OPTIONS:-} -screen 0 "${VALE6_XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset \
  4>"$work/display" >/dev/null 2>&1 &
xvfb=$!
# The server writes its display number once it is ready; if it never opens
# the pipe, or dies first, the read ends at the deadline or at end of file.
display=$(timeout "${VALE6_XVFB_START_SECONDS:-30}" head -n 1 "$work/display")
if [ -z "$display" ]; then
  echo "with-xvfb: the virtual X server did not start" >&2
  exit 1
fi
# In the background, so that a signal to this script is handled at once
# rather than after the command ends.
DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 "$@" &
command=$!
wait "$command"
status=$?
command=""
exit $status
