"""Driving HUD, menu buttons, icons, meters, panels and the loose interface images."""
import math

from svgkit import (OUT, circle, doc, ellipse, f, lin_grad, line, path, poly_d, rect, rounded_poly,
                    shade, star_points, text)
import locations

GREEN, RED, BLUE, GOLD, GREY, PURPLE, ORANGE = ("#4cbb3c", "#e8412c", "#2f8cff", "#ffc61a",
                                                "#7d8799", "#8e3bd8", "#f08a24")
CREAM, WOOD = "#fff4dc", "#a0622d"

PRESSED = ('<filter id="pressed"><feColorMatrix type="matrix" values="0.78 0 0 0 0  0 0.78 0 0 0  '
           '0 0 0.78 0 0  0 0 0 1 0"/></filter>')


def with_pressed(out, name, w, h, body, defs, atlas, pressed=False):
    """Adds a button frame; with `pressed` also a "_down" twin (darker, pushed 1 point
    down). Most buttons show their normal frame when held: the game's click
    animation gives the feedback, and the atlases stay half the size."""
    out.add(name, doc(w, h, body, defs), atlas)
    if pressed:
        out.add(name + "_down", doc(w, h, f'<g filter="url(#pressed)" transform="translate(0,1)">'
                                    f'{body}</g>', defs + PRESSED), atlas)


def pill(w, h, colour, label, size=None, icon=""):
    """Rounded text button: outline, two-tone fill, glossy top, baked label."""
    r = h / 2 - 1.5
    body = rect(1.5, 2.5, w - 3, h - 4, shade(colour, -0.35), r, sw=2.2)
    body += rect(1.5, 1.5, w - 3, h - 5, colour, r, sw=2.2)
    body += rect(6, 4, w - 12, (h - 5) * 0.36, "#ffffff", (h - 5) * 0.18, "none", 0, 'opacity="0.35"')
    size = size or h * 0.42
    body += icon
    body += text(w / 2, h / 2 + size * 0.33, label, size)
    return body


def round_btn(d, colour, icon):
    c = d / 2
    body = circle(c, c + 1, c - 1.5, shade(colour, -0.35), OUT, 2.2)
    body += circle(c, c, c - 2, colour, OUT, 2.2)
    body += ellipse(c, c - d * 0.2, d * 0.3, d * 0.13, "#ffffff", "none", 0, 'opacity="0.35"')
    return body + icon


def arrow(cx, cy, s, direction, fill="#ffffff"):
    pts = [(-0.5, -0.35), (0.05, -0.35), (0.05, -0.7), (0.75, 0), (0.05, 0.7), (0.05, 0.35),
           (-0.5, 0.35)]
    a = {"right": 0, "left": math.pi, "down": math.pi / 2, "up": -math.pi / 2}[direction]
    rp = [(cx + s * (x * math.cos(a) - y * math.sin(a)), cy + s * (x * math.sin(a) + y * math.cos(a)), 1.2)
          for x, y in pts]
    return path(rounded_poly(rp), fill, OUT, 2)


def coin(cx, cy, r):
    return (circle(cx, cy, r, GOLD, OUT, max(1.2, r * 0.16))
            + circle(cx, cy, r * 0.68, "none", shade(GOLD, -0.3), max(0.8, r * 0.1))
            + text(cx, cy + r * 0.36, "C", r * 1.0, shade(GOLD, -0.45), None)
            + ellipse(cx - r * 0.35, cy - r * 0.4, r * 0.25, r * 0.15, "#ffffff", "none", 0,
                      'opacity="0.7"'))


def dollar(cx, cy, s):
    return (rect(cx - 9 * s, cy - 6 * s, 18 * s, 12 * s, "#6fcf5a", 2 * s, sw=1.5)
            + ellipse(cx, cy, 3.6 * s, 4 * s, "#a8e89a", OUT, 1)
            + text(cx, cy + 2.6 * s, "$", 7 * s, "#2d7a22", None))


def wrench_icon(cx, cy, s, colour="#e9eef5"):
    d = (f"M{f(cx - 8 * s)},{f(cy + 8 * s)} L{f(cx + 3 * s)},{f(cy - 3 * s)}")
    head = circle(cx + 5 * s, cy - 5 * s, 5 * s, colour, OUT, 1.6)
    notch = path(poly_d([(cx + 5 * s, cy - 5 * s), (cx + 9 * s, cy - 11 * s), (cx + 11 * s, cy - 7 * s)]),
                 "#000000", "none", 0, 'opacity="0"')
    return (path(d, "none", OUT, 6.5 * s) + path(d, "none", colour, 3.8 * s) + head
            + circle(cx + 7 * s, cy - 7 * s, 2.4 * s, shade(colour, -0.5), "none", 0) + notch)


def canister(cx, cy, s):
    flame = path(f"M{f(cx - 4 * s)},{f(cy + 10 * s)} Q{f(cx)},{f(cy + 20 * s)} {f(cx + 4 * s)},{f(cy + 10 * s)} Z",
                 ORANGE, OUT, 1.2)
    return (flame + rect(cx - 5 * s, cy - 8 * s, 10 * s, 18 * s, RED, 3 * s, sw=1.6)
            + rect(cx - 2.4 * s, cy - 11.5 * s, 4.8 * s, 4 * s, "#cfd6dd", 1, sw=1.3)
            + text(cx, cy + 4 * s, "N", 8 * s, "#ffffff", None)
            + rect(cx - 3 * s, cy - 6 * s, 2 * s, 12 * s, "#ffffff", 1, "none", 0, 'opacity="0.4"'))


def gear(cx, cy, r):
    pts = []
    for i in range(16):
        a = 2 * math.pi * i / 16
        rr = r if i % 2 == 0 else r * 0.72
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a), 1))
    return path(rounded_poly(pts), "#e9eef5", OUT, 1.8) + circle(cx, cy, r * 0.32, GREY, OUT, 1.4)


def trophy(cx, cy, s):
    return (path(f"M{f(cx - 8 * s)},{f(cy - 9 * s)} L{f(cx + 8 * s)},{f(cy - 9 * s)} "
                 f"Q{f(cx + 8 * s)},{f(cy + 3 * s)} {f(cx)},{f(cy + 3 * s)} "
                 f"Q{f(cx - 8 * s)},{f(cy + 3 * s)} {f(cx - 8 * s)},{f(cy - 9 * s)} Z", GOLD, OUT, 1.6)
            + path(f"M{f(cx - 8 * s)},{f(cy - 7 * s)} Q{f(cx - 13 * s)},{f(cy - 6 * s)} {f(cx - 7 * s)},{f(cy)}",
                   "none", OUT, 1.6)
            + path(f"M{f(cx + 8 * s)},{f(cy - 7 * s)} Q{f(cx + 13 * s)},{f(cy - 6 * s)} {f(cx + 7 * s)},{f(cy)}",
                   "none", OUT, 1.6)
            + rect(cx - 2 * s, cy + 3 * s, 4 * s, 4 * s, GOLD, 0, sw=1.4)
            + rect(cx - 6 * s, cy + 7 * s, 12 * s, 3.5 * s, shade(GOLD, -0.3), 1, sw=1.4))


def heart(cx, cy, s, colour=RED):
    return path(f"M{f(cx)},{f(cy + 7 * s)} C{f(cx - 12 * s)},{f(cy - 1 * s)} {f(cx - 6 * s)},{f(cy - 11 * s)} "
                f"{f(cx)},{f(cy - 4 * s)} C{f(cx + 6 * s)},{f(cy - 11 * s)} {f(cx + 12 * s)},{f(cy - 1 * s)} "
                f"{f(cx)},{f(cy + 7 * s)} Z", colour, OUT, 1.6)


def star_icon(d, on):
    c = d / 2
    fill = GOLD if on else "#c9c5cf"
    body = path(poly_d(star_points(c, c + 1, c - 1.5, c * 0.45)), fill, OUT, 2)
    if on:
        body += path(poly_d(star_points(c, c + 1, c * 0.45, c * 0.2)), "#fff3a0", "none", 0)
    return doc(d, d, body)


def meter(level):
    w, h = 84, 16
    body = rect(1, 1, w - 2, h - 2, "#3a2622", 4, sw=2)
    for i in range(5):
        x = 4 + i * 15.6
        lit = i < level
        col = [GREEN, "#8ad13a", GOLD, ORANGE, RED][i] if lit else "#6b5a55"
        body += rect(x, 4, 13.6, h - 8, col, 1.5, "none", 0)
        if lit:
            body += rect(x + 1, 4.5, 11.6, 2.2, "#ffffff", 1, "none", 0, 'opacity="0.45"')
    return doc(w, h, body)


def bar_back(w, h):
    return doc(w, h, rect(1, 1, w - 2, h - 2, "#3a2622", h / 2 - 1, sw=2)
               + rect(3.5, 3.5, w - 7, h - 7, "#5e4a44", (h - 7) / 2, "none", 0))


def bar_front(w, h, stops, gid):
    defs = lin_grad(gid, stops, vertical=False)
    return doc(w, h, rect(0, 0, w, h, f"url(#{gid})", h / 2, "none", 0)
               + rect(1.5, 1, w - 3, h * 0.35, "#ffffff", h * 0.17, "none", 0, 'opacity="0.45"'), defs)


def panel(w, h, face=CREAM, frame=WOOD, border=7):
    body = rect(1.5, 2.5, w - 3, h - 3, shade(frame, -0.35), 14, sw=2.2)
    body += rect(1.5, 1.5, w - 3, h - 4, frame, 14, sw=2.2)
    for y in range(10, int(h) - 8, 13):
        body += line(6, y, w - 6, y, shade(frame, -0.15), 1, 'opacity="0.6"')
    body += rect(border, border, w - 2 * border, h - 2 * border - 1, face, 9, sw=2)
    body += rect(border + 3, border + 3, w - 2 * border - 6, 8, "#ffffff", 4, "none", 0,
                 'opacity="0.5"')
    # Rivets sit in the middle of the wood's top and bottom strips, just past
    # the rounded corners; at the box corners they would float outside the frame.
    for x, y in ((20, 4.3), (w - 20, 4.3), (20, h - 5.3), (w - 20, h - 5.3)):
        body += circle(x, y, 1.3, "#cfd6dd", OUT, 0.6)
    return doc(w, h, body)


def ribbon(w, h, colour=RED):
    tail = 14
    body = path(poly_d([(0, 8), (tail + 6, 8), (tail + 6, h - 2), (0, h - 2), (8, (h + 6) / 2)]),
                shade(colour, -0.35), OUT, 2)
    body += path(poly_d([(w, 8), (w - tail - 6, 8), (w - tail - 6, h - 2), (w, h - 2), (w - 8, (h + 6) / 2)]),
                 shade(colour, -0.35), OUT, 2)
    body += rect(tail, 2, w - 2 * tail, h - 10, colour, 4, sw=2.2)
    body += rect(tail + 4, 5, w - 2 * tail - 8, 5, "#ffffff", 2.5, "none", 0, 'opacity="0.35"')
    return doc(w, h, body)


def logo():
    w, h = 300, 90
    body = path(rounded_poly([(8, 14, 6), (292, 6, 6), (286, 70, 6), (14, 76, 6)]), WOOD, OUT, 3)
    for y in (28, 44, 60):
        body += line(14, y, 286, y - 2, shade(WOOD, -0.2), 1.4)
    body += rect(40, 74, 10, 14, shade(WOOD, -0.2), 1, sw=2) + rect(250, 72, 10, 16, shade(WOOD, -0.2), 1, sw=2)
    body += text(150, 56, "RIDGEHAUL", 40, GOLD, OUT, 9)
    body += text(150, 56, "RIDGEHAUL", 40, GOLD, None)
    return doc(w, h, body)


def check(on):
    w = 32
    body = rect(2, 3, 28, 27, shade(CREAM, -0.25), 6, sw=2.2) + rect(2, 2, 28, 27, CREAM, 6, sw=2.2)
    if on:
        d = "M8,16 L14,23 L27,6"
        body += path(d, "none", OUT, 7.5) + path(d, "none", GREEN, 4.5)
    return doc(w, w, body)


def textarea():
    return doc(40, 40, rect(1.5, 1.5, 37, 37, "#ffffff", 9, sw=2.4)
               + rect(5, 5, 30, 4, "#e6eef5", 2, "none", 0))


def menu_back():
    """Main-menu backdrop: the home valley at sunrise, wide enough for 16:9 and 4:3."""
    w, h = 568, 360
    top, bottom = locations.PAL[1]["sky"]
    defs = lin_grad("mb", [(0, top), (1, bottom)])
    body = rect(0, 0, w, h, "url(#mb)", stroke=None)
    body += circle(470, 70, 34, "#fff3a0", "none", 0, 'opacity="0.9"')
    body += f'<g transform="translate(0,110)">{locations.far_band(1)}</g>'
    body += f'<g transform="translate(-100,185)">{locations.mid_band(1)}</g>'
    body += f'<g transform="translate(-200,250)">{locations.near_band(1)}</g>'
    body += rect(0, 318, w, 42, locations.PAL[1]["earth"], stroke=None)
    body += rect(0, 312, w, 10, locations.PAL[1]["top"], stroke=None)
    body += line(0, 312, w, 312, OUT, 2.6)
    return doc(w, h, body, defs)


def map_back():
    """Map backdrop: a bird's-eye county with a winding road joining five spots."""
    w, h = 568, 360
    body = rect(0, 0, w, h, "#8fd16a", stroke=None)
    body += path("M0,250 Q120,200 220,260 Q330,320 420,250 Q500,190 568,230 L568,360 L0,360 Z",
                 "#d9b26a", "none", 0)
    body += path("M0,60 Q80,90 160,60 Q240,30 300,70 Q360,110 440,70 L568,40 L568,0 L0,0 Z",
                 "#c9e8f5", "none", 0)
    body += path("M380,0 Q400,60 370,120 Q340,180 400,240 Q450,290 430,360", "none", "#5cb8e6", 12)
    body += path("M380,0 Q400,60 370,120 Q340,180 400,240 Q450,290 430,360", "none", "#8fd6f5", 5)
    road = "M40,300 Q110,230 120,170 Q130,110 210,110 Q300,110 290,190 Q280,260 370,260 Q470,260 480,160 Q490,90 530,70"
    body += path(road, "none", OUT, 14) + path(road, "none", "#c9b38a", 10)
    body += path(road, "none", "#ffffff", 1.6, 'stroke-dasharray="6 8"')
    import random
    rnd = random.Random(9)
    for _ in range(40):
        x, y = rnd.uniform(10, 558), rnd.uniform(10, 350)
        if abs(y - 200) < 30 and 330 < x < 420:
            continue
        body += locations.tree(x, y, 0.7, rnd.choice(("#3f9a34", "#4aa83a", "#2f7d5a")))
    for x, y in ((80, 40), (250, 30), (500, 320), (180, 330)):
        body += locations.pine(x, y, 0.6, "#2f7d5a", "#ffffff")
    # No frame round the edge: the picture is cut to the screen and is exactly
    # as wide as the widest (16:9) one, where a frame showed as thin wooden
    # strips at the sides and nowhere else.
    return doc(w, h, body)


def build(out):
    # ---- driving HUD
    hud = "hud"
    with_pressed(out, "btn_accel", 64, 64, round_btn(64, GREEN, arrow(33, 32, 30, "right")), "", hud, True)
    with_pressed(out, "btn_decel", 64, 64, round_btn(64, RED, arrow(31, 32, 30, "left")), "", hud, True)
    with_pressed(out, "btn_nitrous", 48, 48, round_btn(48, BLUE, canister(24, 21, 1.2)), "", hud)
    with_pressed(out, "btn_doubler", 48, 48, round_btn(48, PURPLE, coin(24, 24, 13)
                                                       + text(32, 38, "x2", 14, "#ffffff")), "", hud)
    with_pressed(out, "btn_wrench", 48, 48, round_btn(48, GREY, wrench_icon(24, 25, 1.3)), "", hud)
    with_pressed(out, "btn_pause", 34, 34, round_btn(34, ORANGE, rect(11, 9, 4.5, 15, "#ffffff", 1.5, sw=1.5)
                                                     + rect(18.5, 9, 4.5, 15, "#ffffff", 1.5, sw=1.5)), "", hud)
    out.add("health_back", bar_back(112, 18), hud)
    out.add("hud_plate", doc(100, 28, rect(1.5, 1.5, 97, 25, "#2b1b12", 12, OUT, 2, 'fill-opacity="0.55"')), hud)
    out.add("icon_coin", doc(22, 22, coin(11, 11, 9.5)), hud)
    out.add("icon_dollar", doc(22, 16, dollar(11, 8, 1.1)), hud)
    out.add("icon_heart", doc(22, 20, heart(11, 11, 1.1)), hud)
    out.add("icon_distance", doc(22, 22, path(poly_d([(11, 1.5), (20.5, 11), (11, 20.5), (1.5, 11)]),
                                                GOLD, OUT, 1.8) + arrow(11, 11, 8, "right", OUT)), hud)
    # ---- menus
    m = "menus"
    buttons = [("play", 140, 48, GREEN, "PLAY"), ("back", 100, 36, GREY, "BACK"),
               ("next", 100, 36, BLUE, "NEXT"), ("prev", 100, 36, BLUE, "PREV"), ("done", 100, 36, GREEN, "DONE"),
               ("quit", 110, 40, RED, "QUIT"), ("resume", 120, 40, GREEN, "RESUME"),
               ("play_again", 140, 40, GREEN, "PLAY AGAIN"), ("buy", 72, 30, ORANGE, "BUY"),
               ("upgrade", 96, 30, ORANGE, "UPGRADE"), ("unlock", 104, 34, PURPLE, "UNLOCK"),
               ("share", 104, 34, BLUE, "SHARE"), ("repair", 104, 34, ORANGE, "REPAIR"),
               ("credits", 104, 34, GREY, "CREDITS"), ("more_games", 130, 36, PURPLE, "MORE GAMES"),
               ("login", 110, 36, BLUE, "LOG IN"), ("unlink", 100, 32, GREY, "UNLINK"),
               ("ok", 80, 36, GREEN, "OK"), ("subscribe", 120, 36, GREEN, "SIGN UP"),
               ("leaderboards", 140, 36, GOLD, "LEADERBOARDS"), ("settings_text", 120, 36, GREY, "SETTINGS")]
    for name, w, h, colour, label in buttons:
        size = min(h * 0.42, (w - 18) / (0.68 * len(label)))
        with_pressed(out, f"btn_{name}", w, h, pill(w, h, colour, label, size), "", m)
    rounds = [("close", 36, RED, path("M12,12 L24,24 M24,12 L12,24", "none", OUT, 6)
               + path("M12,12 L24,24 M24,12 L12,24", "none", "#ffffff", 3.2)),
              ("leaderboard", 48, GOLD, trophy(24, 23, 1.2)),
              ("settings", 48, GREY, gear(24, 24, 13)),
              ("help", 48, BLUE, text(24, 32, "?", 26, "#ffffff")),
              ("video", 48, RED, path(poly_d([(19, 14), (34, 24), (19, 34)]), "#ffffff", OUT, 2)),
              ("social", 48, BLUE, path("M17,34 L17,22 L22,22 L27,12 Q31,12 30,18 L35,18 Q38,19 37,23 "
                                       "L35,32 Q34,34 31,34 Z", "#ffffff", OUT, 1.8)),
              ("health", 48, RED, heart(24, 22, 1.05, "#ffffff") + wrench_icon(29, 30, 0.6, "#cfd6dd")),
              ("next_truck", 44, BLUE, arrow(22, 22, 24, "down")),
              ("prev_truck", 44, BLUE, arrow(22, 22, 24, "up"))]
    for name, d, colour, icon in rounds:
        with_pressed(out, f"btn_{name}", d, d, round_btn(d, colour, icon), "", m)
    out.add("icon_star_on", star_icon(24, True), m)
    out.add("icon_star_off", star_icon(24, False), m)
    # Tall enough for the shackle: its arc rises 20 points above the padlock's centre.
    out.add("icon_lock", doc(28, 38, locations.padlock(14, 24, 1.2)), m)
    out.add("icon_nitrous", doc(34, 34, canister(17, 14, 1.1)), m)
    out.add("icon_doubler", doc(34, 34, coin(15, 17, 12) + text(24, 30, "x2", 12, "#ffffff")), m)
    out.add("icon_wrench", doc(34, 34, wrench_icon(17, 18, 1.3)), m)
    out.add("icon_engine", doc(34, 34, rect(6, 10, 22, 16, GREY, 3, sw=1.8) + rect(11, 5, 12, 6, shade(GREY, -0.3), 1, sw=1.6)
                              + rect(2, 14, 5, 8, shade(GREY, -0.3), 1, sw=1.5) + rect(27, 14, 5, 8, shade(GREY, -0.3), 1, sw=1.5)
                              + path("M18,12 L13,19 L17,19 L15,25 L21,17 L17,17 Z", GOLD, OUT, 1)), m)
    out.add("icon_shocks", doc(34, 34, rect(13, 2, 8, 6, GREY, 1, sw=1.5) + rect(13, 26, 8, 6, GREY, 1, sw=1.5)
                              + path("M10,9 L24,12 L10,15 L24,18 L10,21 L24,24", "none", OUT, 4)
                              + path("M10,9 L24,12 L10,15 L24,18 L10,21 L24,24", "none", RED, 2)), m)
    out.add("icon_tires", doc(34, 34, circle(17, 17, 14, "#2e2b30", OUT, 1.8) + circle(17, 17, 7, "#cfd6dd", OUT, 1.4)
                             + circle(17, 17, 2.2, GREY, "none", 0)), m)
    out.add("icon_trophy", doc(30, 30, trophy(15, 14, 1.25)), m)
    out.add("icon_rank", doc(30, 30, path(poly_d(star_points(15, 16, 13.5, 6.5)), BLUE, OUT, 2)
                            + path(poly_d(star_points(15, 16, 6, 3)), "#ffffff", "none", 0)), m)
    for level in range(1, 6):
        out.add(f"meter{level}", meter(level), m)
    out.add("xpscale_back", bar_back(172, 20), m)
    out.add("xpscale-sm_back", bar_back(108, 14), m)
    out.add("title_logo", logo(), m)
    # ---- panels
    p = "panels"
    out.add("panel_large", panel(400, 260), p)
    out.add("panel_medium", panel(300, 200), p)
    out.add("panel_small", panel(240, 140), p)
    out.add("panel_row", doc(300, 34, rect(1.5, 1.5, 297, 31, "#fffaf0", 8, sw=2)
                            + rect(4, 4, 292, 5, "#ffffff", 2.5, "none", 0, 'opacity="0.8"')), p)
    out.add("panel_ribbon", ribbon(220, 44), p)
    out.add("panel_badge", doc(210, 58, rect(1.5, 2.5, 207, 54, shade(BLUE, -0.4), 12, sw=2.2)
                              + rect(1.5, 1.5, 207, 52, BLUE, 12, sw=2.2)
                              + rect(6, 5, 198, 10, "#ffffff", 5, "none", 0, 'opacity="0.3"')), p)
    out.add("panel_dark", doc(220, 170, rect(1.5, 1.5, 217, 167, "#2b1b12", 12, OUT, 2.2, 'fill-opacity="0.72"')
                             + rect(6, 6, 208, 18, "#ffffff", 6, "none", 0, 'opacity="0.08"')), p)
    out.add("panel_sign", doc(160, 60, rect(20, 40, 8, 19, shade(WOOD, -0.2), 1, sw=2)
                             + rect(132, 40, 8, 19, shade(WOOD, -0.2), 1, sw=2)
                             + rect(2, 2, 156, 44, WOOD, 6, sw=2.4)
                             + line(8, 17, 152, 17, shade(WOOD, -0.2), 1.2)
                             + line(8, 31, 152, 31, shade(WOOD, -0.2), 1.2)), p)
    # The bars' fills sit in the HUD atlas beside their backs, so a bar batches
    # with the labels and buttons around it.
    out.add("health_front", bar_front(104, 10, [(0, RED), (0.45, GOLD), (1, GREEN)], "hf"), "hud",
            group="ui")
    out.add("xpscale", bar_front(164, 12, [(0, "#37b6ff"), (1, "#8e3bd8")], "xp"), "hud", group="ui")
    out.add("xpscale-sm", bar_front(100, 8, [(0, "#37b6ff"), (1, "#8e3bd8")], "xs"), "hud", group="ui")
    # ---- loose images named by the game's code
    out.add("check_on", check(True), "file:check_on.png", group="ui")
    out.add("check_off", check(False), "file:check_off.png", group="ui")
    out.add("textareaback", textarea(), "file:textareaback.png", group="ui")
    out.add("menu_back", menu_back(), "file:menu_back.png", group="ui")
    out.add("map_back", map_back(), "file:map_back.png", group="ui")
