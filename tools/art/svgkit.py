"""Small helpers for writing the game's SVG art by code.

Everything is measured in points at 1x (the 480 x 320 design resolution). The
house style: flat bright fills, one dark warm outline colour, round joins, a
soft white highlight on the upper side of shapes.
"""
import math

OUT = "#2b1b12"      # the one outline colour of every drawing
SW = 2.0             # default outline width in points
FONT = "DejaVu Sans"  # fonts-dejavu-core, bold weight for every baked label


def f(v):
    """Short number text for SVG attributes."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return s if s not in ("-0", "") else "0"


def doc(w, h, body, defs="", view=None):
    vb = view or (0, 0, w, h)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{f(w)}" height="{f(h)}" '
            f'viewBox="{" ".join(f(v) for v in vb)}">\n'
            + (f"<defs>{defs}</defs>\n" if defs else "") + body + "\n</svg>\n")


def style(fill, stroke=OUT, sw=SW, extra=""):
    s = f'fill="{fill}"'
    if stroke and sw > 0:
        s += f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" stroke-linecap="round"'
    else:
        s += ' stroke="none"'
    return s + (" " + extra if extra else "")


def path(d, fill, stroke=OUT, sw=SW, extra=""):
    return f'<path d="{d}" {style(fill, stroke, sw, extra)}/>'


def rect(x, y, w, h, fill, rx=0, stroke=OUT, sw=SW, extra=""):
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(rx)}" '
            f'{style(fill, stroke, sw, extra)}/>')


def circle(cx, cy, r, fill, stroke=OUT, sw=SW, extra=""):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {style(fill, stroke, sw, extra)}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=OUT, sw=SW, extra=""):
    return (f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" '
            f'{style(fill, stroke, sw, extra)}/>')


def line(x1, y1, x2, y2, stroke=OUT, sw=SW, extra=""):
    return (f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="{stroke}" '
            f'stroke-width="{f(sw)}" stroke-linecap="round" {extra}/>')


def polyline(pts, stroke=OUT, sw=SW, fill="none", extra=""):
    p = " ".join(f"{f(x)},{f(y)}" for x, y in pts)
    return f'<polyline points="{p}" {style(fill, stroke, sw, extra)}/>'


def group(items, extra=""):
    return f"<g {extra}>" + "".join(items) + "</g>"


def text(x, y, s, size, fill="#ffffff", stroke=OUT, sw=None, anchor="middle", weight="bold",
         family=FONT, extra=""):
    """Label with a bold outline: a stroked copy under a filled copy."""
    sw = size * 0.22 if sw is None else sw
    esc = s.replace("&", "&amp;").replace("<", "&lt;")
    common = (f'x="{f(x)}" y="{f(y)}" font-family="{family}" font-weight="{weight}" '
              f'font-size="{f(size)}" text-anchor="{anchor}" {extra}')
    out = ""
    if stroke:
        out += (f'<text {common} fill="{stroke}" stroke="{stroke}" stroke-width="{f(sw)}" '
                f'stroke-linejoin="round">{esc}</text>')
    out += f'<text {common} fill="{fill}">{esc}</text>'
    return out


def rounded_poly(pts, default_r=0.0):
    """Closed path through points (x, y[, r]); each corner rounded with its radius."""
    n = len(pts)
    P = [(p[0], p[1], p[2] if len(p) > 2 else default_r) for p in pts]
    d = []
    for i in range(n):
        x, y, r = P[i]
        px, py, _ = P[i - 1]
        nx, ny, _ = P[(i + 1) % n]
        l1 = math.hypot(x - px, y - py)
        l2 = math.hypot(nx - x, ny - y)
        rr = min(r, l1 / 2, l2 / 2)
        if rr <= 0.01:
            d.append(("L", (x, y)))
            continue
        a = (x + (px - x) * rr / l1, y + (py - y) * rr / l1)
        b = (x + (nx - x) * rr / l2, y + (ny - y) * rr / l2)
        d.append(("C", a, (x, y), b))
    out = []
    first = True
    for seg in d:
        if seg[0] == "L":
            out.append(("M" if first else "L") + f"{f(seg[1][0])},{f(seg[1][1])}")
        else:
            a, c, b = seg[1], seg[2], seg[3]
            out.append(("M" if first else "L") + f"{f(a[0])},{f(a[1])}")
            out.append(f"Q{f(c[0])},{f(c[1])} {f(b[0])},{f(b[1])}")
        first = False
    return " ".join(out) + " Z"


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def poly_d(pts, close=True):
    d = "M" + " L".join(f"{f(x)},{f(y)}" for x, y in pts)
    return d + (" Z" if close else "")


def shade(hex_colour, k):
    """Lighter (k > 0) or darker (k < 0) variant of a colour."""
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    if k >= 0:
        r, g, b = (int(c + (255 - c) * k) for c in (r, g, b))
    else:
        r, g, b = (int(c * (1 + k)) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


def lin_grad(gid, stops, vertical=True):
    x2, y2 = ("0", "1") if vertical else ("1", "0")
    s = "".join(f'<stop offset="{f(o)}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def periodic_profile(width, base, waves, step=4.0):
    """Heights y(x) of a ridge line that repeats every `width` points.

    waves: (amplitude, whole number of periods across width, phase)."""
    pts = []
    x = 0.0
    while x <= width + 0.001:
        y = base
        for amp, k, ph in waves:
            y += amp * math.sin(2 * math.pi * k * x / width + ph)
        pts.append((x, y))
        x += step
    return pts


def ridge_path(pts, bottom):
    """Filled area under a ridge line down to `bottom`."""
    d = f"M{f(pts[0][0])},{f(bottom)} " + " ".join(f"L{f(x)},{f(y)}" for x, y in pts)
    return d + f" L{f(pts[-1][0])},{f(bottom)} Z"


def wrap_copies(x, width, reach):
    """x positions at which a feature must be drawn so it wraps across a seam."""
    xs = [x]
    if x - reach < 0:
        xs.append(x + width)
    if x + reach > width:
        xs.append(x - width)
    return xs
