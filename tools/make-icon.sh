#!/usr/bin/env bash
# Draws the game's icon from the truck art (tools/art/make_icon.py) and renders the
# sizes the desktop and the window use. Needs librsvg2-bin (tools/asset-packages.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
out=host/desktop/data/icons
mkdir -p "$out" assets/published/icons
/usr/bin/python3 tools/art/make_icon.py "$out/ridgehaul.svg"
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" "$out/ridgehaul.svg" -o "$out/ridgehaul-$size.png"
done
cp "$out/ridgehaul-128.png" assets/published/icons/ridgehaul.png
