#!/usr/bin/env bash
# Installs the Debian packages of the given lists that are missing (default: the build's
# tools/packages-build.txt and the tests' tools/packages.txt).
# As root it runs apt-get; otherwise it prints the exact command and fails.
set -euo pipefail
here="$(dirname "$0")"
lists=("$@")
[ ${#lists[@]} -gt 0 ] || lists=("$here/packages-build.txt" "$here/packages.txt")
missing=()
for list in "${lists[@]}"; do
  while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$list"
done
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
