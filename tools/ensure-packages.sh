#!/usr/bin/env bash
# Installs the Debian packages of a list (default tools/packages.txt) that are missing.
# As root it runs apt-get; otherwise it prints the exact command and fails.
set -euo pipefail
list="${1:-$(dirname "$0")/packages.txt}"
missing=()
while read -r pkg; do
  case "$pkg" in ''|'#'*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$list"
[ ${#missing[@]} -eq 0 ] && exit 0
cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Run as root:" >&2
  echo "  apt-get update && $cmd" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $cmd; then
  apt-get update
  $cmd
fi
