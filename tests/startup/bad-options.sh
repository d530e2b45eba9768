#!/usr/bin/env bash
# Unknown options and malformed values: exit status 2 and one line on standard error,
# before anything is started or written (no data directory, nothing under HOME).
# --help and --version answer on standard output with status 0.
set -uo pipefail
bin="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg-data" XDG_STATE_HOME="$scratch/xdg-state"
mkdir -p "$HOME"
cases=("--frames" "--frames -3" "--frames 12x" "--size 960" "--size 0x0" "--size x640" "--seed x" "--bogus"
       "--run 9:1" "--run 1:11" "--run 1:1junk" "--run 1" "--run :1" "--data-dir")
for args in "${cases[@]}"; do
  for where in "--data-dir $scratch/never" ""; do
    # shellcheck disable=SC2086
    "$bin" --headless $where $args >"$scratch/out" 2>"$scratch/err"
    status=$?
    [ $status -eq 2 ] || { echo "'$args' exited $status"; cat "$scratch/err"; exit 1; }
    lines=$(wc -l <"$scratch/err")
    [ "$lines" -eq 1 ] || { echo "'$args' printed $lines lines:"; cat "$scratch/err"; exit 1; }
    grep -q '^ridgehaul: ' "$scratch/err" || { echo "'$args': no prefix: $(cat "$scratch/err")"; exit 1; }
    [ ! -s "$scratch/out" ] || { echo "'$args' printed on standard output"; exit 1; }
  done
done
for dir in "$scratch/never" "$XDG_DATA_HOME" "$XDG_STATE_HOME"; do
  [ ! -e "$dir" ] || { echo "a refused start wrote $dir"; exit 1; }
done
[ -z "$(ls -A "$HOME")" ] || { echo "a refused start wrote under HOME: $(ls -A "$HOME")"; exit 1; }

"$bin" --help >"$scratch/out" 2>"$scratch/err" || { echo "--help failed"; exit 1; }
[ ! -s "$scratch/err" ] || { echo "--help wrote on standard error"; exit 1; }
for option in --fullscreen --size --headless --frames --run --script --screenshot --seed --stats --data-dir \
              --assets --verbose --version --help; do
  [ "$(grep -c -- "^ *\(-h, \)\?$option\b" "$scratch/out")" -eq 1 ] || { echo "--help has no line for $option"; exit 1; }
done
grep -q 'Exit status: 0' "$scratch/out" || { echo "--help names no exit status"; exit 1; }
grep -qF "$XDG_DATA_HOME/ridgehaul" "$scratch/out" || { echo "--help names no data directory"; exit 1; }
version=$(cat "$(dirname "$0")/../../VERSION")
[ "$("$bin" --version)" = "ridgehaul $version" ] || { echo "--version: $("$bin" --version)"; exit 1; }
[ ! -e "$XDG_DATA_HOME" ] || { echo "--help or --version wrote files"; exit 1; }
echo ok
