"""The five locations: sky, three parallax bands (far, middle, near) that repeat
end to end, the repeating earth and top-band textures of the terrain, and the
map pictures."""
import math
import random

from svgkit import (OUT, circle, doc, ellipse, f, group, lin_grad, line, path, periodic_profile,
                    poly_d, rect, ridge_path, rounded_poly, shade, star_points, text, wrap_copies)

BW = 720          # a band is three 240-point pieces laid end to end
# Every band is laid from the bottom of the screen (the game starts all three at
# one point), so the nearer bands are tall enough, with filled bottoms, for their
# hills to rise above the terrain in front of them.
BAND_H = {"far": 170, "mid": 165, "near": 135}
SKY = (32, 360)
EARTH = 128       # earth texture: 128 x 128 points, repeats in both directions
TOP = (128, 32)   # top band: 128 x 32 points, repeats along x

NAMES = {1: "Green Valley", 2: "Autumn Orchard", 3: "Red Canyon", 4: "Frosty Pines",
         5: "Moon Base"}

PAL = {
    1: dict(sky=("#5cc3ff", "#d8f3ff"), far=("#9cc4e4", "#7fb0d8"), mid="#72c24a",
            near="#4fa83a", top="#5bbf3a", top_dark="#3a8f27", earth="#8a5a32",
            earth_dark="#6e4526", pebble="#b58a5c"),
    2: dict(sky=("#ff9f5a", "#ffe6b8"), far=("#c79bbd", "#a97fa6"), mid="#e0983c",
            near="#c96a2a", top="#d8a73a", top_dark="#a8741f", earth="#9c4a2c",
            earth_dark="#7c3620", pebble="#c7764d"),
    3: dict(sky=("#4fb3f5", "#ffe9b0"), far=("#e8a37a", "#d98a62"), mid="#d0703f",
            near="#b5532e", top="#f0c070", top_dark="#c9943f", earth="#b5532e",
            earth_dark="#8f3c20", pebble="#e08a5a"),
    4: dict(sky=("#8fcdf0", "#f0fbff"), far=("#b4c6e4", "#93aad2"), mid="#e9f3fb",
            near="#d4e6f4", top="#f6fcff", top_dark="#a9c6de", earth="#5a4a5a",
            earth_dark="#433644", pebble="#8a7890"),
    5: dict(sky=("#0b0620", "#3b2a6e"), far=("#5d5878", "#4a4566"), mid="#8d89a3",
            near="#aaa6bd", top="#cfcbdc", top_dark="#8d89a3", earth="#4b4860",
            earth_dark="#38354a", pebble="#6d6987"),
}


# ---------------------------------------------------------------- props

def tree(x, y, s, leaf, trunk="#8a5a32"):
    return (rect(x - 1.6 * s, y - 10 * s, 3.2 * s, 10 * s, trunk, 1 * s, sw=1.6)
            + circle(x, y - 15 * s, 8 * s, leaf, OUT, 1.8)
            + circle(x - 5 * s, y - 11 * s, 5.5 * s, leaf, OUT, 1.8)
            + circle(x + 5 * s, y - 11 * s, 5.5 * s, leaf, OUT, 1.8)
            + path(f"M{f(x - 10 * s)},{f(y - 10 * s)} L{f(x + 10 * s)},{f(y - 10 * s)}", "none",
                   leaf, 3 * s)
            + circle(x - 3 * s, y - 18 * s, 2.4 * s, shade(leaf, 0.35), "none", 0))


def fruit_tree(x, y, s, leaf, fruit):
    out = tree(x, y, s, leaf)
    for dx, dy in ((-4, -14), (3, -17), (5, -10), (-6, -9)):
        out += circle(x + dx * s, y + dy * s, 1.5 * s, fruit, OUT, 0.8)
    return out


def pine(x, y, s, leaf, snow=None):
    out = rect(x - 1.5 * s, y - 5 * s, 3 * s, 5 * s, "#6e4526", 0.5, sw=1.4)
    for i, (w, top, bot) in enumerate(((10, -30, -16), (8, -36, -22), (6, -42, -30))):
        pts = [(x, y + top * s), (x + w * s, y + bot * s), (x - w * s, y + bot * s)]
        out += path(poly_d(pts), leaf, OUT, 1.6)
        if snow:
            sp = [(x, y + top * s), (x + w * 0.45 * s, y + (top + (bot - top) * 0.45) * s),
                  (x, y + (top + (bot - top) * 0.35) * s),
                  (x - w * 0.45 * s, y + (top + (bot - top) * 0.45) * s)]
            out += path(poly_d(sp), snow, "none", 0)
    return out


def bush(x, y, s, leaf):
    return (circle(x - 5 * s, y - 3 * s, 5 * s, leaf, OUT, 1.6)
            + circle(x + 5 * s, y - 3 * s, 5 * s, leaf, OUT, 1.6)
            + circle(x, y - 6 * s, 6 * s, leaf, OUT, 1.6)
            + rect(x - 10 * s, y - 3 * s, 20 * s, 3 * s, leaf, stroke=None)
            + circle(x - 2 * s, y - 8 * s, 1.8 * s, shade(leaf, 0.35), "none", 0))


def fence_run(x, y, n, colour="#f7f1e3"):
    out = ""
    for i in range(n):
        px = x + i * 12
        out += rect(px, y - 14, 3, 14, colour, 0.8, sw=1.4)
    out += rect(x - 2, y - 11, n * 12, 2.4, colour, 0.8, sw=1.2)
    out += rect(x - 2, y - 6, n * 12, 2.4, colour, 0.8, sw=1.2)
    return out


def barn(x, y, s=1.0):
    w, h = 34 * s, 22 * s
    return (path(poly_d([(x - w / 2, y), (x - w / 2, y - h), (x, y - h - 12 * s), (x + w / 2, y - h),
                         (x + w / 2, y)]), "#d9432e", OUT, 1.8)
            + path(poly_d([(x - w / 2 - 2, y - h + 1), (x, y - h - 13 * s), (x + w / 2 + 2, y - h + 1)],
                          False), "none", "#f7f1e3", 2.4)
            + rect(x - 6 * s, y - 13 * s, 12 * s, 13 * s, "#f7f1e3", 0.5, sw=1.4)
            + line(x - 6 * s, y - 13 * s, x + 6 * s, y, "#d9432e", 1.4)
            + line(x + 6 * s, y - 13 * s, x - 6 * s, y, "#d9432e", 1.4)
            + rect(x - 4 * s, y - h - 6 * s, 8 * s, 5 * s, "#fff3a0", 0.5, sw=1.2))


def silo(x, y, s=1.0):
    return (rect(x - 6 * s, y - 34 * s, 12 * s, 34 * s, "#c9ced6", 1, sw=1.8)
            + path(f"M{f(x - 6 * s)},{f(y - 34 * s)} Q{f(x)},{f(y - 44 * s)} {f(x + 6 * s)},{f(y - 34 * s)} Z",
                   "#8a9099", OUT, 1.8)
            + line(x - 6 * s, y - 24 * s, x + 6 * s, y - 24 * s, "#8a9099", 1.2)
            + line(x - 6 * s, y - 12 * s, x + 6 * s, y - 12 * s, "#8a9099", 1.2))


def hay(x, y, s=1.0):
    return (rect(x - 7 * s, y - 9 * s, 14 * s, 9 * s, "#f2c84b", 2 * s, sw=1.5)
            + line(x - 5 * s, y - 4.5 * s, x + 5 * s, y - 4.5 * s, "#c9943f", 1))


def pumpkin(x, y, s=1.0):
    return (ellipse(x, y - 4 * s, 6 * s, 4.2 * s, "#ff8c1a", OUT, 1.4)
            + line(x, y - 8 * s, x, y - 2 * s, "#c96a2a", 1)
            + rect(x - 0.8 * s, y - 10 * s, 1.6 * s, 2.5 * s, "#4fa83a", 0.4, sw=0.8))


def cactus(x, y, s, colour="#4fa83a"):
    return (rect(x - 3 * s, y - 26 * s, 6 * s, 26 * s, colour, 3 * s, sw=1.6)
            + path(f"M{f(x - 3 * s)},{f(y - 12 * s)} L{f(x - 8 * s)},{f(y - 12 * s)} "
                   f"L{f(x - 8 * s)},{f(y - 20 * s)}", "none", OUT, 5.6 * s)
            + path(f"M{f(x - 3 * s)},{f(y - 12 * s)} L{f(x - 8 * s)},{f(y - 12 * s)} "
                   f"L{f(x - 8 * s)},{f(y - 20 * s)}", "none", colour, 3 * s)
            + path(f"M{f(x + 3 * s)},{f(y - 16 * s)} L{f(x + 8 * s)},{f(y - 16 * s)} "
                   f"L{f(x + 8 * s)},{f(y - 23 * s)}", "none", OUT, 5.6 * s)
            + path(f"M{f(x + 3 * s)},{f(y - 16 * s)} L{f(x + 8 * s)},{f(y - 16 * s)} "
                   f"L{f(x + 8 * s)},{f(y - 23 * s)}", "none", colour, 3 * s)
            + line(x - 1, y - 23 * s, x - 1, y - 4 * s, shade(colour, 0.3), 1))


def rock(x, y, s, colour):
    pts = [(x - 9 * s, y, 1), (x - 8 * s, y - 5 * s, 2), (x - 3 * s, y - 9 * s, 2),
           (x + 4 * s, y - 8 * s, 2), (x + 9 * s, y - 3 * s, 2), (x + 9 * s, y, 1)]
    return (path(rounded_poly(pts), colour, OUT, 1.6)
            + path(f"M{f(x - 5 * s)},{f(y - 5 * s)} L{f(x - 2 * s)},{f(y - 7.5 * s)}", "none",
                   shade(colour, 0.4), 1.4))


def crater(x, y, rx, colour):
    return (ellipse(x, y, rx, rx * 0.32, shade(colour, -0.25), OUT, 1.2)
            + ellipse(x, y + rx * 0.06, rx * 0.7, rx * 0.2, shade(colour, -0.4), "none", 0))


def antenna(x, y):
    return (line(x, y, x, y - 26, "#7d7d86", 2.4)
            + path(f"M{f(x - 10)},{f(y - 30)} Q{f(x)},{f(y - 18)} {f(x + 10)},{f(y - 30)} Z",
                   "#e9eef5", OUT, 1.6)
            + circle(x, y - 32, 2, "#ff3b30", OUT, 1)
            + rect(x - 6, y - 4, 12, 4, "#7d7d86", 1, sw=1.4))


def moon_flag(x, y):
    return (line(x, y, x, y - 34, "#c9ced6", 2)
            + rect(x, y - 34, 16, 10, "#ffd23f", 1, sw=1.4)
            + path(poly_d(star_points(x + 8, y - 29, 3.2, 1.4)), "#e8412c", "none", 0))


def twinkle(x, y, r, colour="#ffffff"):
    return path(poly_d(star_points(x, y, r, r * 0.3, 4, 0)), colour, "none", 0)


def placed(items_fn, xs, reach):
    """Draw a prop at each x and again across the band seam where it overhangs."""
    out = ""
    for x in xs:
        for xx in wrap_copies(x, BW, reach):
            out += items_fn(xx)
    return out


# ---------------------------------------------------------------- bands

def far_band(n):
    p = PAL[n]
    H = BAND_H["far"]
    rnd = random.Random(100 + n)
    out = ""
    if n == 5:
        for _ in range(90):
            x, y = rnd.uniform(0, BW), rnd.uniform(2, 110)
            for xx in wrap_copies(x, BW, 3):
                out += circle(xx, y, rnd.choice((0.6, 0.8, 1.1)), "#ffffff", "none", 0,
                              f'opacity="{f(rnd.uniform(0.5, 1))}"')
        for x, y in ((60, 20), (300, 45), (520, 15), (700, 60)):
            out += twinkle(x, y, 4.5)
        out += circle(180, 52, 26, "#3d8fe0", OUT, 2.2)
        out += path("M162,40 Q172,30 184,36 Q190,46 178,50 Q168,58 160,52 Z", "#4fc35a", "none", 0)
        out += path("M188,62 Q198,56 204,64 Q198,74 188,70 Z", "#4fc35a", "none", 0)
        out += path("M160,38 A26,26 0 0 1 200,34", "none", "#ffffff", 2, 'opacity="0.6"')
        out += circle(600, 85, 12, "#e8a37a", OUT, 1.8)
        out += ellipse(600, 85, 22, 5, "none", OUT, 1.6) + ellipse(600, 85, 22, 5, "none", "#ffd23f", 1)
    if n == 3:
        out += circle(640, 40, 18, "#fff3a0", "none", 0, 'opacity="0.9"')
    if n in (1, 2, 4):
        for cx, cy in ((120, 30), (470, 50), (690, 24)):
            for xx in wrap_copies(cx, BW, 30):
                out += (ellipse(xx, cy, 22, 8, "#ffffff", OUT, 1.4)
                        + circle(xx - 8, cy - 5, 8, "#ffffff", OUT, 1.4)
                        + circle(xx + 6, cy - 7, 10, "#ffffff", OUT, 1.4)
                        + ellipse(xx, cy + 1, 21, 7, "#ffffff", "none", 0))
    back, front = p["far"]
    if n == 3:
        # Flat-topped mesas instead of peaks.
        for x0, w, top in ((40, 140, 80), (260, 110, 95), (420, 170, 70), (640, 120, 88)):
            for xx in wrap_copies(x0 + w / 2, BW, w / 2 + 20):
                x = xx - w / 2
                pts = [(x - 14, H, 0), (x, top + 14, 2), (x + 6, top, 2), (x + w - 6, top, 2),
                       (x + w, top + 14, 2), (x + w + 14, H, 0)]
                out += path(rounded_poly(pts), back, OUT, 2)
                out += rect(x + 6, top + 6, w - 12, 3, shade(back, -0.12), stroke=None)
        ridge = periodic_profile(BW, 140, [(8, 3, 0.4), (5, 7, 1.1)])
        out += path(ridge_path(ridge, H + 2), front, OUT, 2)
        return out
    peaks = [(0, 70), (70, 30), (150, 80), (230, 40), (320, 85), (400, 25), (480, 75), (560, 45),
             (650, 90), (710, 35)]
    pts = [(x - BW, y) for x, y in peaks[-2:]] + peaks + [(x + BW, y) for x, y in peaks[:2]]
    ridge = [(x, y + (0 if n != 5 else 30)) for x, y in pts]
    outline = ridge_path(ridge, H + 2)
    out += path(outline, back, OUT, 2)
    if n in (1, 4, 2):
        caps = "#ffffff" if n != 2 else "#f3e3f0"
        for i in range(1, len(ridge) - 1):
            x, y = ridge[i]
            if y < ridge[i - 1][1] and y < ridge[i + 1][1]:
                lx = x + (ridge[i - 1][0] - x) * 0.3
                ly = y + (ridge[i - 1][1] - y) * 0.3
                rx = x + (ridge[i + 1][0] - x) * 0.3
                ry = y + (ridge[i + 1][1] - y) * 0.3
                out += path(poly_d([(x, y), (rx, ry), (x + 4, (y + ry) / 2 + 6), (x - 2, y + 12),
                                    (lx, ly)]), caps, OUT, 1.4)
    if n == 5:
        for x in (90, 330, 560):
            out += crater(x, 135, 18, back)
    ridge2 = periodic_profile(BW, 128 if n != 5 else 140, [(10, 2, 0.3), (6, 5, 2.0), (3, 11, 0.7)])
    out += path(ridge_path(ridge2, H + 2), front, OUT, 2)
    return out


def mid_band(n):
    p = PAL[n]
    H = BAND_H["mid"]
    c = p["mid"]
    ridge = periodic_profile(BW, 70, [(14, 2, 0.0), (9, 3, 1.3), (4, 7, 0.4)])
    out = ""
    ybase = lambda x: 70 + 14 * math.sin(2 * math.pi * 2 * x / BW) + 9 * math.sin(
        2 * math.pi * 3 * x / BW + 1.3) + 4 * math.sin(2 * math.pi * 7 * x / BW + 0.4)
    if n == 1:
        out += placed(lambda x: barn(x, ybase(x) + 6), [150], 25)
        out += placed(lambda x: silo(x, ybase(x) + 6), [180, 610], 10)
        out += placed(lambda x: tree(x, ybase(x) + 5, 1.1, "#3f9a34"), [60, 330, 470, 700], 14)
    if n == 2:
        out += placed(lambda x: fruit_tree(x, ybase(x) + 5, 1.0, "#e8732c", "#e8412c"),
                      [40, 100, 160, 420, 480, 540], 12)
        out += placed(lambda x: barn(x, ybase(x) + 6, 0.9), [300], 22)
    if n == 3:
        for x0, w, top in ((120, 50, 20), (520, 36, 30)):
            for xx in wrap_copies(x0, BW, w):
                pts = [(xx - w / 2 - 8, 90, 0), (xx - w / 2, top + 8, 2), (xx - w / 2 + 4, top, 2),
                       (xx + w / 2 - 4, top, 2), (xx + w / 2, top + 8, 2), (xx + w / 2 + 8, 90, 0)]
                out += path(rounded_poly(pts), shade(c, 0.12), OUT, 2)
    if n == 4:
        out += placed(lambda x: pine(x, ybase(x) + 6, 1.0, "#2f7d5a", "#ffffff"),
                      [30, 70, 240, 280, 320, 500, 560, 690], 12)
    if n == 5:
        rnd = random.Random(55)
        for _ in range(9):
            # Boulders rest on the hills, not in the sky above them.
            x, s = rnd.uniform(0, BW), rnd.uniform(0.5, 0.9)
            y = ybase(x) + 3
            for xx in wrap_copies(x, BW, 12):
                out += ellipse(xx, y + 10, 6 * s, 1.5 * s, "#000000", "none", 0, 'opacity="0.25"')
                out += rock(xx, y, s, "#b3afc6")
    out += path(ridge_path(ridge, H + 2), c, OUT, 2)
    out += path(ridge_path([(x, y + 4) for x, y in ridge], H + 2), "none", shade(c, 0.35), 2,
                'opacity="0.6"')
    if n == 5:
        for x, dy, r in ((80, 30, 16), (260, 45, 22), (430, 28, 12), (600, 40, 20)):
            for xx in wrap_copies(x, BW, r):
                out += crater(xx, ybase(xx) + dy, r, c)
    if n == 1:
        for x in range(0, BW, 64):
            out += placed(lambda xx: hay(xx, ybase(xx) + 30, 0.8), [x + 20], 8)
    if n == 3:
        out += placed(lambda x: cactus(x, ybase(x) + 24, 0.6), [90, 380, 650], 8)
    if n == 4:
        out += placed(lambda x: ellipse(x, ybase(x) + 24, 16, 3.2, "#bfe3f7", OUT, 1.2),
                      [150, 420], 18)
    return out


def near_band(n):
    p = PAL[n]
    H = BAND_H["near"]
    c = p["near"]
    ridge = periodic_profile(BW, 62, [(6, 3, 0.7), (4, 8, 0.1), (2, 15, 2.0)])
    yb = lambda x: 62 + 6 * math.sin(2 * math.pi * 3 * x / BW + 0.7) + 4 * math.sin(
        2 * math.pi * 8 * x / BW + 0.1) + 2 * math.sin(2 * math.pi * 15 * x / BW + 2.0)
    out = ""
    if n == 1:
        out += placed(lambda x: tree(x, yb(x) + 4, 1.6, "#4aa83a"), [40, 300, 560], 18)
        out += placed(lambda x: bush(x, yb(x) + 4, 1.0, "#3f9a34"), [120, 400, 650], 12)
        out += placed(lambda x: fence_run(x, yb(x) + 4, 6), [170, 460], 70)
    if n == 2:
        out += placed(lambda x: fruit_tree(x, yb(x) + 4, 1.5, "#d9542b", "#ffd23f"), [60, 330, 590], 18)
        out += placed(lambda x: pumpkin(x, yb(x) + 3, 1.2), [150, 170, 420, 470, 700], 8)
        out += placed(lambda x: hay(x, yb(x) + 4, 1.2), [230, 520], 10)
    if n == 3:
        out += placed(lambda x: cactus(x, yb(x) + 4, 1.3), [70, 340, 600], 12)
        out += placed(lambda x: rock(x, yb(x) + 4, 1.4, "#c9643a"), [180, 450, 700], 14)
    if n == 4:
        out += placed(lambda x: pine(x, yb(x) + 4, 1.4, "#2a6e4f", "#ffffff"), [40, 90, 330, 560, 610], 15)
        out += placed(lambda x: fence_run(x, yb(x) + 4, 5, "#a0622d"), [180, 420], 60)
    if n == 5:
        out += placed(lambda x: rock(x, yb(x) + 4, 1.6, "#9a96ad"), [60, 300, 520], 16)
        out += placed(lambda x: antenna(x, yb(x) + 4), [200], 12)
        out += placed(lambda x: moon_flag(x, yb(x) + 4), [640], 18)
        rnd = random.Random(77)
        for _ in range(7):
            x, s = rnd.uniform(0, BW), rnd.uniform(0.35, 0.6)
            y = yb(x) + 2
            for xx in wrap_copies(x, BW, 8):
                out += rock(xx, y, s, "#c9c5da")
    out += path(ridge_path(ridge, H + 2), c, OUT, 2)
    out += path(ridge_path([(x, y + 3.5) for x, y in ridge], H + 2), "none", shade(c, 0.3), 2,
                'opacity="0.7"')
    rnd = random.Random(300 + n)
    for _ in range(26):
        x, y = rnd.uniform(0, BW), rnd.uniform(72, 86)
        for xx in wrap_copies(x, BW, 4):
            if n == 5:
                out += ellipse(xx, y, 3, 1, shade(c, -0.25), "none", 0)
            else:
                out += path(f"M{f(xx - 2)},{f(y)} L{f(xx)},{f(y - 4)} L{f(xx + 2)},{f(y)}", "none",
                            shade(c, -0.25), 1.2)
    return out


def sky(n):
    top, bottom = PAL[n]["sky"]
    w, h = SKY
    defs = lin_grad("sky", [(0, top), (1, bottom)])
    return doc(w, h, rect(0, 0, w, h, "url(#sky)", stroke=None), defs)


# ---------------------------------------------------------------- terrain textures

def earth(n):
    p = PAL[n]
    S = EARTH
    rnd = random.Random(500 + n)
    out = rect(0, 0, S, S, p["earth"], stroke=None)
    if n == 3:
        for y0, hh, col in ((10, 14, shade(p["earth"], 0.15)), (52, 10, p["earth_dark"]),
                            (86, 18, shade(p["earth"], 0.22))):
            pts = [(x, y0 + 3 * math.sin(2 * math.pi * 2 * x / S)) for x in range(0, S + 1, 4)]
            pts2 = [(x, y0 + hh + 3 * math.sin(2 * math.pi * 2 * x / S + 1)) for x in range(S, -1, -4)]
            out += path(poly_d(pts + pts2), col, "none", 0)
    # Blobs and pebbles, each drawn again across both seams so the tile repeats.
    for i in range(16):
        x, y, r = rnd.uniform(0, S), rnd.uniform(0, S), rnd.uniform(5, 12)
        for dx in (-S, 0, S):
            for dy in (-S, 0, S):
                out += ellipse(x + dx, y + dy, r, r * 0.6, p["earth_dark"], "none", 0, 'opacity="0.55"')
    for i in range(14):
        x, y, r = rnd.uniform(0, S), rnd.uniform(0, S), rnd.uniform(2.2, 4.5)
        for dx in (-S, 0, S):
            for dy in (-S, 0, S):
                if n == 5 and i % 3 == 0:
                    out += crater(x + dx, y + dy, r * 2, p["earth"])
                else:
                    out += ellipse(x + dx, y + dy, r, r * 0.75, p["pebble"], OUT, 1.2)
                    out += ellipse(x + dx - r * 0.3, y + dy - r * 0.3, r * 0.35, r * 0.22, "#ffffff",
                                   "none", 0, 'opacity="0.5"')
    if n == 4:
        for i in range(6):
            x, y = rnd.uniform(0, S), rnd.uniform(0, S)
            for dx in (-S, 0, S):
                for dy in (-S, 0, S):
                    out += twinkle(x + dx, y + dy, 3.2, "#bfe3f7")
    return doc(S, S, out)


def top_band(n):
    p = PAL[n]
    w, h = TOP
    rnd = random.Random(700 + n)
    # Lower edge: a wavy fringe that repeats every 128 points; transparent below
    # so the earth texture shows through.
    fringe = []
    for i in range(0, 33):
        x = i * 4
        y = 19 + 3 * math.sin(2 * math.pi * 4 * x / w) + (2 if i % 2 else 0)
        fringe.append((x, y))
    body = [(0, 0)] + fringe + [(w, 0)]
    out = path(poly_d(body), p["top"], "none", 0)
    out += path(poly_d(fringe, False), "none", p["top_dark"], 2.4)
    out += rect(0, 0, w, 2.6, OUT, stroke=None)
    out += rect(0, 2.6, w, 2.2, shade(p["top"], 0.35), stroke=None)
    for i in range(12):
        x = rnd.uniform(0, w)
        for xx in wrap_copies(x, w, 4):
            if n in (1, 2):
                out += path(f"M{f(xx - 2)},{f(12)} L{f(xx)},{f(7)} L{f(xx + 2)},{f(12)}", "none",
                            p["top_dark"], 1.2)
            elif n == 3:
                out += circle(xx, rnd.uniform(8, 15), 1, p["top_dark"], "none", 0)
            elif n == 4:
                out += circle(xx, rnd.uniform(8, 15), 1.1, "#cfe6f5", "none", 0)
            else:
                out += crater(xx, rnd.uniform(9, 14), 3, p["top"])
    return doc(w, h, out)


# ---------------------------------------------------------------- map pictures

def vignette(n, w, h, uid):
    """A small framed landscape of the location, built from its own bands."""
    top, bottom = PAL[n]["sky"]
    defs = (lin_grad(f"vs{uid}", [(0, top), (1, bottom)])
            + f'<clipPath id="vc{uid}"><rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="8"/></clipPath>')
    k = (h - 8) / 200
    items = rect(0, 0, w, h, f"url(#vs{uid})", stroke=None)
    items += f'<g transform="translate(-6,{f(h * 0.02)}) scale({f(k * 0.9)})">{far_band(n)}</g>'
    items += f'<g transform="translate(-40,{f(h * 0.30)}) scale({f(k * 0.95)})">{mid_band(n)}</g>'
    items += f'<g transform="translate(-120,{f(h * 0.55)}) scale({f(k * 1.1)})">{near_band(n)}</g>'
    body = f'<g clip-path="url(#vc{uid})">{items}</g>'
    body += rect(3, 3, w - 6, h - 6, "none", 8, sw=3)
    body += rect(5.5, 5.5, w - 11, h - 11, "none", 6.5, "#ffffff", 1.2, 'opacity="0.6"')
    return defs, body


def map_picture(n, locked):
    w, h = 110, 74
    defs, body = vignette(n, w, h, f"{n}{'l' if locked else 'o'}")
    badge = circle(14, 14, 10, "#ffd23f", OUT, 2) + text(14, 18.5, str(n), 13, "#ffffff")
    if locked:
        defs += ('<filter id="grey"><feColorMatrix type="matrix" values="0.2 0.45 0.1 0 0  '
                 '0.2 0.45 0.1 0 0  0.22 0.45 0.12 0 0.02  0 0 0 1 0"/></filter>')
        body = f'<g filter="url(#grey)">{body}</g>'
        body += rect(3, 3, w - 6, h - 6, "#000000", 8, "none", 0, 'opacity="0.25"')
        body += padlock(w / 2, h / 2 + 4, 1.3)
        badge = circle(14, 14, 10, "#9a9aa3", OUT, 2) + text(14, 18.5, str(n), 13, "#ffffff")
    return doc(w, h, body + badge, defs)


def padlock(x, y, s):
    return (path(f"M{f(x - 6 * s)},{f(y - 4 * s)} L{f(x - 6 * s)},{f(y - 10 * s)} "
                 f"Q{f(x - 6 * s)},{f(y - 17 * s)} {f(x)},{f(y - 17 * s)} "
                 f"Q{f(x + 6 * s)},{f(y - 17 * s)} {f(x + 6 * s)},{f(y - 10 * s)} "
                 f"L{f(x + 6 * s)},{f(y - 4 * s)}", "none", OUT, 5 * s)
            + path(f"M{f(x - 6 * s)},{f(y - 4 * s)} L{f(x - 6 * s)},{f(y - 10 * s)} "
                   f"Q{f(x - 6 * s)},{f(y - 17 * s)} {f(x)},{f(y - 17 * s)} "
                   f"Q{f(x + 6 * s)},{f(y - 17 * s)} {f(x + 6 * s)},{f(y - 10 * s)} "
                   f"L{f(x + 6 * s)},{f(y - 4 * s)}", "none", "#cfd6dd", 2.6 * s)
            + rect(x - 10 * s, y - 5 * s, 20 * s, 15 * s, "#ffd23f", 3 * s, sw=2)
            + circle(x, y + 1 * s, 2.4 * s, OUT, "none", 0)
            + rect(x - 1 * s, y + 1 * s, 2 * s, 5 * s, OUT, stroke=None))


def build(out):
    for n in range(1, 6):
        atlas = f"location{n}"
        out.add(f"location{n}_sky", sky(n), f"file:location{n}_sky.png")
        for band, fn in (("far", far_band), ("mid", mid_band), ("near", near_band)):
            out.add(f"location{n}_{band}", doc(BW, BAND_H[band], fn(n)), atlas, split=3)
        out.add(f"location{n}_earth", earth(n), f"file:location{n}_earth.png")
        out.add(f"location{n}_top", top_band(n), f"file:location{n}_top.png")
        out.add(f"loc{n}_on", map_picture(n, False), "showroom")
        out.add(f"loc{n}_off", map_picture(n, True), "showroom")
