#!/usr/bin/env python3
"""Before-and-after tables of two sweeps, as Markdown on standard output.

    python3 tools/balance/compare.py BEFORE_DIR AFTER_DIR

Each directory holds a runs.csv of `ridgehaul-balance sweep` at the levels 1/1/1 and
5/5/5. For every driving style and location: a truck's median miles and coins
before and after, and the progression checks it fails after (bold) or holds.
"""
import csv
import os
import sys

import order


def medians(directory):
    with open(os.path.join(directory, "runs.csv"), newline="") as f:
        return order.medians_of(list(csv.DictReader(f)))


def failed_counts(medians_by):
    counts = {}
    for _, _, rows in order.tables(medians_by):
        for row in rows:
            for check in row[5]:
                counts[check] = counts.get(check, 0) + 1
    return counts


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    before, after = medians(sys.argv[1]), medians(sys.argv[2])
    b, a = failed_counts(before), failed_counts(after)
    print("| Check | failed before | failed after |")
    print("|---|---|---|")
    for check in ("pays", "day one", "day coins", "keeps up", "coins", "share truck"):
        print("| %s | %d | %d |" % (check, b.get(check, 0), a.get(check, 0)))
    print("| all | %d | %d |" % (sum(b.values()), sum(a.values())))
    print()
    for style, location, rows in order.tables(after):
        earlier = {r[0]: r for r in order.checks(before, style, location)}
        print("#### %s driver, location %d\n" % (style.capitalize(), location))
        print("| Truck | miles 1/1/1 | miles 5/5/5 | coins 1/1/1 | coins 5/5/5 | checks after |")
        print("|---|---|---|---|---|---|")
        for row in rows:
            old = earlier.get(row[0])
            cells = [("%s → %s" % (fmt % old[i], fmt % row[i])) if old else fmt % row[i]
                     for i, fmt in ((1, "%.2f"), (2, "%.2f"), (3, "%g"), (4, "%g"))]
            print("| %d | %s | %s |" % (row[0], " | ".join(cells), order.marked(row[0], row[5])))
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
