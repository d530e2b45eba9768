#!/usr/bin/python3
"""The truck tuner: CMA-ES over the bodies of the trucks, played by the balance lab.

    build/ridgehaul-balance tune --trucks 8,2,3 --generations 6 --population 10 \\
                                 --seeds 5 --jobs 7 --out tune

Every candidate body set is written as truck level files (by the same code that
writes the shipped ones, tools/levels/make_truck_levels.py, from the same tables)
into an asset tree of its own, and played by `ridgehaul-balance evaluate` through
the lab's process pool: the same seeds for every candidate, every location, both
drivers, the first and the last upgrades. The loss is the order a player pays for
(tools/balance/order.py) written as margins, plus penalties for what a player
hates (tune_objective.py).

`--mode each` (the default) searches the trucks one after the other in unlock
order, each with the others fixed (the ones searched before it at their best
found); `--mode all` searches every named truck's body at once. Each generation's
best goes to DIR/tune.csv; a second start with the same DIR carries on from the
last generation written there (its mean and step size). `--shard K/N` searches
only the K-th of N equal slices of the trucks, so independent searches run on
several machines. DIR/best.json holds the best body of each truck searched.
"""
import argparse
import copy
import csv
import json
import math
import os
import subprocess
import sys
import time

import numpy as np
from cmaes import CMA

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "levels"))
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))
import make_truck_levels as levels  # noqa: E402
import tune_objective as objective  # noqa: E402
from order import SHARE_TRUCK, UNLOCK_ORDER  # noqa: E402

SEARCH_ORDER = UNLOCK_ORDER[1:] + (SHARE_TRUCK,)  # truck 1 is the yardstick, never moved
FIELDS = ("search", "generation", "evaluations", "seconds", "loss", "failed", "sigma", "mean", "params")


# ---- the body parameters -------------------------------------------------------

def bounds_of(n):
    """(name, low, high) of truck n's searched parameters: within them the body is
    drawn by tools/art/trucks.py and still looks its kind (tyres within an eighth of
    their size, axles a few points from where the art has them)."""
    t, tune, b = levels.TRUCKS[n], levels.TUNING[n], levels.BASE[n]
    rx, ry, r = t["rear"]
    fx = t["front"][0]
    bed_back = t["w"] / 2 - b["bed"][0] / 2
    # A barrel picked up on the road is dropped above the rear wheel: it sits under
    # the bed, clear of the tailgate (the van's box takes it wherever).
    rear_low = rx - 2 if tune.get("van") else max(rx - 2, min(rx, bed_back + 6.4))
    out = [("radius", r * 0.88, r * 1.12), ("axle_y", ry - 4, ry + 4), ("rear_x", rear_low, rx + 4),
           ("front_x", fx - 5, fx + 5), ("floor", 0.10, 1.0), ("cab_fill", 0.10, 1.0), ("damping", 4, 36),
           ("frame_h", 1.5, 10), ("frame_drop", 4, 16), ("tailgate", 8, 14)]
    if "ring" in tune:
        # No more segments than today's band: the physics step pays for each one.
        out += [("band", 1.0, 3.0), ("segments", 16, tune["ring"][0])]
    elif tune.get("rim"):
        out += [("rim", 0.04, 0.08), ("segments", 16, tune["rim"][0])]
    return out


def shipped_params(n):
    """The parameters of truck n's body as shipped."""
    t, tune, b = levels.TRUCKS[n], levels.TUNING[n], levels.BASE[n]
    frame = tune.get("frame", (1.5, 8))
    p = dict(radius=t["rear"][2], axle_y=t["rear"][1], rear_x=t["rear"][0], front_x=t["front"][0],
             floor=tune.get("floor", 1.0), cab_fill=tune.get("cab_fill", 1.0), damping=tune.get("damping", 0),
             frame_h=frame[0], frame_drop=frame[1], tailgate=b["tailgate"])
    if "ring" in tune:
        p.update(band=tune["ring"][1], segments=tune["ring"][0])
    elif tune.get("rim"):
        p.update(rim=tune["rim"][1], segments=tune["rim"][0])
    return p


def apply(n, p, trucks, base, tuning):
    """Writes truck n's parameters p into copies' entries of the three tables."""
    t, b, tune = copy.deepcopy(trucks[n]), copy.deepcopy(base[n]), copy.deepcopy(tuning[n])
    # A wheel's picture is 2r + 2 points square and must be whole in every art set, so
    # tyres come in half points; the search plays exactly the tyre that would ship.
    r = round(p["radius"] * 2) / 2
    rx, fx = round(p["rear_x"], 1), round(p["front_x"], 1)
    fx = max(fx, round(rx + 2 * r + 0.5, 1))  # the tyres never overlap
    y = round(p["axle_y"], 1)
    t["rear"], t["front"] = (rx, y, r), (fx, y, r)
    b["tailgate"] = round(p["tailgate"], 1)
    tune.update(floor=round(p["floor"], 2), cab_fill=round(p["cab_fill"], 2), damping=round(p["damping"], 1),
                frame=(round(p["frame_h"], 1), round(p["frame_drop"], 1)))
    if "band" in p:
        tune["ring"] = (int(round(p["segments"])), round(p["band"], 2))
    elif "rim" in p:
        tune["rim"] = (int(round(p["segments"])), round(p["rim"], 3))
    trucks[n], base[n], tuning[n] = t, b, tune


def decode(n, x):
    return {name: lo + (hi - lo) * float(v) for (name, lo, hi), v in zip(bounds_of(n), x)}


def encode(n, p):
    return np.array([min(1.0, max(0.0, (p[name] - lo) / (hi - lo) if hi > lo else 0.5))
                     for name, lo, hi in bounds_of(n)])


def params_text(p):
    return ";".join("%s=%s" % (k, ("%.4g" % v)) for k, v in sorted(p.items()))


def params_of(text):
    return {k: float(v) for k, v in (item.split("=") for item in text.split(";") if item)}


# ---- candidates as asset trees -------------------------------------------------

def write_tree(directory, bodies):
    """An asset tree whose published/ is the shipped one but for the truck level files
    of `bodies` ({truck: params}); every other truck as shipped."""
    trucks, base, tuning = dict(levels.TRUCKS), dict(levels.BASE), dict(levels.TUNING)
    for n, p in bodies.items():
        apply(n, p, trucks, base, tuning)
    pub = os.path.join(directory, "published")
    os.makedirs(pub, exist_ok=True)
    shipped = os.path.join(ROOT, "assets", "published")
    for name in os.listdir(shipped):
        if name.startswith("truck") and name.endswith(".plhs"):
            continue
        target = os.path.join(pub, name)
        if not os.path.lexists(target):
            os.symlink(os.path.join(shipped, name), target)
    for n in levels.BASE:
        with open(os.path.join(pub, "truck%d.plhs" % n), "w") as f:
            json.dump(levels.level(n, trucks, base, tuning), f, indent=1)
            f.write("\n")
    return directory


# ---- playing them --------------------------------------------------------------

class Lab:
    def __init__(self, args):
        self.args = args
        self.evaluations = 0

    def plan_lines(self, candidate, tree, trucks):
        a = self.args
        for truck in trucks:
            for location in a.locations:
                for level in ("1/1/1", "5/5/5"):
                    for style in a.styles:
                        for i in range(a.seeds):
                            yield "%s,%s,%d,%d,%s,%s,%d,%d" % (candidate, tree, truck, location, level, style,
                                                               a.seed + i, a.max_seconds * 60)

    def play(self, work, jobs):
        """Plays [(candidate, tree, trucks)]; {candidate: runs as dicts}."""
        plan = os.path.join(work, "plan.txt")
        result = os.path.join(work, "runs.csv")
        with open(plan, "w") as f:
            for candidate, tree, trucks in jobs:
                for line in self.plan_lines(candidate, tree, trucks):
                    f.write(line + "\n")
        cmd = [self.args.lab, "evaluate", plan, "--out", result, "--jobs", str(self.args.jobs)]
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.stderr.write(done.stderr)
            if not os.path.exists(result):
                raise SystemExit("tune: the lab could not play the generation")
        out = {}
        with open(result, newline="") as f:
            for row in csv.DictReader(f):
                out.setdefault(row["candidate"], []).append(row)
        return out


def read_log(path):
    if not os.path.exists(path):
        return []
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def append_log(path, row):
    new = not os.path.exists(path)
    with open(path, "a", newline="") as f:
        w = csv.DictWriter(f, FIELDS, lineterminator="\n")
        if new:
            w.writeheader()
        w.writerow(row)


def search(lab, args, searched, fixed, log_path, best):
    """One CMA-ES search over the trucks `searched` with the bodies `fixed` held."""
    key = "+".join(str(n) for n in searched)
    spans = [(n, len(bounds_of(n))) for n in searched]

    def bodies_of(x):
        out, i = {}, 0
        for n, d in spans:
            out[n] = decode(n, x[i:i + d])
            i += d
        return out

    start = np.concatenate([encode(n, best.get(n) or shipped_params(n)) for n in searched])
    sigma, generation, evaluations, seconds = args.sigma, 0, 0, 0.0
    earlier = [r for r in read_log(log_path) if r["search"] == key]
    if earlier:
        last = earlier[-1]
        generation, evaluations = int(last["generation"]), int(last["evaluations"])
        seconds, sigma = float(last["seconds"]), float(last["sigma"])
        start = np.array([float(v) for v in last["mean"].split(";")])
        print("tune: truck(s) %s resume after generation %d (%d evaluations)" % (key, generation, evaluations))
    if generation >= args.generations:
        return
    dims = len(start)
    optimizer = CMA(mean=start, sigma=sigma, bounds=np.array([[0.0, 1.0]] * dims), seed=args.cma_seed + generation,
                    population_size=args.population)
    work = os.path.join(args.out, "work")
    # The trucks the checks compare with are played once, on the same seeds.
    reference_trucks = sorted(objective.compared_with(searched))
    reference = None
    while generation < args.generations:
        started = time.time()
        xs = [optimizer.ask() for _ in range(optimizer.population_size)]
        if generation == 0 and not earlier:
            xs[0] = np.clip(start, 0.0, 1.0)  # the shipped body is the first candidate
        jobs = []
        for i, x in enumerate(xs):
            bodies = dict(fixed)
            bodies.update(bodies_of(x))
            jobs.append(("c%d" % i, write_tree(os.path.join(work, "c%d" % i), bodies), searched))
        if reference is None:
            jobs.append(("ref", write_tree(os.path.join(work, "ref"), dict(fixed)), reference_trucks))
        played = lab.play(work, jobs)
        if reference is None:
            reference = played.get("ref", [])
        scored = []
        margin_rows = []
        for i, x in enumerate(xs):
            runs = played.get("c%d" % i, []) + reference
            loss, failed, detail = objective.score(runs, searched, args.styles, args.locations)
            scored.append((x, loss, failed))
            for (truck, style, location), checks in sorted(detail.items()):
                for check, margin in checks:
                    margin_rows.append((key, generation + 1, i, truck, style, location, check, "%.4f" % margin))
        # Every candidate's margins: what the search shows no body of it meets.
        margins_path = log_path[:-4] + "-margins.csv"
        new = not os.path.exists(margins_path)
        with open(margins_path, "a", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            if new:
                w.writerow(("search", "generation", "candidate", "truck", "style", "location", "check", "margin"))
            w.writerows(margin_rows)
        optimizer.tell([(x, loss) for x, loss, _ in scored])
        generation += 1
        evaluations += len(xs)
        seconds += time.time() - started
        x, loss, failed = min(scored, key=lambda s: s[1])
        bodies = bodies_of(x)
        text = "|".join("%d:%s" % (n, params_text(p)) for n, p in bodies.items())
        append_log(log_path, dict(search=key, generation=generation, evaluations=evaluations,
                                  seconds="%.1f" % seconds, loss="%.4f" % loss, failed=failed,
                                  sigma="%.5f" % optimizer._sigma, mean=";".join("%.5f" % v for v in optimizer._mean),
                                  params=text))
        print("tune: truck(s) %s generation %d: best loss %.4f, %d checks failed (%.0f s)" %
              (key, generation, loss, failed, time.time() - started))
        sys.stdout.flush()


def best_of_log(log_path):
    """The best body each truck reached over all generations written, {truck: params}."""
    best = {}
    for key, rows in group(read_log(log_path)).items():
        row = min(rows, key=lambda r: float(r["loss"]))
        for part in row["params"].split("|"):
            n, text = part.split(":", 1)
            best[int(n)] = params_of(text)
    return best


def group(rows):
    out = {}
    for r in rows:
        out.setdefault(r["search"], []).append(r)
    return out


def ship(path):
    """Writes the bodies of best.json into the tables the level files and the art are
    made from (tools/art/trucks.py, tools/levels/make_truck_levels.py)."""
    import re
    with open(path) as f:
        best = {int(n): p for n, p in json.load(f).items()}
    trucks, base, tuning = dict(levels.TRUCKS), dict(levels.BASE), dict(levels.TUNING)
    for n, p in best.items():
        apply(n, p, trucks, base, tuning)
    art_path = os.path.join(ROOT, "tools", "art", "trucks.py")
    level_path = os.path.join(ROOT, "tools", "levels", "make_truck_levels.py")
    art, lv = open(art_path).read(), open(level_path).read()
    for n in sorted(best):
        t, b, tune = trucks[n], base[n], tuning[n]
        start = art.index("    %d: dict(kind=" % n)
        end = art.index("outline=", start)
        axles = "rear=(%g, %g, %g), front=(%g, %g, %g)" % (t["rear"] + t["front"])
        art = art[:start] + re.sub(r"rear=\([^)]*\), front=\([^)]*\)", axles, art[start:end]) + art[end:]
        start = lv.index("    %d: dict(bed=" % n)
        end = lv.index("\n", start)
        lv = lv[:start] + re.sub(r"tailgate=[\d.]+", "tailgate=%g" % b["tailgate"], lv[start:end]) + lv[end:]
        parts = ["floor=%g" % tune["floor"], "cab_fill=%g" % tune["cab_fill"]]
        if "ring" in tune:
            parts.append("ring=(%d, %g)" % tune["ring"])
        else:
            parts.append("rim=(%d, %g)" % tune["rim"] if tune.get("rim") else "rim=None")
        parts += ["damping=%g" % tune["damping"], "frame=(%g, %g)" % tune["frame"]]
        if "van" in tune:
            parts.append("van=%g" % tune["van"])
        start = lv.index("    %d: dict(DEAD, " % n)
        end = lv.index("\n", start)
        lv = lv[:start] + "    %d: dict(DEAD, %s)," % (n, ", ".join(parts)) + lv[end:]
    open(art_path, "w").write(art)
    open(level_path, "w").write(lv)
    print("tune: bodies of trucks %s written into %s and %s" % (", ".join(map(str, sorted(best))), art_path,
                                                                 level_path))


def parse_list(text, low, high):
    if text == "all":
        return list(range(low, high + 1))
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    if not out or min(out) < low or max(out) > high:
        raise argparse.ArgumentTypeError("wants %d-%d" % (low, high))
    return out


def main():
    p = argparse.ArgumentParser(prog="ridgehaul-balance tune", description=__doc__.split("\n\n")[0])
    p.add_argument("--lab", required=True, help=argparse.SUPPRESS)
    p.add_argument("--trucks", default="8,2,3,4,5,6,9,10,7",
                   help="trucks to search, in this order with --mode each (default: unlock order, then 7)")
    p.add_argument("--mode", choices=("each", "all"), default="each")
    p.add_argument("--generations", type=int, default=6, help="generations of each search (default 6)")
    p.add_argument("--population", type=int, default=10, help="candidates a generation (default 10)")
    p.add_argument("--sigma", type=float, default=0.2, help="first step size, a share of each bound (default 0.2)")
    p.add_argument("--seeds", type=int, default=5, help="seeds every candidate plays (default 5)")
    p.add_argument("--seed", type=int, default=1, help="the first of them (default 1)")
    p.add_argument("--locations", default="all")
    p.add_argument("--style", default="all", choices=("hold", "careful", "all"))
    p.add_argument("--max-seconds", type=int, default=120, help="game seconds a run may last (default 120)")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    p.add_argument("--shard", default="1/1", help="K/N: search only the K-th of N slices of the trucks")
    p.add_argument("--cma-seed", type=int, default=1)
    p.add_argument("--out", default="tune")
    p.add_argument("--ship", metavar="BEST_JSON", help="write these bodies into the truck tables and stop")
    args = p.parse_args(sys.argv[1:])
    if args.ship:
        ship(args.ship)
        return
    args.out = os.path.abspath(args.out)  # the lab's runs start in directories of their own
    args.locations = parse_list(args.locations, 1, 5)
    args.styles = ("hold", "careful") if args.style == "all" else (args.style,)
    trucks = [int(t) for t in args.trucks.split(",")]
    if 1 in trucks or any(t not in levels.BASE for t in trucks):
        p.error("--trucks takes trucks 2-10 (truck 1 is what the others are measured against)")
    k, _, n = args.shard.partition("/")
    k, n = int(k), int(n or 1)
    if not 1 <= k <= n:
        p.error("--shard wants K/N with 1 <= K <= N")
    trucks = trucks[len(trucks) * (k - 1) // n:len(trucks) * k // n]
    os.makedirs(args.out, exist_ok=True)
    log_path = os.path.join(args.out, "tune.csv" if n == 1 else "tune-%d-of-%d.csv" % (k, n))
    lab = Lab(args)
    best = best_of_log(log_path)
    if args.mode == "all":
        search(lab, args, trucks, {}, log_path, best)
    else:
        for i, truck in enumerate(trucks):
            fixed = {t: best[t] for t in trucks[:i] if t in best}
            search(lab, args, [truck], fixed, log_path, best)
            best = best_of_log(log_path)
    best = best_of_log(log_path)
    with open(os.path.join(args.out, "best.json"), "w") as f:
        json.dump({str(t): v for t, v in sorted(best.items())}, f, indent=1, sort_keys=True)
    print("tune: best bodies in %s" % os.path.join(args.out, "best.json"))


if __name__ == "__main__":
    main()
