#!/usr/bin/python3
"""Renders assets/src/build.json into the three art sets and packs the atlases.

For each art set (sd 1x, hd 2x, ipadhd 4x) every SVG is rasterised with
rsvg-convert at that zoom. Loose images are written as they are; atlas frames
are packed into one PNG per atlas with a JSON frame map in the "JSON hash"
layout. Every frame gets a one-pixel copy of its own edge around it (so
filtering never pulls in a neighbour) plus one clear pixel of gap.

Atlases that one screen shows side by side share one page (PAGES): each keeps its
own frame map, and both maps name the shared image, so the engine draws them in one
batch. The bitmap fonts' glyphs (fonts/*.fnt with their pages, from make_fonts.py) are
packed into the HUD atlas and each .fnt is rewritten to name that atlas as its
page, so labels batch with the sprites around them instead of switching texture.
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
FONT_ATLAS = "hud"
# The run's HUD, the menus' buttons and every label (the fonts are in the hud atlas)
# are drawn interleaved on most screens.
PAGES = {"hud": "ui", "menus": "ui"}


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


def round_up(v, step):
    return (v + step - 1) // step * step


def best_layout(sizes):
    """The smallest page (then the squarest) that holds every frame. Atlas pages are
    clamped and never mipmapped, so they need no power-of-two sides (OpenGL ES 2
    draws such textures as they are); the sides are whole multiples of 4 pixels.
    Tries widths around the square root of the area, packing each into a tall
    page and cutting it after the lowest frame."""
    pad = 2 * EXTRUDE + GAP
    area = sum((w + pad) * (h + pad) for w, h in sizes)
    widest = max(w for w, _ in sizes) + pad
    side = int(area ** 0.5)
    best = None
    for width in range(round_up(max(widest, side * 3 // 4), 4), min(MAX_SIZE, side * 3 // 2) + 1, 32):
        spots = pack(sizes, width, MAX_SIZE)
        if spots is None:
            continue
        height = round_up(max(spots[i][1] - EXTRUDE + sizes[i][1] + pad for i in spots), 4)
        if height > MAX_SIZE:
            continue
        score = (width * height, abs(width - height))
        if best is None or score < best[0]:
            best = (score, width, height, spots)
    if best is None:
        raise SystemExit("atlas does not fit in 4096 x 4096")
    return best[1], best[2], best[3]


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


def read_fonts(outdir):
    """Glyph images of every bitmap font of an art set: [(frame key, image)] and the
    parsed .fnt files. The fonts must still have their own pages (make_fonts.py)."""
    folder = os.path.join(outdir, "fonts")
    glyphs, fonts = [], []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(".fnt"):
            continue
        lines = open(os.path.join(folder, name)).read().splitlines()
        page = next(line.split('file="')[1].split('"')[0] for line in lines if line.startswith("page "))
        if page.startswith(".."):
            raise SystemExit(f"{folder}/{name} already points into an atlas: run make_fonts.py first")
        sheet = Image.open(os.path.join(folder, page)).convert("RGBA")
        for line in lines:
            if not line.startswith("char "):
                continue
            f = dict(kv.split("=", 1) for kv in line.split()[1:])
            x, y, w, h = (int(f[k]) for k in ("x", "y", "width", "height"))
            if w > 0 and h > 0:
                glyphs.append((f"{name}:{f['id']}", sheet.crop((x, y, x + w, y + h))))
        fonts.append((name, page, lines))
    return glyphs, fonts


def write_fonts(outdir, fonts, atlas, size, spots):
    """Rewrites each .fnt so its page is the atlas and its glyphs sit where they were packed."""
    folder = os.path.join(outdir, "fonts")
    for name, page, lines in fonts:
        out = []
        for line in lines:
            if line.startswith("common "):
                line = " ".join(f"scaleW={size[0]}" if kv.startswith("scaleW=") else
                                f"scaleH={size[1]}" if kv.startswith("scaleH=") else kv
                                for kv in line.split(" "))
            elif line.startswith("page "):
                line = f'page id=0 file="../{atlas}.png"'
            elif line.startswith("char "):
                f = dict(kv.split("=", 1) for kv in line.split()[1:])
                key = f"{name}:{f['id']}"
                if key in spots:
                    f["x"], f["y"] = spots[key]
                line = "char " + " ".join(f"{k}={v}" for k, v in f.items())
            out.append(line)
        with open(os.path.join(folder, name), "w") as fh:
            fh.write("\n".join(out) + "\n")
        os.remove(os.path.join(folder, page))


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
        glyphs, fonts = read_fonts(outdir)
        atlases.setdefault(FONT_ATLAS, []).extend(glyphs)
        glyph_keys = {key for key, _ in glyphs}
        pages = {}
        for atlas, frames in sorted(atlases.items()):
            pages.setdefault(PAGES.get(atlas, atlas), []).extend((atlas, name, im) for name, im in frames)
        for page, frames in sorted(pages.items()):
            sizes = [im.size for _, _, im in frames]
            w, h, spots = best_layout(sizes)
            sheet = Image.new("RGBA", (w, h), (0, 0, 0, 0))
            meta = {}
            placed = {}
            for i, (atlas, name, im) in enumerate(frames):
                x, y = spots[i]
                extrude(sheet, im, x, y)
                if name in glyph_keys:  # described by its .fnt, not a sprite frame
                    placed[name] = (x, y)
                    continue
                fw, fh = im.size
                meta.setdefault(atlas, {})[name] = {
                    "frame": {"x": x, "y": y, "w": fw, "h": fh}, "rotated": False, "trimmed": False,
                    "spriteSourceSize": {"x": 0, "y": 0, "w": fw, "h": fh}, "sourceSize": {"w": fw, "h": fh}}
            png = os.path.join(outdir, f"{page}.png")
            sheet.save(png)
            written.append(png)
            for atlas, frame_map in sorted(meta.items()):
                doc = {"frames": {k: frame_map[k] for k in sorted(frame_map)},
                       "meta": {"app": "ridgehaul tools/art/render.py", "version": "1.0",
                                "image": f"{page}.png", "format": "RGBA8888", "size": {"w": w, "h": h},
                                "scale": str(zoom)}}
                with open(os.path.join(outdir, f"{atlas}.json"), "w") as fh:
                    json.dump(doc, fh, indent=1)
                    fh.write("\n")
            if placed:
                write_fonts(outdir, fonts, page, (w, h), placed)
            print(f"{res}: {page} {w}x{h} ({', '.join(sorted(meta))}: {sum(map(len, meta.values()))} frames, "
                  f"{len(placed)} glyphs)")
        list(pool.map(optimise, written))
    print("done")


if __name__ == "__main__":
    if not shutil.which("rsvg-convert"):
        raise SystemExit("rsvg-convert missing: apt-get install librsvg2-bin")
    main()
