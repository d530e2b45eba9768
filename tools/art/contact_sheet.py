#!/usr/bin/python3
"""Contact sheet for review: every frame of every atlas of one art set, cut out
through its JSON frame map (so a wrong rectangle shows), labelled, on a
checkerboard, plus the loose images. A second sheet composes each location the
way the driving screen shows it at 480 x 320 points with a truck on the road.

usage: contact_sheet.py [published dir] [art set] [output.png] [scenes.png]
"""
import json
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import trucks  # noqa: E402  (axle positions for the scene preview)

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def checker(w, h, cell=8):
    im = Image.new("RGBA", (w, h), (205, 205, 212, 255))
    d = ImageDraw.Draw(im)
    for y in range(0, h, cell):
        for x in range((y // cell % 2) * cell, w, cell * 2):
            d.rectangle((x, y, x + cell - 1, y + cell - 1), fill=(235, 235, 240, 255))
    return im


def frames_of(folder):
    out = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        doc = json.load(open(os.path.join(folder, name)))
        if "frames" not in doc:
            continue
        sheet = Image.open(os.path.join(folder, doc["meta"]["image"])).convert("RGBA")
        for fname, fr in doc["frames"].items():
            r = fr["frame"]
            out.append((name[:-5], fname, sheet.crop((r["x"], r["y"], r["x"] + r["w"], r["y"] + r["h"]))))
    return out


def contact(folder, target, width=2400):
    font = ImageFont.truetype(FONT, 13)
    items = frames_of(folder)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".png") and not os.path.exists(os.path.join(folder, name[:-4] + ".json")):
            items.append(("file", name, Image.open(os.path.join(folder, name)).convert("RGBA")))
    x = y = row_h = 0
    placed = []
    for atlas, name, im in items:
        w, h = max(im.width, 110) + 12, im.height + 30
        if x + w > width:
            x, y, row_h = 0, y + row_h, 0
        placed.append((x, y, atlas, name, im))
        x += w
        row_h = max(row_h, h)
    sheet = Image.new("RGBA", (width, y + row_h), (60, 52, 50, 255))
    d = ImageDraw.Draw(sheet)
    for x, y, atlas, name, im in placed:
        sheet.paste(checker(im.width, im.height), (x + 6, y + 6))
        sheet.alpha_composite(im, (x + 6, y + 6))
        d.text((x + 6, y + im.height + 10), f"{name}", fill=(255, 255, 255, 255), font=font)
    sheet.convert("RGB").save(target)
    print(f"{len(items)} images on {target}")


def frame(folder, atlas, name):
    doc = json.load(open(os.path.join(folder, atlas + ".json")))
    r = doc["frames"][name]["frame"]
    sheet = Image.open(os.path.join(folder, doc["meta"]["image"])).convert("RGBA")
    return sheet.crop((r["x"], r["y"], r["x"] + r["w"], r["y"] + r["h"]))


def scenes(folder, target, scale):
    """Each location as the game would lay it out, truck, cop, HUD and fence in place."""
    W, H = 480 * scale, 320 * scale
    out = Image.new("RGBA", (W * 2, H * 3), (255, 255, 255, 255))
    for n in range(1, 6):
        im = Image.new("RGBA", (W, H))
        sky = Image.open(os.path.join(folder, f"location{n}_sky.png")).convert("RGBA")
        im.alpha_composite(sky.resize((W, sky.height)), (0, 0))
        # As the game lays them: every band from the bottom of the screen.
        for band in ("far", "mid", "near"):
            x = 0
            for i in range(1, 4):
                piece = frame(folder, f"location{n}", f"location{n}_{band}{i}")
                im.alpha_composite(piece, (x, H - piece.height))
                x += piece.width
        earth = Image.open(os.path.join(folder, f"location{n}_earth.png")).convert("RGBA")
        top = Image.open(os.path.join(folder, f"location{n}_top.png")).convert("RGBA")
        ground = 235 * scale
        for x in range(0, W, earth.width):
            for y in range(ground, H, earth.height):
                im.alpha_composite(earth, (x, y))
        for x in range(0, W, top.width):
            im.alpha_composite(top, (x, ground))
        t = (1, 4, 7, 9, 10)[n - 1]
        body = frame(folder, "trucks", f"truck{t}_body")
        rear = frame(folder, "trucks", f"truck{t}_wheel_rear")
        front = frame(folder, "trucks", f"truck{t}_wheel_front")
        # Wheels at the truck's real axles, resting on the road.
        geo = trucks.TRUCKS[t]
        (rx, ry, rr), (fx, fy, fr) = geo["rear"], geo["front"]
        bx, by = 200 * scale, ground + 3 * scale - int((ry + rr) * scale)
        barrel = frame(folder, "trucks", "barrel")
        im.alpha_composite(barrel, (bx + 12 * scale, by + int(geo["bottom"] * 0.45 * scale) - barrel.height))
        im.alpha_composite(body, (bx, by))
        im.alpha_composite(rear, (bx + int((rx - rr - 1) * scale), by + int((ry - rr - 1) * scale)))
        im.alpha_composite(front, (bx + int((fx - fr - 1) * scale), by + int((fy - fr - 1) * scale)))
        cop = frame(folder, "trucks", "cop")
        im.alpha_composite(cop, (40 * scale, ground - cop.height + 2 * scale))
        fence = frame(folder, "trucks", "checkpointFence")
        im.alpha_composite(fence, (380 * scale, ground - fence.height + 4 * scale))
        for name, x, y in (("btn_decel", 10, 250), ("btn_accel", 406, 250), ("btn_nitrous", 330, 266),
                           ("btn_doubler", 280, 266), ("btn_wrench", 230, 266), ("btn_pause", 440, 6),
                           ("health_back", 10, 10), ("hud_plate", 190, 6), ("icon_coin", 196, 9),
                           ("siren1", 60, 40)):
            im.alpha_composite(frame(folder, "hud" if not name.startswith("siren") else "trucks", name),
                               (x * scale, y * scale))
        hf = frame(folder, "hud", "health_front")
        im.alpha_composite(hf.crop((0, 0, hf.width * 7 // 10, hf.height)), (14 * scale, 14 * scale))
        out.paste(im, (((n - 1) % 2) * W, ((n - 1) // 2) * H))
    out.convert("RGB").save(target)
    print(f"scenes on {target}")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets/published"
    res = sys.argv[2] if len(sys.argv) > 2 else "hd"
    target = sys.argv[3] if len(sys.argv) > 3 else f"build/contact-{res}.png"
    scene_target = sys.argv[4] if len(sys.argv) > 4 else f"build/scenes-{res}.png"
    os.makedirs(os.path.dirname(target) or ".", exist_ok=True)
    folder = os.path.join(root, res)
    contact(folder, target)
    scenes(folder, scene_target, {"sd": 1, "hd": 2, "ipadhd": 4}[res])


if __name__ == "__main__":
    main()
