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
    for style in sorted({k[0] for k in medians_by}):
        for location in sorted({k[1] for k in medians_by if k[0] == style}):
            for row in order.checks(medians_by, style, location):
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
    for check in ("pays", "day one", "keeps up", "coins", "share truck"):
        print("| %s | %d | %d |" % (check, b.get(check, 0), a.get(check, 0)))
    print("| all | %d | %d |" % (sum(b.values()), sum(a.values())))
    print()
    for style in sorted({k[0] for k in after}):
        for location in sorted({k[1] for k in after if k[0] == style}):
            rows = {r[0]: r for r in order.checks(before, style, location)}
            print("#### %s driver, location %d\n" % (style.capitalize(), location))
            print("| Truck | miles 1/1/1 | miles 5/5/5 | coins 1/1/1 | coins 5/5/5 | checks after |")
            print("|---|---|---|---|---|---|")
            for truck, m1, m5, c1, c5, failed in order.checks(after, style, location):
                old = rows.get(truck)
                def pair(i, fmt):
                    return (fmt % old[i] + " → " + fmt % (m1, m5, c1, c5)[i - 1]) if old else fmt % (m1, m5, c1, c5)[i - 1]
                marks = ", ".join("**%s**" % r if r in failed else r for r in order.rules(truck))
                print("| %d | %s | %s | %s | %s | %s |" % (truck, pair(1, "%.2f"), pair(2, "%.2f"), pair(3, "%g"),
                                                        pair(4, "%g"), marks))
            print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
