#!/usr/bin/env bash
# Starts the game for `make play`: in a window when a display is there, otherwise
# a short headless run that reports what happened.
set -u
bin="$1"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin"
fi
echo "No display found; playing a short headless demo run of truck 1 at location 1 instead."
data=$(mktemp -d)
"$bin" --headless --frames 1800 --run 1:1 --data-dir "$data"
status=$?
rm -rf "$data"
exit $status
