#!/usr/bin/python3
"""Writes the game's icon as SVG: the red pickup (truck 1) from the game's own
truck drawing, cresting a green hill under a summer sky, on a rounded tile.
Usage: make_icon.py OUT.svg (tools/make-icon.sh renders the PNG sizes)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import trucks  # noqa: E402
from svgkit import OUT, doc, f, lin_grad, path, rect  # noqa: E402

SIZE = 256


def icon():
    defs, items, w, h = trucks.whole_truck(1, "icon")
    defs += lin_grad("iconSky", [(0, "#5fb8f0"), (1, "#c9ecff")])
    defs += lin_grad("iconHill", [(0, "#6cc644"), (1, "#3f8f2a")])
    defs += f'<clipPath id="iconTile"><rect x="8" y="8" width="240" height="240" rx="44"/></clipPath>'
    hill = path("M0,190 Q64,150 128,158 Q196,166 256,140 L256,256 L0,256 Z", "url(#iconHill)", OUT, 4)
    soil = path("M0,226 Q80,212 150,220 Q210,226 256,214 L256,256 L0,256 Z", "#8a5a35", "none", 0)
    k = 200 / w
    ox, oy = (SIZE - w * k) / 2, 160 - h * k
    truck = f'<g transform="translate({f(ox)},{f(oy)}) scale({f(k)})">{items}</g>'
    tile = (f'<g clip-path="url(#iconTile)">' + rect(0, 0, SIZE, SIZE, "url(#iconSky)", 0, "none", 0)
            + hill + soil + truck + '</g>')
    border = rect(8, 8, 240, 240, "none", 44, OUT, 6)
    return doc(SIZE, SIZE, tile + border, defs)


if __name__ == "__main__":
    with open(sys.argv[1], "w") as fh:
        fh.write(icon())
