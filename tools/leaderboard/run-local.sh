#!/usr/bin/env bash
# Starts the leaderboard on this machine, on loopback, in a temporary folder: PostgreSQL,
# Redis, ridgehaul-leaderboard, then the game pointed at it. Everything stops when the game
# quits, or when this script gets SIGTERM or SIGINT.
#
#   tools/leaderboard/run-local.sh [--build DIR] [--no-game] [GAME OPTIONS...]
# --no-game starts only the stack and prints the service's base URL as its first line
# (and the stack's folder, whose env file holds the ports and process ids, as its second).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
stack="$root/tools/leaderboard/stack.sh"
build="$root/build"
game=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --no-game) game=0; shift ;;
    *) break ;;
  esac
done
[ -x "$build/ridgehaul-leaderboard" ] || { echo "run-local.sh: no $build/ridgehaul-leaderboard; build it first" >&2; exit 1; }

dir="$(mktemp -d "${TMPDIR:-/tmp}/ridgehaul-leaderboard.XXXXXX")"
stopping=0
cleanup() {
  [ "$stopping" -eq 1 ] && return
  stopping=1
  if [ -n "${game_pid:-}" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
  "$stack" "$dir" down || true
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

"$stack" "$dir" init "$build"
"$stack" "$dir" pg-start
"$stack" "$dir" redis-start
url="$("$stack" "$dir" service-start main)"

if [ "$game" -eq 0 ]; then
  echo "$url"
  echo "$dir"
  # Sleep in the background so the traps run as soon as a signal arrives.
  while :; do sleep 1 & wait $! || true; done
fi
"$build/ridgehaul" --leaderboard "$url" "$@" &
game_pid=$!
wait "$game_pid" || status=$?
exit "${status:-0}"
