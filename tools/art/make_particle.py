#!/usr/bin/env python3
"""Writes particle.png, the soft round dot every particle effect of a run is drawn
with (smoke, nitrous, coins, the checkpoint burst), into each art set.

White with a smooth fall-off of alpha, so an effect's colours tint it; 16 points
across at 1, 2 and 4 pixels per point. Plain zlib, so it needs nothing installed."""
import os
import struct
import sys
import zlib

POINTS = 16
SETS = {"sd": 1, "hd": 2, "ipadhd": 4}


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dot(size):
    rows = []
    centre = (size - 1) / 2
    for y in range(size):
        row = []
        for x in range(size):
            d = (((x - centre) ** 2 + (y - centre) ** 2) ** 0.5) / (size / 2)
            fall = max(0.0, 1.0 - d)
            row += [255, 255, 255, int(round(255 * fall * fall * (3 - 2 * fall)))]
        rows.append(row)
    return rows


def main(published):
    for art_set, scale in SETS.items():
        size = POINTS * scale
        with open(os.path.join(published, art_set, "particle.png"), "wb") as f:
            f.write(png(size, size, dot(size)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets",
                                                                 "published"))
