#!/usr/bin/python3
"""Writes every SVG source of the game's art into assets/src/ and the build list
(assets/src/build.json) that tools/render-art.py turns into the published PNGs
and atlases. Run through tools/make-assets.sh."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import trucks  # noqa: E402

try:
    import locations  # noqa: E402
except ImportError:
    locations = None
try:
    import ui  # noqa: E402
except ImportError:
    ui = None


class Out:
    def __init__(self, root):
        self.root = root
        self.entries = []
        self.names = set()
        self.geometry = {}

    def add(self, name, svg, target, split=0, group=None):
        """target: an atlas name, or "file:<path>" for a loose image."""
        if name in self.names:
            raise SystemExit(f"duplicate art name {name}")
        self.names.add(name)
        folder = group or (target if not target.startswith("file:") else "textures")
        rel = f"{folder}/{name}.svg"
        os.makedirs(os.path.join(self.root, folder), exist_ok=True)
        with open(os.path.join(self.root, rel), "w") as fh:
            fh.write(svg)
        entry = {"name": name, "svg": rel, "target": target}
        if split:
            entry["split"] = split
        self.entries.append(entry)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets/src"
    out = Out(root)
    trucks.build(out)
    if locations:
        locations.build(out)
    if ui:
        ui.build(out)
    with open(os.path.join(root, "build.json"), "w") as fh:
        json.dump({"entries": out.entries}, fh, indent=1)
        fh.write("\n")
    print(f"{len(out.entries)} sources written to {root}")


if __name__ == "__main__":
    main()
