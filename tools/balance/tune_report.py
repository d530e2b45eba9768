"""The truck tuner's part of the balance report: how the search converged
(DIR/tune.csv, or the shards' tune-K-of-N.csv) and the held-out check, the
order's failed checks on the seeds the tuner saw (DIR/runs.csv) against a sweep
of seeds it never saw (DIR/heldout.csv, a runs.csv of those seeds)."""
import csv
import glob
import html
import os
import statistics
from collections import Counter, defaultdict

import order


def logs(directory):
    return sorted(glob.glob(os.path.join(directory, "tune.csv")) + glob.glob(os.path.join(directory, "tune-*-of-*.csv")))


def present(directory):
    return bool(logs(directory)) or os.path.exists(os.path.join(directory, "heldout.csv"))


def read(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def failed_counts(runs):
    """Failed checks of the order by name, and rollovers: a truck that rolls over more
    than once a run on average at either end ("rolls"), per driver and location."""
    counts = Counter()
    for _, _, rows in order.tables(order.medians_of(runs)):
        for row in rows:
            counts.update(row[5])
    rolls = defaultdict(list)
    for r in runs:
        rolls[(r["style"], r["location"], r["truck"], r["engine"] + r["shocks"] + r["tires"])].append(int(r["rollovers"]))
    over = {k[:3] for k, v in rolls.items() if statistics.fmean(v) > 1.0}
    counts["rolls"] = len(over)
    return counts


def heldout_table(seen, unseen):
    a, b = failed_counts(seen), failed_counts(unseen)
    names = ["pays", "day one", "day coins", "keeps up", "coins", "share truck", "rolls"]
    rows = ["<tr><td>%s</td><td>%d</td><td>%d</td></tr>" % (html.escape(n), a[n], b[n]) for n in names]
    total = "<tr><th>all</th><th>%d</th><th>%d</th></tr>" % (sum(a[n] for n in names), sum(b[n] for n in names))
    seeds = lambda runs: "%d seeds" % len({r["seed"] for r in runs})  # noqa: E731
    return ("<table><tr><th>check</th><th>failed, seeds tuned on (runs.csv, %s)</th>"
            "<th>failed, seeds never seen (heldout.csv, %s)</th></tr>%s%s</table>" %
            (seeds(seen), seeds(unseen), "".join(rows), total))


def convergence(directory, png):
    import matplotlib.pyplot as plt
    rows = [r for path in logs(directory) for r in read(path)]
    by = defaultdict(list)
    for r in rows:
        by[r["search"]].append(r)
    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 3.6))
    table = []
    for key, rs in by.items():
        gens = [int(r["generation"]) for r in rs]
        left.plot(gens, [float(r["loss"]) for r in rs], marker="o", label="truck " + key)
        right.plot(gens, [int(r["failed"]) for r in rs], marker="o", label="truck " + key)
        best = min(rs, key=lambda r: float(r["loss"]))
        table.append("<tr><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s → %s</td><td>%s → %s</td></tr>" % (
            html.escape(key), rs[-1]["generation"], rs[-1]["evaluations"], rs[-1]["seconds"], rs[0]["loss"],
            best["loss"], rs[0]["failed"], best["failed"]))
    left.set_xlabel("generation")
    left.set_ylabel("best loss of the generation")
    right.set_xlabel("generation")
    right.set_ylabel("failed checks of that body")
    left.legend(fontsize=7, ncol=2)
    image = png(fig, os.path.join(directory, "convergence.png"))
    return image + ("<table><tr><th>search</th><th>generations</th><th>candidates played</th><th>seconds</th>"
                    "<th>loss, first → best</th><th>failed, first → best</th></tr>%s</table>" % "".join(table))


def sections(directory, png):
    parts = []
    if logs(directory):
        parts += ["<h2>The truck tuner's search</h2>",
                  "<p>The best candidate of each generation (tools/balance/tune_objective.py: a failed check costs "
                  "1 plus its shortfall, penalties add, met margins earn a little).</p>",
                  convergence(directory, png)]
    runs_path, held_path = os.path.join(directory, "runs.csv"), os.path.join(directory, "heldout.csv")
    if os.path.exists(held_path) and os.path.exists(runs_path):
        parts += ["<h2>The held-out check</h2>",
                  "<p>The order's checks on the seeds the bodies were tuned on and on seeds they never saw.</p>",
                  heldout_table(read(runs_path), read(held_path))]
    return parts
