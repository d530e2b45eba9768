#!/usr/bin/env python3
"""Runs the headless self-driving game over trucks x locations x seeds x upgrade levels
in parallel and prints the median miles (coins) [checkpoints] and average speed in
points per frame; `*` marks a cell where some run did not end by the police."""
import argparse, json, os, re, shutil, statistics, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LINE = re.compile(r"run: ([\d.]+) miles, (-?\d+) coins, (\d+) checkpoints, ([\d.]+) s, ended: (.*)")

def make_root(levels_dir, base):
    """An asset root whose published/ is the shipped one with the truck files taken from levels_dir."""
    root = tempfile.mkdtemp(prefix="sweeproot", dir=None)
    pub = os.path.join(root, "published")
    os.mkdir(pub)
    for name in os.listdir(os.path.join(base, "published")):
        src = os.path.join(base, "published", name)
        if levels_dir and re.fullmatch(r"truck\d+\.plhs", name) and os.path.exists(os.path.join(levels_dir, name)):
            src = os.path.abspath(os.path.join(levels_dir, name))
        os.symlink(os.path.abspath(src), os.path.join(pub, name))
    return root

def run_one(exe, root, loc, truck, seed, level, frames):
    d = tempfile.mkdtemp(prefix="sw", dir=None)
    try:
        s = {"defaultsVersion": 1, "health": 100.0}
        for k in ("engine", "shocks", "tires"):
            s[f"truck{truck}_{k}"] = level
        with open(os.path.join(d, "settings.json"), "w") as f:
            json.dump(s, f)
        p = subprocess.run([exe, "--headless", "--run", f"{loc}:{truck}", "--seed", str(seed), "--data-dir", d,
                            "--assets", root, "--frames", str(frames)], capture_output=True, text=True, timeout=600)
        m = LINE.search(p.stdout)
        if not m:
            return (loc, truck, seed, level, None)
        return (loc, truck, seed, level, (float(m[1]), int(m[2]), int(m[3]), float(m[4]), m[5]))
    finally:
        shutil.rmtree(d, ignore_errors=True)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "ridgehaul"))
    ap.add_argument("--base", default=os.path.join(ROOT, "assets"))
    ap.add_argument("--levels", default=None, help="directory with candidate truckN.plhs")
    ap.add_argument("--trucks", default="1,8,2,3,4,5,6,9,10,7")
    ap.add_argument("--locs", default="1,2,3,4,5")
    ap.add_argument("--seeds", type=int, default=5)
    ap.add_argument("--seed0", type=int, default=1)
    ap.add_argument("--ups", default="1,5")
    ap.add_argument("--frames", type=int, default=40000)
    ap.add_argument("-j", type=int, default=6)
    ap.add_argument("--json", default=None)
    a = ap.parse_args()
    trucks = [int(x) for x in a.trucks.split(",")]
    locs = [int(x) for x in a.locs.split(",")]
    ups = [int(x) for x in a.ups.split(",")]
    root = make_root(a.levels, a.base)
    jobs = [(l, t, s, u) for l in locs for t in trucks for u in ups for s in range(a.seed0, a.seed0 + a.seeds)]
    res = {}
    with ThreadPoolExecutor(a.j) as ex:
        for loc, t, s, u, r in ex.map(lambda j: run_one(a.exe, root, *j[:2], j[2], j[3], a.frames), jobs):
            res.setdefault((loc, t, u), []).append(r)
    shutil.rmtree(root, ignore_errors=True)
    out = {}
    for u in ups:
        print(f"\n== upgrades {u}/{u}/{u}: median miles (coins) [checkpoints] ")
        print("loc " + "".join(f"{'T'+str(t):>20}" for t in trucks))
        for loc in locs:
            row = f"{loc:<4}"
            for t in trucks:
                rs = [r for r in res[(loc, t, u)] if r]
                miss = len(res[(loc, t, u)]) - len(rs)
                md = statistics.median([r[0] for r in rs]) if rs else float('nan')
                mc = statistics.median([r[1] for r in rs]) if rs else float('nan')
                mk = statistics.median([r[2] for r in rs]) if rs else float('nan')
                still = sum(1 for r in rs if r[4] != "caught by the police")
                out[f"{loc}:{t}:{u}"] = {"miles": md, "coins": mc, "cp": mk, "runs": [r for r in rs]}
                sp = statistics.median([r[0]*85.8/max(r[3],1e-3) for r in rs]) if rs else float('nan')
                out[f"{loc}:{t}:{u}"]["speed"] = sp
                row += f"{md:6.2f}({mc:3.0f})[{mk:2.0f}]{sp:4.1f}" + ("*" if still or miss else " ")
            print(row)
    if a.json:
        json.dump(out, open(a.json, "w"))

main()
