#!/usr/bin/env python3
"""Balance report: DIR/report.html from DIR/runs.csv and DIR/progression.csv.

Every number on the page is computed here from those two files; the page is
one self-contained HTML file with its plots embedded as PNG images. Beside it the
order checks as Markdown (order.md), the distance plot as distance.png and the
runs the simulated players took to each rank, location and truck (pacing.md,
pacing.png).

    python3 tools/balance/report.py DIR
"""
import base64
import csv
import html
import io
import os
import statistics
import sys
from collections import defaultdict

import matplotlib

import order
import tune_report

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ENDS = ("police", "wreck", "driving")
END_COLOURS = {"police": "#3465a4", "wreck": "#cc0000", "driving": "#888a85"}
STYLE_HATCH = {"hold": "", "careful": "//"}
LEVEL_SETS = ("1/1/1", "5/5/5")


def read_csv(path):
    if not os.path.exists(path):
        return []
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def levels_of(row):
    return "%s/%s/%s" % (row["engine"], row["shocks"], row["tires"])


def png(fig, also_to=None):
    """The figure as an embedded image; also written to the file also_to when given."""
    if also_to:
        fig.savefig(also_to, format="png", dpi=90, bbox_inches="tight")
    buffer = io.BytesIO()
    fig.savefig(buffer, format="png", dpi=90, bbox_inches="tight")
    plt.close(fig)
    return '<img alt="plot" src="data:image/png;base64,%s">' % base64.b64encode(buffer.getvalue()).decode("ascii")


def mean(values):
    return statistics.fmean(values) if values else 0.0


def table(headers, rows):
    out = ["<table><tr>%s</tr>" % "".join("<th>%s</th>" % html.escape(h) for h in headers)]
    for r in rows:
        out.append("<tr>%s</tr>" % "".join("<td>%s</td>" % html.escape(str(c)) for c in r))
    out.append("</table>")
    return "\n".join(out)


def distance_plot(runs, also_to=None):
    """Mean distance per truck, one panel a location, bars for 1/1/1 and 5/5/5 (and each style)."""
    locations = sorted({int(r["location"]) for r in runs})
    trucks = sorted({int(r["truck"]) for r in runs})
    styles = sorted({r["style"] for r in runs})
    groups = [(lv, st) for lv in LEVEL_SETS for st in styles
              if any(levels_of(r) == lv and r["style"] == st for r in runs)]
    if not groups:
        return "<p>No runs at levels 1/1/1 or 5/5/5 in runs.csv.</p>"
    by = defaultdict(list)
    for r in runs:
        by[(int(r["location"]), int(r["truck"]), levels_of(r), r["style"])].append(float(r["distance"]))
    fig, axes = plt.subplots(len(locations), 1, figsize=(9, 2.8 * len(locations)), squeeze=False)
    width = 0.8 / len(groups)
    colours = {"1/1/1": "#73d216", "5/5/5": "#f57900"}
    for ax, location in zip(axes[:, 0], locations):
        for g, (lv, st) in enumerate(groups):
            xs = [t + (g - (len(groups) - 1) / 2) * width for t in trucks]
            values = [by[(location, t, lv, st)] for t in trucks]
            ax.bar(xs, [mean(v) for v in values], width,
                   yerr=[statistics.pstdev(v) if len(v) > 1 else 0 for v in values],
                   color=colours[lv], hatch=STYLE_HATCH.get(st, ""), edgecolor="black", linewidth=0.5,
                   label="%s %s" % (lv, st), capsize=2)
        ax.set_title("Location %d" % location)
        ax.set_xticks(trucks)
        ax.set_xticklabels(["truck %d" % t for t in trucks])
        ax.set_ylabel("miles (mean, sd)")
        ax.legend(fontsize=8)
    fig.tight_layout()
    return png(fig, also_to)


def config_key(r):
    return (int(r["truck"]), int(r["location"]), levels_of(r), r["style"])


def config_label(k):
    return "t%d l%d %s %s" % k


def coins_plot(runs):
    by = defaultdict(list)
    for r in runs:
        by[config_key(r)].append(int(r["coins"]))
    keys = sorted(by)
    fig, ax = plt.subplots(figsize=(max(6, 0.55 * len(keys) + 2), 4))
    ax.boxplot([by[k] for k in keys], showmeans=True)
    ax.set_xticks(range(1, len(keys) + 1))
    ax.set_xticklabels([config_label(k) for k in keys], rotation=60, ha="right", fontsize=8)
    ax.set_ylabel("coins per run")
    ax.set_title("Coins per run (box: quartiles, triangle: mean)")
    fig.tight_layout()
    return png(fig)


def ends_plot(runs):
    by = defaultdict(lambda: defaultdict(int))
    for r in runs:
        by[config_key(r)][r["end"]] += 1
    keys = sorted(by)
    fig, ax = plt.subplots(figsize=(max(6, 0.55 * len(keys) + 2), 4))
    bottom = [0.0] * len(keys)
    for end in ENDS:
        share = [100.0 * by[k][end] / sum(by[k].values()) for k in keys]
        ax.bar(range(len(keys)), share, bottom=bottom, color=END_COLOURS[end], label=end)
        bottom = [b + s for b, s in zip(bottom, share)]
    ax.set_xticks(range(len(keys)))
    ax.set_xticklabels([config_label(k) for k in keys], rotation=60, ha="right", fontsize=8)
    ax.set_ylabel("% of runs")
    ax.set_title("How runs end: caught by the police, wrecked, or still driving at the time limit")
    ax.legend(fontsize=8)
    fig.tight_layout()
    return png(fig)


def summary_table(runs):
    by = defaultdict(list)
    for r in runs:
        by[config_key(r)].append(r)
    rows = []
    for k in sorted(by):
        rs = by[k]
        n = len(rs)
        ends = defaultdict(int)
        for r in rs:
            ends[r["end"]] += 1
        rows.append(list(k) + [n,
                               "%.2f" % mean([float(r["distance"]) for r in rs]),
                               "%.1f" % mean([float(r["time"]) for r in rs]),
                               "%.2f" % mean([int(r["checkpoints"]) for r in rs]),
                               "%.2f" % mean([int(r["cargo_delivered"]) for r in rs]),
                               "%.1f" % mean([int(r["coins"]) for r in rs]),
                               "%.1f" % mean([float(r["health"]) for r in rs]),
                               "%.1f" % mean([int(r["rollovers"]) for r in rs])]
                    + ["%.0f%%" % (100.0 * ends[e] / n) for e in ENDS])
    return table(["truck", "location", "levels", "style", "runs", "miles", "seconds", "checkpoints", "cargo",
                  "coins", "health at end", "rollovers"] + list(ENDS), rows)


def skill_table(runs):
    """What the careful style is worth over holding the pedal, per configuration."""
    by = defaultdict(lambda: defaultdict(list))
    for r in runs:
        by[(int(r["truck"]), int(r["location"]), levels_of(r))][r["style"]].append(r)
    rows = []
    for k in sorted(by):
        hold, careful = by[k].get("hold"), by[k].get("careful")
        if not hold or not careful:
            continue
        dh = mean([float(r["distance"]) for r in hold])
        dc = mean([float(r["distance"]) for r in careful])
        ch = mean([int(r["coins"]) for r in hold])
        cc = mean([int(r["coins"]) for r in careful])
        rows.append(list(k) + ["%.2f" % dh, "%.2f" % dc, "%+.2f" % (dc - dh), "%.1f" % ch, "%.1f" % cc,
                               "%+.1f" % (cc - ch)])
    if not rows:
        return "<p>Run the sweep with <code>--style all</code> to compare the two styles.</p>"
    return table(["truck", "location", "levels", "miles hold", "miles careful", "difference", "coins hold",
                  "coins careful", "difference"], rows)


def order_tables(runs):
    """The progression checks per style and location; a failed check is marked."""
    out = []
    for style, location, rows in order.tables(order.medians_of(runs)):
        cells = [[truck, "%.2f" % m1, "%.2f" % m5, "%g" % c1, "%g" % c5, order.marked(truck, failed, "NOT %s")]
                 for truck, m1, m5, c1, c5, failed in rows]
        out.append("<h3>%s driver, location %d</h3>" % (html.escape(style), location))
        out.append(table(["truck", "miles 1/1/1", "miles 5/5/5", "coins 1/1/1", "coins 5/5/5", "checks"], cells))
    if not out:
        return "<p>Sweep the trucks at levels 1/1/1 and 5/5/5 to check the order.</p>"
    return "\n".join(out)


def first_runs(progression, column):
    """Run number at which each rank is first reached, or each truck first appears in a list column."""
    first = {}
    for p in progression:
        run = int(p["run"])
        if column == "rank":
            for rank in range(1, int(p["rank"]) + 1):
                first.setdefault(rank, run)
        else:
            for t in filter(None, p[column].split(";")):
                first.setdefault(int(t), run)
    return first


def milestones_plot(progression):
    ranks = first_runs(progression, "rank")
    available = first_runs(progression, "trucks_available")
    unlocked = first_runs(progression, "trucks_unlocked")
    total = len(progression)
    fig, (a, b) = plt.subplots(1, 2, figsize=(11, 3.8))
    rs = sorted(ranks)
    a.bar(rs, [ranks[r] for r in rs], color="#75507b")
    a.set_xlabel("rank")
    a.set_ylabel("runs played to reach it")
    a.set_title("Runs to reach each rank")
    ts = sorted(available)
    xs = range(len(ts))
    b.bar([x - 0.2 for x in xs], [available[t] for t in ts], 0.4, color="#babdb6", label="rank reached")
    b.bar([x + 0.2 for x in xs], [unlocked.get(t, total) for t in ts], 0.4, color="#c17d11",
          hatch=None, label="afforded and unlocked")
    for x, t in zip(xs, ts):
        if t not in unlocked:
            b.text(x + 0.2, total, "not in %d runs" % total, rotation=90, ha="center", va="top", fontsize=7)
    b.set_xticks(list(xs))
    b.set_xticklabels(["truck %d" % t for t in ts])
    b.set_ylabel("run")
    b.set_title("Runs until each truck's rank is reached and it is afforded")
    b.legend(fontsize=8)
    fig.tight_layout()
    return png(fig), ranks, available, unlocked


def progression_plot(progression):
    runs = [int(p["run"]) for p in progression]
    fig, axes = plt.subplots(3, 1, figsize=(9, 8), sharex=True)
    axes[0].plot(runs, [int(p["rank"]) for p in progression], color="#75507b")
    axes[0].set_ylabel("rank")
    ax_xp = axes[0].twinx()
    ax_xp.plot(runs, [int(p["xp"]) for p in progression], color="#babdb6", linestyle="--")
    ax_xp.set_ylabel("xp (dashed)")
    axes[1].plot(runs, [int(p["coins"]) for p in progression], label="coins", color="#edd400")
    axes[1].set_ylabel("coins")
    ax_d = axes[1].twinx()
    ax_d.plot(runs, [int(p["dollars"]) for p in progression], color="#4e9a06", label="dollars")
    ax_d.set_ylabel("dollars (green)")
    axes[2].plot(runs, [len([t for t in p["trucks_unlocked"].split(";") if t]) for p in progression],
                 label="trucks unlocked", color="#c17d11")
    axes[2].plot(runs, [int(p["locations_open"]) for p in progression], label="locations open", color="#3465a4")
    axes[2].plot(runs, [float(p["distance"]) for p in progression], label="miles this run", color="#888a85",
                 linewidth=0.6)
    axes[2].set_xlabel("run")
    axes[2].legend(fontsize=8)
    axes[0].set_title("A simulated player from a fresh save")
    fig.tight_layout()
    return png(fig)


UNLOCK_ORDER = (8, 2, 3, 4, 5, 6, 9, 10)


def by_player(progression):
    """The progression rows of each simulated player, in run order."""
    players = defaultdict(list)
    for p in progression:
        players[int(p.get("player") or 0)].append(p)
    return [players[k] for k in sorted(players)]


def pacing_milestones(rows):
    """Run at which one player first reached each rank, location and truck."""
    reached = {}
    for p in rows:
        run = int(p["run"])
        for rank in range(2, int(p["rank"]) + 1):
            reached.setdefault(("rank", rank), run)
        for location in range(2, int(p["locations_open"]) + 1):
            reached.setdefault(("location", location), run)
        for t in filter(None, p["trucks_unlocked"].split(";")):
            if int(t) != 1:
                reached.setdefault(("truck", int(t)), run)
    return reached


def pacing_rows(progression):
    """Per milestone: median, lowest and highest run over the players, and how many reached it.
    A player who never reached it counts as never, so the median says "not within" when half did not."""
    players = by_player(progression)
    runs = min(len(rows) for rows in players)
    each = [pacing_milestones(rows) for rows in players]
    keys = sorted({k for m in each for k in m}, key=lambda k: ({"rank": 0, "location": 1, "truck": 2}[k[0]],
                  UNLOCK_ORDER.index(k[1]) if k[0] == "truck" and k[1] in UNLOCK_ORDER else k[1]))
    keys += [("location", l) for l in (2, 3, 4) if ("location", l) not in keys]
    keys += [("truck", t) for t in UNLOCK_ORDER if ("truck", t) not in keys]
    keys.sort(key=lambda k: ({"rank": 0, "location": 1, "truck": 2}[k[0]],
                             UNLOCK_ORDER.index(k[1]) if k[0] == "truck" and k[1] in UNLOCK_ORDER else k[1]))
    out = []
    for k in keys:
        values = sorted(m.get(k, float("inf")) for m in each)
        n = len(values)
        mid = values[(n - 1) // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2
        got = [v for v in values if v != float("inf")]
        out.append((k, mid, min(got) if got else None, max(got) if got else None, len(got), n, runs))
    return out


def pacing_cell(value, runs):
    if value is None or value == float("inf"):
        return "not within %d" % runs
    return "%g" % value


def pacing_markdown(progression):
    rows = pacing_rows(progression)
    lines = ["| milestone | median run | first | last | players |", "|---|---|---|---|---|"]
    for (kind, n), mid, lo, hi, got, total, runs in rows:
        lines.append("| %s %d | %s | %s | %s | %d of %d |" % (kind, n, pacing_cell(mid, runs), pacing_cell(lo, runs),
                                                          pacing_cell(hi, runs), got, total))
    return "\n".join(lines) + "\n"


def pacing_plot(progression, also_to=None):
    """Median runs to each rank (band: first to last player), and to each location and truck."""
    rows = pacing_rows(progression)
    runs = rows[0][6] if rows else 0
    fig, (a, b) = plt.subplots(1, 2, figsize=(12, 4), gridspec_kw={"width_ratios": [3, 2]})
    ranks = [(n, mid, lo, hi) for (kind, n), mid, lo, hi, *_ in rows if kind == "rank" and lo is not None]
    if ranks:
        xs = [r[0] for r in ranks]
        a.fill_between(xs, [r[2] for r in ranks], [r[3] for r in ranks], color="#ad7fa8", alpha=0.35,
                       label="first to last player")
        a.plot(xs, [min(r[1], runs) for r in ranks], color="#5c3566", marker="o", markersize=3, label="median")
    a.set_xlabel("rank")
    a.set_ylabel("runs played to reach it")
    a.set_title("Runs to each rank")
    a.legend(fontsize=8)
    others = [r for r in rows if r[0][0] != "rank"]
    labels = ["%s %d" % r[0] for r in others]
    medians = [min(r[1], runs) for r in others]
    colours = ["#3465a4" if r[0][0] == "location" else "#c17d11" for r in others]
    b.barh(range(len(others)), medians, color=colours,
           xerr=[[max(0, m - (r[2] if r[2] is not None else m)) for m, r in zip(medians, others)],
                 [max(0, (r[3] if r[3] is not None else m) - m) for m, r in zip(medians, others)]], capsize=2)
    for y, r in enumerate(others):
        if r[1] == float("inf"):
            b.text(runs, y, " not within %d" % runs, va="center", fontsize=7)
    b.set_yticks(range(len(others)))
    b.set_yticklabels(labels, fontsize=8)
    b.invert_yaxis()
    b.set_xlabel("runs (median; bar: first to last player)")
    b.set_title("Runs until each location opens and each truck is unlocked")
    fig.tight_layout()
    return png(fig, also_to)


def pacing_section(progression, also_to=None):
    players = by_player(progression)
    rows = pacing_rows(progression)
    table_rows = [["%s %d" % k, pacing_cell(mid, runs), pacing_cell(lo, runs), pacing_cell(hi, runs),
                   "%d of %d" % (got, total)] for k, mid, lo, hi, got, total, runs in rows]
    ends = []
    for i, rows_of in enumerate(players):
        last = rows_of[-1]
        done = sum(len([m for m in r.get("completed", "").split(";") if m]) for r in rows_of)
        used = sum(len([u for u in r.get("used", "").split(";") if u]) for r in rows_of)
        ends.append([i, len(rows_of), last["rank"], last["coins"], last["dollars"], done, used,
                     last["trucks_unlocked"].replace(";", ", ")])
    return ["<h2>Pacing: runs to each rank, location and truck</h2>",
            "<p>%d simulated player(s); each milestone is the median over them of the run in which it was first "
            "reached (a player who never reached it counts as never).</p>" % len(players),
            pacing_plot(progression, also_to),
            table(["milestone", "median run", "first player", "last player", "players who reached it"], table_rows),
            table(["player", "runs", "rank", "coins", "dollars", "missions completed", "power-ups used",
                   "trucks unlocked"], ends)]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    directory = sys.argv[1]
    runs = read_csv(os.path.join(directory, "runs.csv"))
    progression = read_csv(os.path.join(directory, "progression.csv"))
    if not runs and not progression and not tune_report.present(directory):
        print("report.py: neither runs.csv nor progression.csv in %s" % directory, file=sys.stderr)
        return 1
    parts = ["<!DOCTYPE html><html><head><meta charset='utf-8'><title>Ridgehaul balance report</title>",
             "<style>body{font-family:sans-serif;max-width:1100px;margin:1em auto;color:#222}"
             "table{border-collapse:collapse;font-size:13px;margin:0.5em 0}"
             "td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}"
             "th{background:#eee}img{max-width:100%}h2{margin-top:1.6em}</style></head><body>",
             "<h1>Ridgehaul balance report</h1>"]
    if runs:
        styles = sorted({r["style"] for r in runs})
        parts.append("<p>%d bot runs from runs.csv: trucks %s, locations %s, styles %s.</p>" % (
            len(runs), ", ".join(sorted({r["truck"] for r in runs}, key=int)),
            ", ".join(sorted({r["location"] for r in runs}, key=int)), ", ".join(styles)))
        parts += ["<h2>The order a player pays for</h2>",
                  "<p>Medians per truck, in unlock order with the share truck last. " + html.escape(
                      " ".join(order.__doc__.split("\n\n")[1].split())) + " A failed check reads NOT.</p>",
                  order_tables(runs),
                  "<h2>Distance per truck at upgrade levels 1/1/1 and 5/5/5</h2>",
                  distance_plot(runs, os.path.join(directory, "distance.png")),
                  "<h2>Coins per run</h2>", coins_plot(runs),
                  "<h2>Police or wreck</h2>", ends_plot(runs),
                  "<h2>Every configuration</h2>", summary_table(runs),
                  "<h2>What careful driving is worth</h2>", skill_table(runs)]
    else:
        parts.append("<p>No runs.csv here.</p>")
    if progression:
        parts += pacing_section(progression, os.path.join(directory, "pacing.png"))
        # The single-player plots follow the first player.
        progression = by_player(progression)[0]
        image, ranks, available, unlocked = milestones_plot(progression)
        last = progression[-1]
        parts += ["<h2>Progression of a simulated player</h2>",
                  "<p>%d runs; after the last: rank %s, %s xp, %s coins, %s dollars, trucks %s, %s locations open."
                  "</p>" % (len(progression), last["rank"], last["xp"], last["coins"], last["dollars"],
                            last["trucks_unlocked"].replace(";", ", "), last["locations_open"]),
                  progression_plot(progression),
                  "<h2>Runs to reach each rank and to afford each truck</h2>", image,
                  table(["rank", "first reached in run"], [[r, ranks[r]] for r in sorted(ranks)]),
                  table(["truck", "rank reached in run", "afforded and unlocked in run"],
                        [[t, available[t], unlocked.get(t, "not within %d runs" % len(progression))]
                         for t in sorted(available)])]
    else:
        parts.append("<p>No progression.csv here (run <code>ridgehaul-balance progression</code> or a sweep with "
                     "<code>--progression N</code>).</p>")
    parts += tune_report.sections(directory, png)
    parts.append("</body></html>")
    if progression:
        with open(os.path.join(directory, "pacing.md"), "w") as f:
            f.write(pacing_markdown(read_csv(os.path.join(directory, "progression.csv"))))
    if runs:
        with open(os.path.join(directory, "order.md"), "w") as f:
            f.write(order.markdown(order.medians_of(runs)))
    target = os.path.join(directory, "report.html")
    with open(target + ".part", "w") as f:
        f.write("\n".join(parts))
    os.replace(target + ".part", target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
