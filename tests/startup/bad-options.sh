#!/usr/bin/env bash
# Bad options end with exit status 2 and a usage line, before anything is written.
set -uo pipefail
bin="$1"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for args in "--frames" "--frames -3" "--size 960" "--seed x" "--bogus"; do
  # shellcheck disable=SC2086
  out=$("$bin" --headless --data-dir "$data/never" $args 2>&1)
  status=$?
  [ $status -eq 2 ] || { echo "'$args' exited $status"; exit 1; }
  grep -q usage <<<"$out" || { echo "'$args' printed no usage"; exit 1; }
done
[ ! -e "$data/never" ] || { echo "a refused start wrote files"; exit 1; }
echo ok
