#!/usr/bin/env python3
"""Writes the ten truck level files (assets/published/truckN.plhs) from one table.

The wheel centres and radii come from the art's axle table (tools/art/trucks.py), so
the circles the physics rolls on are the wheels that are drawn. This file adds what
the picture does not say: the chassis fixtures, the tyres, where the load sits
and how the body rides.

    python3 tools/levels/make_truck_levels.py [OUTDIR]

Densities and the wheel friction written here are placeholders: the game sets the
body's and the wheels' density and the wheels' friction from its truck table when a
run starts. So what decides a truck's mass is the area of its fixtures.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))
from trucks import TRUCKS  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
GROUND_Y = 92.0      # the start hill's surface under the truck, in points
BODY_X = 200.0
TRUCK_FILTER = {"category": 22, "mask": 5}
REAR_FILTER = {"category": 2, "mask": 1}
FRONT_FILTER = {"category": 2, "mask": 5}
CARGO_FILTER = {"category": 4, "mask": 23}
CARGO_SIZE = {"barrel": (16, 20), "jug": (14, 20)}

# Chassis of each truck, relative to the body's centre (y up), in points:
#   bed:      the floor the load rides on, (width, height, centre x, centre y) as drawn
#   cab:      the cab's convex outline as drawn
#   tailgate: height of the 3-point board standing at the back of the floor
#   cargo:    (name, frame, x) riding on the floor
#   van:      a van's box is hollow: floor and roof panels of this thickness; its load
#             rides on the roof rack (`rack`), not on the floor
# and how it is tuned:
#   floor:    share of the bed's height that is solid (kept from its underside up, so
#             the police car still reaches the truck; the load sinks with the floor)
#   cab_fill: share of the cab's height that is solid (towards its floor)
#   ring:     the tyre as a closed band of thin segments (count, thickness in points)
#   rim:      else the tyre as a ring of small circles (count, radius as a share of the
#             wheel's); None for a solid disc
#   damping:  the body's angular damping, so it lands level instead of pitching over
#   frame:    (height, drop below the axles) of the frame rail between the axles of a
#             truck lifted onto big tyres: the low part the police car rams
#   tyre_bounce, body_bounce: restitution of the tyres and of the chassis; 0 lands a
#             fast truck dead on its springs instead of bouncing it off the next hill
BASE = {
    1: dict(bed=(88, 15, 0, -3.5), cab=[(-2, 4), (1, 15), (15, 15), (22, 5), (22, 4)], tailgate=8,
            cargo=[("barrel1", "barrel", -34), ("jug", "jug", -17)]),
    2: dict(bed=(96, 10, 0, -6), cab=[(7, -1), (9, 15), (24, 15), (45, 2), (45, -1)], tailgate=12.4,
            cargo=[("barrel1", "barrel", -38), ("barrel2", "barrel", -20), ("barrel3", "barrel", -2)]),
    3: dict(bed=(92, 13, 0, -6.5), cab=[(-2, 0), (1, 14), (16, 14), (42, 1), (42, 0)], tailgate=13.1,
            cargo=[("barrel1", "barrel", -36), ("barrel2", "barrel", -18)]),
    4: dict(bed=(90, 15, 0, -4.5), cab=[(-3, 3), (-1, 15), (15, 15), (33, 4), (33, 3)], tailgate=13,
            cargo=[("barrel1", "barrel", -35), ("jug", "jug", -18)]),
    5: dict(bed=(110, 15, 0, -5.5), cab=[(7, 2), (9, 17), (13, 20), (29, 20), (51, 4), (51, 2)], tailgate=13.7,
            cargo=[("barrel1", "barrel", -45), ("barrel2", "barrel", -27), ("barrel3", "barrel", -9)]),
    6: dict(bed=(88, 24, 0, 0), rack=[(-44, 12), (-40, 16), (18, 16), (18, 12)], tailgate=14.1,
            cargo=[("barrel1", "barrel", -30), ("jug", "jug", -13), ("barrel2", "barrel", 4)]),
    7: dict(bed=(94, 14, 0, -4), cab=[(-7, 3), (-4, 13), (11, 13), (18, 4), (18, 3)], tailgate=10.9,
            cargo=[("barrel1", "barrel", -37), ("barrel2", "barrel", -19)]),
    8: dict(bed=(82, 17, 0, -2.5), cab=[(14, 13), (17, 13), (17, 6), (14, 6)], tailgate=13.7,
            cargo=[("barrel1", "barrel", -31), ("jug", "jug", -14), ("barrel2", "barrel", 3)]),
    9: dict(bed=(94, 9, 0, -7.5), cab=[(9, -3), (11, 14), (25, 14), (45, 1), (45, -3)], tailgate=12.7,
            cargo=[("barrel1", "barrel", -37), ("barrel2", "barrel", -19), ("barrel3", "barrel", -1)]),
    10: dict(bed=(116, 15, 0, -4.5), cab=[(2, 3), (4, 17), (6, 20), (20, 20), (52, 5), (52, 3)], tailgate=13.7,
             cargo=[("barrel1", "barrel", -48), ("jug", "jug", -31), ("barrel2", "barrel", -14)]),
}
# The densities and the wheel friction of the game's truck table at the first upgrade
# level (body density, wheel density, wheel friction); the game writes them itself.
TABLE = {1: (2, 2.0, 1.16), 2: (2, 3.0, 2.16), 3: (2, 3.0, 3.16), 4: (2, 3.0, 2.8), 5: (4, 6.0, 2.6),
         6: (2.5, 3.0, 2.4), 7: (2.5, 3.0, 3.6), 8: (3, 3.6, 2.4), 9: (3, 3.6, 2.4), 10: (3, 3.6, 2.4)}
# Found with the balance lab's sweeps (docs/balance.md); see the axle table in assets/README.md.
# Every tuned truck lands dead (no bounce of tyres or chassis); truck 1 keeps its old bounce.
DEAD = dict(tyre_bounce=0.0, body_bounce=0.0)
TUNING = {
    1: dict(floor=1.0, cab_fill=1.0, rim=None, damping=0),   # the reference: as it always was
    8: dict(DEAD, floor=0.33, cab_fill=0.82, ring=(20, 1.78), damping=18.7, frame=(6.9, 13.5)),
    2: dict(DEAD, floor=0.33, cab_fill=0.52, ring=(19, 1.3), damping=18.2, frame=(4.7, 10.4)),
    3: dict(DEAD, floor=0.38, cab_fill=0.28, rim=(18, 0.069), damping=23.4, frame=(7.9, 10.3)),
    4: dict(DEAD, floor=0.67, cab_fill=0.93, rim=(16, 0.08), damping=29, frame=(7.8, 12.4)),
    5: dict(DEAD, floor=0.15, cab_fill=0.17, rim=(18, 0.069), damping=25.7, frame=(4.7, 8.2)),
    6: dict(DEAD, floor=0.19, cab_fill=0.22, rim=(28, 0.053), damping=7.7, frame=(1.5, 7.6), van=2.5),
    9: dict(DEAD, floor=0.47, cab_fill=0.23, ring=(17, 2.54), damping=35.3, frame=(6, 5.6)),
    10: dict(DEAD, floor=0.12, cab_fill=0.28, ring=(21, 1.36), damping=25, frame=(4.3, 12.5)),
    7: dict(DEAD, floor=0.78, cab_fill=0.5, rim=(22, 0.073), damping=16.5, frame=(9.6, 10.3)),
}


def r3(v):
    return round(float(v), 3)


def fixture(shape, **kw):
    f = {"shape": shape}
    f.update(kw)
    return f


def chassis(b, tune, density):
    """The body's fixtures and the height of the floor the load rides on."""
    common = dict(density=density, friction=0.6, restitution=tune.get("body_bounce", 0.05), filter=TRUCK_FILTER)
    w, h, cx, cy = b["bed"]
    bottom, top = cy - h / 2, cy + h / 2
    out = []
    if "van" in tune:
        t = tune["van"]
        for y in (bottom + t / 2, top - t / 2):
            out.append(fixture("box", size=[r3(w), r3(t)], center=[r3(cx), r3(y)], **common))
        out.append(fixture("polygon", points=[[r3(x), r3(y)] for x, y in b["rack"]], **common))
        floor = max(y for x, y in b["rack"])
    else:
        solid = h * tune["floor"]
        out.append(fixture("box", size=[r3(w), r3(solid)], center=[r3(cx), r3(bottom + solid / 2)], **common))
        y0 = min(y for x, y in b["cab"])
        out.append(fixture("polygon", points=[[r3(x), r3(y0 + (y - y0) * tune["cab_fill"])] for x, y in b["cab"]],
                           **common))
        floor = bottom + solid
    gate = b["tailgate"]
    out.append(fixture("box", size=[3, r3(gate)], center=[r3(cx - w / 2 + 1.5), r3(floor + gate / 2)], **common))
    return out, floor


POLYGON_SKIN = 0.32  # Box2D rounds every polygon by this much (0.01 m at 32 points a metre)


def wheel_fixtures(radius, rim, density, friction, filt, bounce=0.1, ring=None):
    common = dict(density=density, friction=friction, restitution=bounce, filter=filt)
    if ring is not None:
        count, thick = ring
        # The band's outer corners sit one skin inside the drawn tyre, so it rolls on the
        # drawn radius.
        outer = radius - POLYGON_SKIN
        inner = outer - thick
        out = []
        for i in range(count):
            a0, a1 = 2 * math.pi * i / count, 2 * math.pi * (i + 1) / count
            pts = [(outer * math.cos(a0), outer * math.sin(a0)), (outer * math.cos(a1), outer * math.sin(a1)),
                   (inner * math.cos(a1), inner * math.sin(a1)), (inner * math.cos(a0), inner * math.sin(a0))]
            out.append(fixture("polygon", points=[[r3(x), r3(y)] for x, y in pts], **common))
        return out
    if rim is None:
        return [fixture("circle", radius=r3(radius), **common)]
    count, share = rim
    a = radius * share
    out = []
    for i in range(count):
        th = 2 * math.pi * i / count
        out.append(fixture("circle", radius=r3(a),
                           center=[r3((radius - a) * math.cos(th)), r3((radius - a) * math.sin(th))], **common))
    return out


def level(n, trucks=None, base=None, tuning=None):
    """Truck n's level file; the tuner hands in its candidate tables."""
    t, b, tune = (trucks or TRUCKS)[n], (base or BASE)[n], (tuning or TUNING)[n]
    w, h = t["w"], t["h"]
    # The lower wheel stands on the ground; the body's centre is the canvas centre (y down).
    wheel_dy = max(cy + r for cx, cy, r in (t["rear"], t["front"]))
    body_y = GROUND_Y + wheel_dy - h / 2

    def at(cx, cy):
        return [r3(BODY_X + cx - w / 2), r3(body_y - (cy - h / 2))]

    density, wheel_density, wheel_friction = TABLE[n]
    fixtures, floor = chassis(b, tune, density)
    if "frame" in tune:
        fh, drop = tune["frame"]
        (rx, ry, _), (fx_, fy, _) = t["rear"], t["front"]
        fixtures.append(fixture("box", size=[r3(fx_ - rx), r3(fh)],
                                center=[r3((rx + fx_) / 2 - w / 2), r3(h / 2 - max(ry, fy) - drop)],
                                density=density, friction=0.6, restitution=tune.get("body_bounce", 0.05),
                                filter=TRUCK_FILTER))
    body = {"name": "truckBody", "frame": f"truck{n}_body", "size": [w, h], "tag": 1,
            "position": [r3(BODY_X), r3(body_y)], "depth": 5, "body": {"type": "dynamic", "fixtures": fixtures}}
    if tune["damping"]:
        body["body"]["angularDamping"] = tune["damping"]
    sprites = [body]
    for name, (cx, cy, r), tag, filt in (("rearWheel", t["rear"], 6, REAR_FILTER),
                                        ("frontWheel", t["front"], 7, FRONT_FILTER)):
        s = r3(2 * r + 2)
        sprites.append({"name": name, "frame": f"truck{n}_wheel_{name[:-5]}", "size": [s, s], "tag": tag,
                        "position": at(cx, cy), "depth": 10,
                        "body": {"type": "dynamic", "fixtures": wheel_fixtures(r, tune.get("rim"), wheel_density, wheel_friction, filt,
                                                                         tune.get("tyre_bounce", 0.1), tune.get("ring"))}})
    for name, frame, x in b["cargo"]:
        cw, ch = CARGO_SIZE[frame]
        sprites.append({"name": name, "frame": frame, "size": [cw, ch], "tag": 4,
                        "position": [r3(BODY_X + x), r3(body_y + floor + ch / 2 + 0.5)], "depth": 4,
                        "body": {"type": "dynamic", "fixtures": [
                            fixture("box", size=[cw - 1, ch - 1], density=0.6, friction=0.8, restitution=0.05,
                                    filter=CARGO_FILTER)]}})
    return {"ratio": 32, "layers": [{"name": "MAIN_LAYER", "depth": 0, "batches": [
        {"name": "TruckParts", "atlas": "trucks.json", "depth": 0, "sprites": sprites}]}]}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "published")
    os.makedirs(out, exist_ok=True)
    for n in sorted(BASE):
        with open(os.path.join(out, f"truck{n}.plhs"), "w") as fh:
            json.dump(level(n), fh, indent=1)
            fh.write("\n")


if __name__ == "__main__":
    main()
