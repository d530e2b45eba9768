#!/usr/bin/env bash
# Runs a command inside an Xvfb server of its own and returns the command's status.
#
# The server picks its display number itself (-displayfd) and tells us which
# one it took, so any number of these can start at once (parallel ctest, two
# build trees, other checkouts on the same machine) without two runs sharing
# or killing one another's display, which guessing a free number cannot promise.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb: Xvfb is not installed (Debian package xvfb; tools/ensure-packages.sh installs it)" >&2
  exit 1
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ridgehaul-xvfb.XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset \
  3>"$scratch/display" >"$scratch/server.log" 2>&1 &
server=$!

# The server writes its number and a newline once it accepts clients; `read`
# only succeeds on a whole line.
number=
for _ in $(seq 1 300); do
  if read -r number <"$scratch/display" 2>/dev/null; then
    break
  fi
  number=
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$scratch/server.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not report a display within 15 seconds" >&2
  exit 1
fi

mkdir -m 700 "$scratch/runtime"
DISPLAY=":$number" XDG_RUNTIME_DIR="$scratch/runtime" "$@"
