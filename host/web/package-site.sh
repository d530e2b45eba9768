#!/usr/bin/env bash
# Lays out the page in SITE (default build-web): the page of our own, the game's
# .js and .wasm (already built there by CMake) and the assets in packages, one
# for what every window needs and one per art set, so a page fetches only the
# art set its window uses. Then lists every file of the page with its size.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
site="$(realpath -m "${1:-build-web}")"
stage="$site/stage"
packager=/usr/share/emscripten/tools/file_packager
export NODE_PATH=/usr/share/nodejs
rm -rf "$stage" && mkdir -p "$stage/common" "$site/assets"
cp -a "$root/assets/published/." "$stage/common/"
for set in sd hd ipadhd; do
  rm -rf "$stage/$set" && mkdir -p "$stage/$set"
  mv "$stage/common/$set" "$stage/$set/$set"
done
# Each package mounts under /assets/published, as the desktop's tree does.
(cd "$stage/common" && "$packager" "$site/assets/common.data" --preload .@/assets/published \
   --js-output="$site/assets/common.js" --no-node >/dev/null 2>&1)
for set in sd hd ipadhd; do
  (cd "$stage/$set" && "$packager" "$site/assets/$set.data" --preload .@/assets/published \
     --js-output="$site/assets/$set.js" --no-node >/dev/null 2>&1)
done
rm -rf "$stage"
cp "$root/host/web/site/index.html" "$root/host/web/site/ridgehaul-page.js" "$root/host/web/site/bench.html" "$site/"
cp "$root/assets/published/icons/ridgehaul.png" "$site/favicon.png"
echo "The page's files (build-web/):"
(cd "$site" && for f in index.html ridgehaul-page.js bench.html favicon.png ridgehaul.js ridgehaul.wasm assets/*; do
   printf '  %-22s %10d bytes\n' "$f" "$(stat -c %s "$f")"; done)
sum() { local total=0; for f in "$@"; do total=$((total + $(stat -c %s "$site/$f"))); done; echo $total; }
for set in sd hd ipadhd; do
  bytes=$(sum index.html favicon.png ridgehaul-page.js ridgehaul.js ridgehaul.wasm assets/common.js assets/common.data \
             "assets/$set.js" "assets/$set.data")
  awk -v s="$set" -v b="$bytes" 'BEGIN { printf "  download with the %-6s art set: %.1f MB\n", s, b / 1e6 }'

done
