#!/usr/bin/env bash
# Redraws the art: SVG sources (assets/src), the bitmap fonts, the three art sets
# with their atlases (assets/published/{sd,hd,ipadhd}; the fonts' glyphs go into the
# hud atlas) and the Arial-metric font, then writes contact sheets for review into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
PY=/usr/bin/python3   # Debian's python, which has python3-pil and python3-numpy
rm -rf assets/src
$PY tools/art/make_sources.py assets/src
$PY tools/art/make_fonts.py assets/published
$PY tools/art/render.py assets/src assets/published
$PY tools/art/make_particle.py assets/published
mkdir -p assets/published/fonts
cp /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf assets/published/fonts/arial.ttf
cp /usr/share/doc/fonts-liberation/copyright assets/published/fonts/arial.ttf.LICENSE
cp /usr/share/doc/fonts-dejavu-core/copyright assets/published/fonts/DejaVu.LICENSE
for res in sd hd; do
  $PY tools/art/contact_sheet.py assets/published "$res" "build/contact-$res.png" "build/scenes-$res.png"
done
