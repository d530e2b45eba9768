#!/usr/bin/env python3
"""Pacing of two progressions side by side: Markdown on standard output, a plot to PNG.

    python3 tools/balance/pacing.py BEFORE_DIR AFTER_DIR [PLOT.png]

Each directory holds a progression.csv of `ridgehaul-balance progression` (any
number of players). For every rank, location and truck: the median over the
players of the run in which it was first reached, before and after, and how
many players reached it; the plot shows the same as two curves and two bars.
"""
import os
import sys

import matplotlib

import report

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def rows_of(directory):
    return report.pacing_rows(report.read_csv(os.path.join(directory, "progression.csv")))


def plot(before, after, target):
    fig, (a, b) = plt.subplots(1, 2, figsize=(12, 4.2), gridspec_kw={"width_ratios": [3, 2]})
    for rows, label, colour in ((before, "before", "#888a85"), (after, "after", "#5c3566")):
        ranks = [(n, mid) for (kind, n), mid, lo, *_ in rows if kind == "rank" and mid != float("inf")]
        a.plot([r[0] for r in ranks], [r[1] for r in ranks], marker="o", markersize=3, color=colour, label=label)
    a.set_xlabel("rank")
    a.set_ylabel("runs to reach it (median of the players)")
    a.set_title("Runs to each rank")
    a.legend(fontsize=8)
    keys = [r[0] for r in after if r[0][0] != "rank"]
    by_before = {r[0]: r[1] for r in before}
    by_after = {r[0]: r[1] for r in after}
    ys = range(len(keys))
    for offset, values, played, colour, label in ((-0.2, by_before, before[0][6], "#888a85", "before"),
                                                  (0.2, by_after, after[0][6], "#c17d11", "after")):
        widths = [min(values.get(k, float("inf")), played) for k in keys]
        b.barh([y + offset for y in ys], widths, 0.4, color=colour, label=label)
        for y, k in zip(ys, keys):
            if values.get(k, float("inf")) == float("inf"):
                b.text(played, y + offset, " not within %d" % played, va="center", fontsize=6)
    b.set_yticks(list(ys))
    b.set_yticklabels(["%s %d" % k for k in keys], fontsize=8)
    b.invert_yaxis()
    b.set_xlabel("runs (median of the players)")
    b.set_title("Runs to each location and truck")
    b.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(target, format="png", dpi=90, bbox_inches="tight")
    plt.close(fig)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    before, after = rows_of(sys.argv[1]), rows_of(sys.argv[2])
    earlier = {r[0]: r for r in before}
    print("| Milestone | median run before | median run after | players after (first-last) |")
    print("|---|---|---|---|")
    for key, mid, lo, hi, got, total, runs in after:
        old = earlier.get(key)
        then = report.pacing_cell(old[1], old[6]) if old else report.pacing_cell(None, before[0][6])
        spread = " (%s-%s)" % (lo, hi) if got else ""
        print("| %s %d | %s | %s | %d of %d%s |" % (key[0], key[1], then, report.pacing_cell(mid, runs), got, total,
                                                  spread))
    if len(sys.argv) == 4:
        plot(before, after, sys.argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
