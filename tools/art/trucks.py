"""Trucks, their wheels, ghosts and showroom pictures, the police car, the siren
beacon, cargo, the checkpoint fence and the record flag."""
import math

from svgkit import (OUT, circle, doc, ellipse, f, group, line, path, poly_d, rect, rounded_poly,
                    shade, star_points, text)

WELL = "#3a2622"
GLASS = "#bfe9ff"
CHROME = "#cfd6dd"
WOOD = "#c98b4a"
TIRE = "#2e2b30"

# Each truck faces right (the front is at the right). Coordinates are SVG points
# inside the body canvas (y down). Axles are the wheel centres in that canvas.
TRUCKS = {
    1: dict(kind="pickup", w=92, h=40, bottom=31, colour="#e63b2e",
            rear=(22, 30, 11.5), front=(72, 30, 11.5), wheel="dish", hub="#d9dde2",
            outline=[(2, 31, 0), (2, 16, 2), (44, 16, 1), (47, 5, 3), (61, 5, 3), (68, 15, 2),
                     (86, 17, 3), (90, 22, 2), (90, 31, 0)],
            windows=[[(50, 8), (60, 8), (64.5, 14.5), (50, 14.5)]], door=(46, 68)),
    2: dict(kind="flatbed", w=100, h=40, bottom=31, colour="#2f7de1",
            rear=(9.8, 54.8, 44.5), front=(100.4, 54.8, 44.5), wheel="steel", hub="#f2f2f2",
            outline=[(2, 31, 0), (2, 21, 1), (57, 21, 0), (59, 5, 3), (74, 5, 3), (82, 16, 2),
                     (95, 18, 3), (98, 23, 2), (98, 31, 0)],
            windows=[[(62, 8), (73, 8), (78, 15), (62, 15)]], door=(58, 82)),
    3: dict(kind="tow truck", w=96, h=44, bottom=35, colour="#f5c518",
            rear=(10.1, 59.7, 36), front=(92.9, 59.7, 36), wheel="steel", hub="#e8412c",
            outline=[(2, 35, 0), (2, 22, 2), (46, 22, 1), (49, 8, 3), (64, 8, 3), (71, 19, 2),
                     (90, 21, 3), (94, 26, 2), (94, 35, 0)],
            windows=[[(52, 11), (63, 11), (67.5, 18.5), (52, 18.5)]], door=(48, 71)),
    4: dict(kind="farm truck", w=94, h=42, bottom=33, colour="#3fa34d",
            rear=(14.1, 54.2, 41), front=(103.4, 54.2, 41), wheel="whitewall", hub="#c8362b",
            outline=[(2, 33, 0), (2, 18, 1), (44, 18, 1), (46, 6, 5), (62, 6, 5), (66, 16, 3),
                     (80, 17, 6), (88, 20, 6), (92, 27, 3), (92, 33, 0)],
            windows=[[(49, 9), (60, 9), (63.5, 15.5), (49, 15.5)]], door=(45, 66)),
    5: dict(kind="heavy hauler", w=114, h=48, bottom=37, colour="#f08a24",
            rear=(13.9, 80.5, 54), front=(133.9, 80.5, 54), wheel="chrome", hub=CHROME,
            outline=[(2, 37, 0), (2, 22, 1), (64, 22, 1), (66, 7, 2), (70, 4, 2), (86, 4, 2),
                     (90, 18, 2), (108, 20, 3), (112, 25, 2), (112, 37, 0)],
            windows=[[(72, 7), (84, 7), (86.5, 16), (72, 16)]], door=(66, 90)),
    6: dict(kind="van", w=92, h=42, bottom=33, colour="#f4f4ef",
            rear=(-2, 56, 37), front=(94, 56, 37), wheel="hubcap", hub="#e8e8e8",
            outline=[(2, 33, 0), (2, 9, 2), (6, 5, 4), (64, 5, 4), (76, 16, 3), (88, 19, 3),
                     (90, 24, 2), (90, 33, 0)],
            windows=[[(9, 9), (25, 9), (25, 17), (9, 17)], [(29, 9), (46, 9), (46, 17), (29, 17)],
                     [(52, 9), (63, 9), (72, 17), (52, 17)]], door=(49, 76)),
    7: dict(kind="monster truck", w=98, h=30, bottom=26, colour="#8e3bd8",
            rear=(10.7, 51.6, 38), front=(96.6, 51.6, 38), wheel="knobby", hub="#cfd6dd",
            outline=[(1, 26, 0), (1, 12, 2), (42, 12, 1), (45, 2, 3), (60, 2, 3), (67, 11, 2),
                     (90, 13, 3), (96, 17, 2), (96, 26, 0)],
            windows=[[(48, 4.5), (59, 4.5), (63.5, 10.5), (48, 10.5)]], door=(44, 67)),
    8: dict(kind="jeep", w=86, h=40, bottom=31, colour="#7a8f2a",
            rear=(13.8, 58.2, 44.5), front=(112.4, 58.2, 44.5), wheel="knobby", hub="#4e5c1b",
            outline=[(2, 31, 0), (2, 14, 2), (40, 14, 1), (42, 18, 0), (54, 18, 0), (57, 7, 1),
                     (60, 7, 1), (60, 16, 0), (80, 16, 3), (84, 20, 2), (84, 31, 0)],
            windows=[], door=(40, 58)),
    9: dict(kind="dump truck", w=98, h=42, bottom=33, colour="#1f9aa8",
            rear=(9.7, 61.8, 36), front=(100, 61.8, 36), wheel="steel", hub="#f2b134",
            outline=[(2, 33, 0), (2, 24, 0), (58, 24, 0), (60, 7, 3), (74, 7, 3), (80, 18, 2),
                     (94, 20, 3), (97, 25, 2), (97, 33, 0)],
            windows=[[(63, 10), (73, 10), (77, 17), (63, 17)]], door=(59, 80)),
    10: dict(kind="big rig", w=120, h=46, bottom=35, colour="#34323f",
             rear=(13.7, 62.8, 41), front=(116.7, 62.8, 41), wheel="spoke", hub="#e8b53a",
             outline=[(2, 35, 0), (2, 20, 1), (62, 20, 1), (64, 6, 2), (66, 3, 2), (80, 3, 2),
                      (84, 8, 2), (86, 17, 2), (112, 18, 6), (118, 24, 2), (118, 35, 0)],
             windows=[[(68, 6), (79, 6), (82, 15), (68, 15)]], door=(63, 86)),
}


def arch(cx, cy, R, bottom, n=14):
    """Points of a wheel arch cut into the body's bottom edge, right to left."""
    dy = bottom - cy
    w = math.sqrt(max(R * R - dy * dy, 1.0))
    th_r = math.atan2(dy, w)
    pts = []
    for i in range(n + 1):
        t = i / n
        th = th_r - t * (math.pi + 2 * th_r)
        pts.append((cx + R * math.cos(th), cy + R * math.sin(th), 0))
    return pts


def arch_radius(t, r):
    """A wheel well 2.2 points clear of the tyre; a truck on big tyres keeps a small
    well ("arch") and its tyres stand in front of the lower body."""
    return min(r + 2.2, t.get("arch", r + 2.2))


def body_outline(t):
    B = t["bottom"]
    pts = list(t["outline"])
    arches = sorted([t["front"], t["rear"]], key=lambda a: -a[0])
    bottom = []
    for cx, cy, r in arches:
        bottom += arch(cx, cy, arch_radius(t, r), B)
    return rounded_poly(pts + bottom)


def wells(t):
    out = []
    B = t["bottom"]
    for cx, cy, r in (t["rear"], t["front"]):
        pts = arch(cx, cy, arch_radius(t, r), B)
        out.append(path(poly_d([(p[0], p[1]) for p in pts]), WELL, stroke=None))
    return "".join(out)


def body_parts(n, t, uid):
    """The body drawing of truck n (without wheels); uid keeps clip ids unique."""
    c = t["colour"]
    dark = shade(c, -0.28)
    outline = body_outline(t)
    cid = f"clip{uid}"
    defs = f'<clipPath id="{cid}"><path d="{outline}"/></clipPath>'
    W, B = t["w"], t["bottom"]
    items = [wells(t)]
    behind = []
    front = []
    k = t["kind"]
    # Add-ons drawn behind the body.
    if k == "tow truck":
        behind.append(line(38, 22, 11, 4, OUT, 6.5) + line(38, 22, 11, 4, "#7d7d86", 3.5))
        behind.append(line(10, 4, 9, 17, OUT, 1.2))
    if k == "jeep":
        behind.append(path("M24,15 L27,3 L45,3 L49,18", "none", OUT, 5.5))
        behind.append(path("M24,15 L27,3 L45,3 L49,18", "none", "#55585f", 3))
    if k == "heavy hauler":
        behind.append(rect(61.5, 0.5, 4, 22, CHROME, 1.5, sw=1.5))
    if k == "big rig":
        behind.append(rect(58.5, 0.5, 3.5, 20, CHROME, 1.5, sw=1.5))
        behind.append(rect(54, 2.5, 3.5, 18, CHROME, 1.5, sw=1.5))
    items += behind
    items.append(path(outline, c, OUT, 2.2))
    # Two-tone cartoon shading: darker lower third, light rim on top.
    shading = [rect(0, B - (B - 4) * 0.36, W, 60, dark, stroke=None),
               rect(0, 0, W, 3.2, shade(c, 0.35), stroke=None, extra='opacity="0.55"')]
    if k == "van":
        shading.append(rect(0, 20, W, 4.5, "#2f7de1", stroke=None))
    if k == "monster truck":
        shading.append(path("M44,12.5 L93,12.5 Q86,14 80,14.5 Q86,16 78,17 Q70,16.5 66,18.5 "
                            "Q60,17 54,19 Q50,16 44,17 Z", "#ff9f1c", stroke=None))
        shading.append(path("M44,13.2 L84,13.2 Q78,14.4 72,15.3 Q66,15 60,16.6 Q54,15.2 44,15.8 Z",
                            "#ffe066", stroke=None))
    if k == "jeep":
        for cx, cy, rx in ((12, 20, 5), (30, 24, 6), (70, 20, 5), (50, 27, 4)):
            shading.append(ellipse(cx, cy, rx, rx * 0.6, "#5b6b1c", stroke=None))
    if k == "big rig":
        shading.append(rect(0, 26, W, 1.6, "#e8b53a", stroke=None))
    items.append(f'<g clip-path="url(#{cid})">' + "".join(shading) + "</g>")
    items.append(path(outline, "none", OUT, 2.2))
    # Door seam and handle.
    d0, d1 = t["door"]
    items.append(line(d0 + 1, B - 2, d0 + 1, B - 14, shade(c, -0.45), 1))
    items.append(rect(d0 + 4, B - 12, 4, 1.6, shade(c, -0.5), 0.8, stroke=None))
    for wpts in t["windows"]:
        items.append(path(rounded_poly([(x, y, 1.6) for x, y in wpts]), GLASS, OUT, 1.6))
        x0 = min(p[0] for p in wpts)
        y0 = min(p[1] for p in wpts)
        y1 = max(p[1] for p in wpts)
        items.append(line(x0 + 3, y1 - 1.5, x0 + 6, y0 + 1.5, "#ffffff", 1.4, 'opacity="0.85"'))
    # Lights and bumpers.
    fx = max(p[0] for p in t["outline"])
    rx0 = min(p[0] for p in t["outline"])
    items.append(rect(fx - 3.5, B - 10, 3.5, 3.5, "#fff3a0", 1, sw=1.2))
    items.append(rect(rx0, B - 12, 2.8, 4, "#ff4d4d", 0.8, sw=1.2))
    items.append(rect(fx - 5, B - 3.5, 7, 3.5, CHROME, 1.2, sw=1.4))
    items.append(rect(rx0 - 1.5, B - 3.5, 6, 3.5, CHROME, 1.2, sw=1.4))
    # Kind-specific details drawn over the body.
    if k == "pickup":
        front.append(line(5, 19, 42, 19, shade(c, -0.4), 1))
        front.append(rect(76, 19, 8, 4, shade(c, -0.45), 1, stroke=None))
    if k == "flatbed":
        front.append(rect(1.5, 18, 57, 4, WOOD, 1, sw=1.5))
        for x in (3, 53):
            front.append(rect(x, 10, 3.2, 9, WOOD, 0.8, sw=1.3))
    if k == "tow truck":
        front.append(rect(54, 5, 8, 3.2, "#ff8c1a", 1, sw=1.3))
        front.append(path("M6,17 Q6,22 10,22 Q13,22 13,19", "none", OUT, 1.6))
        for i in range(4):
            front.append(path(poly_d([(4 + i * 10, 28), (9 + i * 10, 28), (6 + i * 10, 33),
                                      (1 + i * 10, 33)]), OUT, stroke=None, extra='opacity="0.55"'))
    if k == "farm truck":
        for x in (3, 15, 27, 39):
            front.append(rect(x, 7, 3.2, 12, WOOD, 0.8, sw=1.3))
        for y in (8.5, 13):
            front.append(rect(2.5, y, 41, 2.6, shade(WOOD, 0.15), 0.8, sw=1.2))
        front.append(circle(86, 21, 2.6, "#fff3a0", sw=1.2))
    if k == "heavy hauler":
        front.append(rect(1.5, 18, 63, 3, "#6d6f78", 1, sw=1.3))
        for x in (4, 20, 36, 52):
            front.append(rect(x, 14, 2.6, 6, "#6d6f78", 0.6, sw=1.2))
        front.append(rect(57, 28, 14, 6, CHROME, 2.5, sw=1.4))
        for x in (102, 105, 108):
            front.append(line(x, 22, x, 30, shade(c, -0.5), 1))
    if k == "van":
        front.append(line(6, 2.5, 62, 2.5, "#6d6f78", 1.8))
        for x in (10, 34, 58):
            front.append(line(x, 2.5, x, 5.5, "#6d6f78", 1.4))
    if k == "monster truck":
        front.append(rect(36, 24, 26, 5, "#55585f", 1.5, sw=1.4))
    if k == "jeep":
        front.append(line(57, 8, 57, 17, OUT, 1.5))
        for x in (66, 70, 74):
            front.append(line(x, 18.5, x + 2, 18.5, shade(c, -0.5), 1))
        front.append(rect(4, 17, 7, 9, "#55585f", 1, sw=1.3))
    if k == "dump truck":
        box = [(1, 8, 1), (57, 8, 1), (55, 25, 0), (3, 25, 0)]
        front.append(path(rounded_poly(box), "#f2b134", OUT, 1.8))
        for x in (12, 24, 36, 48):
            front.append(line(x, 10, x - 0.5, 23, shade("#f2b134", -0.3), 1.4))
        front.append(rect(0.5, 7, 57.5, 2.8, shade("#f2b134", 0.3), 1, sw=1.4))
    if k == "big rig":
        front.append(rect(1.5, 17, 61, 3.2, WOOD, 1, sw=1.3))
        for x in (110, 113):
            front.append(line(x, 20, x, 29, CHROME, 1.2))
        for sx in (20, 42):
            front.append(path(poly_d(star_points(sx, 27.5, 4, 1.8)), "#e8b53a", OUT, 1))
    items += front
    return defs, "".join(items)


def tire_teeth(r, n, depth):
    pts = []
    for i in range(n * 2):
        a = 2 * math.pi * i / (n * 2)
        rr = r if i % 2 == 0 else r - depth
        pts.append((rr * math.cos(a), rr * math.sin(a)))
    return pts


def wheel_parts(r, style, hub, cx, cy):
    """A wheel drawn around (cx, cy); spokes show its turning."""
    items = []
    if style == "knobby":
        teeth = tire_teeth(r, 16 if r > 15 else 12, r * 0.12)
        items.append(path(poly_d([(cx + x, cy + y) for x, y in teeth]), TIRE, OUT, 1.8))
        items.append(circle(cx, cy, r * 0.8, shade(TIRE, 0.12), "none", 0))
    else:
        items.append(circle(cx, cy, r - 0.9, TIRE, OUT, 1.8))
        for i in range(10):
            a = 2 * math.pi * i / 10
            items.append(line(cx + (r - 3.2) * math.cos(a), cy + (r - 3.2) * math.sin(a),
                              cx + (r - 1.6) * math.cos(a), cy + (r - 1.6) * math.sin(a),
                              "#4a464e", 1.1))
    if style == "whitewall":
        items.append(circle(cx, cy, r * 0.66, "#f3efe2", OUT, 1))
    hr = r * (0.52 if style != "knobby" else 0.5)
    items.append(circle(cx, cy, hr, hub, OUT, 1.4))
    spokes = {"dish": 5, "steel": 4, "whitewall": 8, "chrome": 8, "hubcap": 3, "knobby": 6,
              "spoke": 5}[style]
    dark = shade(hub, -0.45)
    for i in range(spokes):
        a = 2 * math.pi * i / spokes - math.pi / 2
        if style in ("whitewall", "spoke", "knobby"):
            items.append(line(cx, cy, cx + hr * 0.9 * math.cos(a), cy + hr * 0.9 * math.sin(a),
                              dark, max(1.0, r * 0.08)))
        else:
            items.append(circle(cx + hr * 0.58 * math.cos(a), cy + hr * 0.58 * math.sin(a),
                                max(0.9, r * 0.07), dark, "none", 0))
    items.append(circle(cx, cy, hr * 0.32, shade(hub, 0.4), OUT, 1))
    # One bright mark so the turning reads even when spokes blur.
    items.append(circle(cx + hr * 0.75, cy - hr * 0.2, max(0.8, r * 0.05), "#ffffff", "none", 0))
    return "".join(items)


def wheel_svg(r, style, hub):
    s = 2 * r + 2
    return doc(s, s, wheel_parts(r, style, hub, s / 2, s / 2))


def whole_truck(n, uid):
    """Body plus both wheels in one drawing; returns (defs, items, width, height)."""
    t = TRUCKS[n]
    defs, body = body_parts(n, t, uid)
    wheels = "".join(wheel_parts(r, t["wheel"], t["hub"], cx, cy)
                     for cx, cy, r in (t["rear"], t["front"]))
    axles = (t["rear"], t["front"])
    height = math.ceil(max(t["h"], max(cy + r for cx, cy, r in axles) + 1))
    # Big tyres may stand out past the ends of the body.
    left = math.floor(min(0, min(cx - r - 1 for cx, cy, r in axles)))
    right = math.ceil(max(t["w"], max(cx + r + 1 for cx, cy, r in axles)))
    items = body + wheels
    if left < 0:
        items = f'<g transform="translate({-left},0)">{items}</g>'
    return defs, items, right - left, height


GHOST_FILTER = ('<filter id="ghost" x="-5%" y="-5%" width="110%" height="110%">'
                '<feColorMatrix type="matrix" values="0.07 0.14 0.03 0 0.55  '
                '0.07 0.14 0.03 0 0.72  0.06 0.12 0.02 0 0.9  0 0 0 0.72 0"/></filter>')


def build(out):
    for n, t in TRUCKS.items():
        defs, body = body_parts(n, t, f"b{n}")
        out.add(f"truck{n}_body", doc(t["w"], t["h"], body, defs), "trucks")
        for which in ("rear", "front"):
            cx, cy, r = t[which]
            out.add(f"truck{n}_wheel_{which}", wheel_svg(r, t["wheel"], t["hub"]), "trucks")
        defs, items, w, h = whole_truck(n, f"g{n}")
        ghost = f'<g filter="url(#ghost)">{items}</g>'
        out.add(f"ghost_truck{n}", doc(w + 2, h + 2, f'<g transform="translate(1,1)">{ghost}</g>',
                                       defs + GHOST_FILTER), "trucks")
        # Showroom picture for the pre-play pages and the new-truck notice.
        defs, items, w, h = whole_truck(n, f"s{n}")
        cw, ch = 200, 104
        k = min(1.8, 188 / w, 94 / h)
        ox, oy = (cw - w * k) / 2, ch - 4 - h * k
        shadow = ellipse(cw / 2, ch - 5, w * k * 0.48, 4.5, "#000000", "none", 0, 'opacity="0.22"')
        out.add(f"select_truck{n}", doc(cw, ch, shadow + f'<g transform="translate({f(ox)},{f(oy)}) '
                                        f'scale({f(k)})">{items}</g>', defs), "showroom")
    out.add("cop", doc(82, 37, cop()[1], cop()[0]), "trucks")
    for i in range(1, 5):
        out.add(f"siren{i}", siren(i), "trucks")
    out.add("barrel", barrel(), "trucks")
    out.add("jug", jug(), "trucks")
    out.add("checkpointFence", fence(), "trucks")
    out.add("recordFlag", record_flag(), "trucks")
    out.geometry = {n: t for n, t in TRUCKS.items()}


def cop():
    t = dict(kind="cop", w=80, h=36, bottom=25, colour="#f4f4f4",
             rear=(17, 27, 9), front=(63, 27, 9),
             outline=[(1, 25, 0), (1, 15, 2), (18, 13, 3), (26, 5, 4), (50, 5, 4), (60, 13, 3),
                      (76, 15, 3), (79, 19, 2), (79, 25, 0)])
    outline = body_outline(t)
    defs = f'<clipPath id="copclip"><path d="{outline}"/></clipPath>'
    items = [wells(t), path(outline, "#f4f4f4", OUT, 2.2)]
    items.append('<g clip-path="url(#copclip)">' + rect(0, 16.5, 80, 20, "#26242e", stroke=None)
                 + rect(0, 16, 80, 1.2, "#ffd23f", stroke=None) + "</g>")
    items.append(path(outline, "none", OUT, 2.2))
    items.append(rect(31, 1, 16, 4.5, "#e8412c", 1.5, sw=1.4))
    items.append(rect(39, 1, 8, 4.5, "#2f7de1", 1.5, sw=1.4))
    for w in ([(28, 7.5, 1.5), (37, 7.5, 1.5), (37, 13, 1.5), (22, 13, 1.5)],
              [(40, 7.5, 1.5), (49, 7.5, 1.5), (56, 13, 1.5), (40, 13, 1.5)]):
        items.append(path(rounded_poly(w), GLASS, OUT, 1.5))
    items.append(path(poly_d(star_points(40, 20.5, 3.6, 1.6)), "#ffd23f", OUT, 0.9))
    items.append(rect(76, 17.5, 3.5, 3, "#fff3a0", 1, sw=1.1))
    items.append(rect(0.5, 17.5, 2.5, 3, "#ff4d4d", 0.8, sw=1.1))
    for cx, cy, r in (t["rear"], t["front"]):
        items.append(wheel_parts(r, "hubcap", "#d9dde2", cx, cy))
    return defs, "".join(items)


def siren(i):
    """Beacon frames: red lit, red fading, blue lit, blue fading."""
    colour = "#ff3b30" if i <= 2 else "#2f8cff"
    lit = i in (1, 3)
    w, h = 48, 32
    glow_id = f"glow{i}"
    defs = (f'<radialGradient id="{glow_id}" cx="0.5" cy="0.55" r="0.5">'
            f'<stop offset="0" stop-color="{shade(colour, 0.6)}" stop-opacity="{0.95 if lit else 0.35}"/>'
            f'<stop offset="1" stop-color="{colour}" stop-opacity="0"/></radialGradient>')
    items = [ellipse(24, 17, 24, 15, f"url(#{glow_id})", "none", 0)]
    if lit:
        for a in range(-150, -20, 26):
            ra = math.radians(a)
            items.append(line(24 + 13 * math.cos(ra), 20 + 13 * math.sin(ra),
                              24 + 20 * math.cos(ra), 20 + 20 * math.sin(ra), shade(colour, 0.5), 2))
    dome = colour if lit else shade(colour, -0.35)
    items.append(path("M14,25 L14,17 Q14,8 24,8 Q34,8 34,17 L34,25 Z", dome, OUT, 2))
    items.append(path("M18,16 Q18,11.5 23,11", "none", "#ffffff", 1.8, 'opacity="0.8"'))
    items.append(rect(10, 24, 28, 6, "#55585f", 1.5, sw=2))
    return doc(w, h, "".join(items), defs)


def barrel():
    items = [path("M3,2 Q1,10 3,18 L13,18 Q15,10 13,2 Z", "#b86a2f", OUT, 1.6),
             path("M5,2.5 Q3.5,10 5,17.5", "none", shade("#b86a2f", 0.3), 1.2),
             path("M9,2.5 Q9.5,10 9,17.5", "none", shade("#b86a2f", -0.3), 1),
             rect(1.6, 5, 12.8, 2.2, "#7d7d86", 0.8, sw=1.1),
             rect(1.6, 12.8, 12.8, 2.2, "#7d7d86", 0.8, sw=1.1),
             ellipse(8, 2.2, 5, 1.4, "#d9924d", OUT, 1.2)]
    return doc(16, 20, "".join(items))


def jug():
    items = [path("M6,1 L8,1 L8,4 L6,4 Z", "#a0703c", OUT, 1),
             path("M4,6 Q7,2 10,6", "none", OUT, 1.4),
             path("M2,19 Q1,10 4,6 L10,6 Q13,10 12,19 Z", "#f3e3c0", OUT, 1.5),
             path("M4,6 L10,6 Q11.5,8 11.8,10 L2.2,10 Q2.5,8 4,6 Z", "#8a4b22", OUT, 1.2),
             path("M10,5.5 Q14,7 11.5,11", "none", OUT, 1.5),
             text(7, 16.5, "XXX", 4.2, "#8a4b22", None)]
    return doc(14, 20, "".join(items))


def fence():
    items = []
    for y in range(2):
        for x in range(6):
            col = "#26242e" if (x + y) % 2 == 0 else "#ffffff"
            items.append(rect(1 + x * 4.67, 3 + y * 5, 4.67, 5, col, stroke=None))
    items.append(rect(1, 3, 28, 10, "none", 1, sw=1.8))
    for x in (3, 24):
        items.append(rect(x, 12, 4, 43, "#a0622d", 1, sw=1.6))
    for y in (22, 33, 44):
        items.append(rect(0.8, y, 28.4, 6, "#f7f1e3", 1, sw=1.5))
        items.append(rect(11, y + 0.8, 8, 4.4, "#e8412c", 0, stroke=None))
    return doc(30, 56, "".join(items))


def record_flag():
    items = [rect(3, 2, 2.6, 41, "#7d7d86", 1, sw=1.4),
             path("M5.5,3 Q12,1 16,4 Q19,6 21,4 L21,16 Q18,18 15,16 Q11,13 5.5,15 Z",
                  "#ffd23f", OUT, 1.6),
             path(poly_d(star_points(12.5, 9.5, 4, 1.8)), "#e8412c", OUT, 0.9),
             circle(4.3, 2, 2, "#ffd23f", OUT, 1.2)]
    return doc(22, 44, "".join(items))
