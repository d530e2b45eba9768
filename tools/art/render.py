#!/usr/bin/python3
"""Renders assets/src/build.json into the three art sets and packs the atlases.

For each art set (sd 1x, hd 2x, ipadhd 4x) every SVG is rasterised with
rsvg-convert at that zoom. Loose images are written as they are; atlas frames
are packed into one PNG per atlas with a JSON frame map in the "JSON hash"
layout. Every frame gets a one-pixel copy of its own edge around it (so
filtering never pulls in a neighbour) plus one clear pixel of gap.
"""
import concurrent.futures
import io
import json
import os
import shutil
import subprocess
import sys

from PIL import Image

SETS = (("sd", 1), ("hd", 2), ("ipadhd", 4))
EXTRUDE = 1
GAP = 1
MAX_SIZE = 4096


def rasterise(svg, zoom):
    res = subprocess.run(["rsvg-convert", "-z", str(zoom), svg], capture_output=True, check=True)
    return Image.open(io.BytesIO(res.stdout)).convert("RGBA")


def pack(sizes, width, height):
    """MaxRects, best short side fit, largest first. Returns {index: (x, y)} or None."""
    pad = 2 * EXTRUDE + GAP
    free = [(0, 0, width, height)]
    order = sorted(range(len(sizes)), key=lambda i: -(sizes[i][0] * sizes[i][1]))
    spots = {}
    for i in order:
        w, h = sizes[i][0] + pad, sizes[i][1] + pad
        best = None
        for fx, fy, fw, fh in free:
            if w <= fw and h <= fh:
                score = (min(fw - w, fh - h), max(fw - w, fh - h))
                if best is None or score < best[0]:
                    best = (score, fx, fy)
        if best is None:
            return None
        _, x, y = best
        spots[i] = (x + EXTRUDE, y + EXTRUDE)
        used = (x, y, w, h)
        nxt = []
        for r in free:
            if not (used[0] < r[0] + r[2] and used[0] + used[2] > r[0]
                    and used[1] < r[1] + r[3] and used[1] + used[3] > r[1]):
                nxt.append(r)
                continue
            rx, ry, rw, rh = r
            if used[0] > rx:
                nxt.append((rx, ry, used[0] - rx, rh))
            if used[0] + used[2] < rx + rw:
                nxt.append((used[0] + used[2], ry, rx + rw - used[0] - used[2], rh))
            if used[1] > ry:
                nxt.append((rx, ry, rw, used[1] - ry))
            if used[1] + used[3] < ry + rh:
                nxt.append((rx, used[1] + used[3], rw, ry + rh - used[1] - used[3]))
        # Drop free rectangles contained in another.
        free = [a for k, a in enumerate(nxt)
                if not any(k != j and b[0] <= a[0] and b[1] <= a[1] and a[0] + a[2] <= b[0] + b[2]
                           and a[1] + a[3] <= b[1] + b[3] and (b != a or j < k)
                           for j, b in enumerate(nxt))]
    return spots


def pow2(v):
    p = 1
    while p < v:
        p *= 2
    return p


def best_layout(sizes):
    """Smallest power-of-two page (then the squarest) that holds every frame."""
    candidates = sorted(((w, h) for w in (2 ** k for k in range(6, 13))
                         for h in (2 ** k for k in range(6, 13))),
                        key=lambda s: (s[0] * s[1], abs(s[0] - s[1]), -s[0]))
    area = sum((w + 3) * (h + 3) for w, h in sizes)
    for w, h in candidates:
        if w * h < area:
            continue
        spots = pack(sizes, w, h)
        if spots is not None:
            return w, h, spots
    raise SystemExit("atlas does not fit in 4096 x 4096")


def extrude(sheet, im, x, y):
    sheet.paste(im, (x, y))
    w, h = im.size
    for dx, dy, box in ((-1, 0, (0, 0, 1, h)), (1, 0, (w - 1, 0, w, h)),
                        (0, -1, (0, 0, w, 1)), (0, 1, (0, h - 1, w, h))):
        edge = im.crop(box)
        sheet.paste(edge, (x + box[0] + dx, y + box[1] + dy))
    for cx, cy in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        px = im.getpixel((cx, cy))
        sheet.putpixel((x + cx + (1 if cx else -1), y + cy + (1 if cy else -1)), px)


def optimise(png):
    # Cartoon art keeps its look with a 256-colour palette; fall back to the
    # lossless file when pngquant cannot meet the quality floor.
    subprocess.run(["pngquant", "--force", "--skip-if-larger", "--quality=80-98", "--speed", "1",
                    "--strip", "--output", png, png], capture_output=True)
    subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", png], capture_output=True)


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "assets/src"
    dst = sys.argv[2] if len(sys.argv) > 2 else "assets/published"
    entries = json.load(open(os.path.join(src, "build.json")))["entries"]
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4)
    for res, zoom in SETS:
        outdir = os.path.join(dst, res)
        for name in os.listdir(outdir) if os.path.isdir(outdir) else []:
            p = os.path.join(outdir, name)
            if os.path.isfile(p) and name.endswith((".png", ".json")):
                os.remove(p)
        os.makedirs(outdir, exist_ok=True)
        images = list(pool.map(lambda e: rasterise(os.path.join(src, e["svg"]), zoom), entries))
        atlases = {}
        written = []
        for e, im in zip(entries, images):
            if e["target"].startswith("file:"):
                p = os.path.join(outdir, e["target"][5:])
                im.save(p)
                written.append(p)
                continue
            parts = [(e["name"], im)]
            if e.get("split"):
                n = e["split"]
                if im.width % n:
                    raise SystemExit(f"{e['name']}: width {im.width} does not split into {n}")
                pw = im.width // n
                parts = [(f"{e['name']}{i + 1}", im.crop((i * pw, 0, (i + 1) * pw, im.height)))
                         for i in range(n)]
            atlases.setdefault(e["target"], []).extend(parts)
        for atlas, frames in sorted(atlases.items()):
            sizes = [im.size for _, im in frames]
            w, h, spots = best_layout(sizes)
            sheet = Image.new("RGBA", (w, h), (0, 0, 0, 0))
            meta = {}
            for i, (name, im) in enumerate(frames):
                x, y = spots[i]
                extrude(sheet, im, x, y)
                fw, fh = im.size
                meta[name] = {"frame": {"x": x, "y": y, "w": fw, "h": fh}, "rotated": False,
                              "trimmed": False, "spriteSourceSize": {"x": 0, "y": 0, "w": fw, "h": fh},
                              "sourceSize": {"w": fw, "h": fh}}
            png = os.path.join(outdir, f"{atlas}.png")
            sheet.save(png)
            written.append(png)
            doc = {"frames": {k: meta[k] for k in sorted(meta)},
                   "meta": {"app": "ridgehaul tools/art/render.py", "version": "1.0",
                            "image": f"{atlas}.png", "format": "RGBA8888", "size": {"w": w, "h": h},
                            "scale": str(zoom)}}
            with open(os.path.join(outdir, f"{atlas}.json"), "w") as fh:
                json.dump(doc, fh, indent=1)
                fh.write("\n")
            print(f"{res}: {atlas} {w}x{h} ({len(frames)} frames)")
        list(pool.map(optimise, written))
    print("done")


if __name__ == "__main__":
    if not shutil.which("rsvg-convert"):
        raise SystemExit("rsvg-convert missing: apt-get install librsvg2-bin")
    main()
