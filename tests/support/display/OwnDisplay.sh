#!/bin/sh
# Runs a command under an X server of its own, so that the windows of tests running side by
# side never meet: no other process's window covers one of ours (and has it painted again when
# it goes), takes the keyboard focus from it or holds the pointer. The server picks a free
# display number itself and says which once it is ready. Without Xvfb, or when it does not
# start, the command runs on the display it was given.
# Usage: OwnDisplay.sh command [argument...]
command -v Xvfb >/dev/null 2>&1 || exec "$@"
folder=$(mktemp -d "${TMPDIR:-/tmp}/tw-display.XXXXXX") || exec "$@"
if ! mkfifo "$folder/number"; then
  rm -rf "$folder"
  exec "$@"
fi
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$folder/number" >/dev/null 2>&1 &
server=$!
read -r number <"$folder/number"
rm -rf "$folder"
if [ -z "$number" ]; then
  wait "$server" 2>/dev/null
  exec "$@"
fi
trap 'kill "$server" 2>/dev/null' EXIT
trap 'exit 143' HUP INT TERM
# TW_OWN_DISPLAY: the display is the command's alone (a test may start a window manager on it).
DISPLAY=":$number" TW_OWN_DISPLAY=1 "$@"
