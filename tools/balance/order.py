"""The progression a player pays for, checked on the median runs of a sweep.

A truck bought later must be worth its price. For each driving style and location:

- pays:        fully upgraded (5/5/5) a truck goes further than at its first upgrades (1/1/1);
- day one:     at 1/1/1 it goes at least as far as truck 1 at 1/1/1;
- day coins:   at 1/1/1 it brings at least as many coins as truck 1 at 1/1/1;
- keeps up:    at 5/5/5 it goes at least 5 % further than the best truck unlocked before
               it (trucks in unlock order 1, 8, 2, 3, 4, 5, 6, 9, 10): a truck a player
               saves up for is visibly better;
- coins:       at 5/5/5 its median coins are at least those of every truck unlocked
               before it;
- share truck: truck 7 (the share offer) at 1/1/1 goes at least as far as truck 1 at 5/5/5.

`medians` maps (style, location, truck, level) to (miles, coins); level is 1 or 5.
"""
import statistics
from collections import defaultdict

UNLOCK_ORDER = (1, 8, 2, 3, 4, 5, 6, 9, 10)
SHARE_TRUCK = 7
FURTHER = 1.05


def medians_of(runs):
    """Median miles and coins per (style, location, truck, level) of the runs at 1/1/1 and 5/5/5."""
    by = defaultdict(list)
    for r in runs:
        levels = (r["engine"], r["shocks"], r["tires"])
        if levels in (("1", "1", "1"), ("5", "5", "5")):
            by[(r["style"], int(r["location"]), int(r["truck"]), int(levels[0]))].append(r)
    return {k: (statistics.median(float(r["distance"]) for r in rs), statistics.median(int(r["coins"]) for r in rs))
            for k, rs in by.items()}


def checks(medians, style, location):
    """One row a truck present at both levels: (truck, miles 1/1/1, miles 5/5/5, coins 1/1/1, coins 5/5/5,
    the failed checks as a list of names). Trucks in unlock order, the share truck last."""
    def at(truck, level):
        return medians.get((style, location, truck, level))

    first_base, first_full = at(1, 1), at(1, 5)
    rows = []
    best_miles = best_coins = None
    for truck in UNLOCK_ORDER + (SHARE_TRUCK,):
        base, full = at(truck, 1), at(truck, 5)
        if base is None or full is None:
            continue
        failed = []
        if not full[0] > base[0]:
            failed.append("pays")
        if truck != 1 and first_base is not None and base[0] < first_base[0]:
            failed.append("day one")
        if truck != 1 and first_base is not None and base[1] < first_base[1]:
            failed.append("day coins")
        if truck == SHARE_TRUCK:
            if first_full is not None and base[0] < first_full[0]:
                failed.append("share truck")
        else:
            if best_miles is not None and full[0] < FURTHER * best_miles:
                failed.append("keeps up")
            if best_coins is not None and full[1] < best_coins:
                failed.append("coins")
            best_miles = full[0] if best_miles is None else max(best_miles, full[0])
            best_coins = full[1] if best_coins is None else max(best_coins, full[1])
        rows.append((truck, base[0], full[0], base[1], full[1], failed))
    return rows


def tables(medians):
    """(style, location, rows of `checks`) for every style and location that has rows."""
    for style in sorted({k[0] for k in medians}):
        for location in sorted({k[1] for k in medians if k[0] == style}):
            rows = checks(medians, style, location)
            if rows:
                yield style, location, rows


def rules(truck):
    """The checks that apply to a truck, for a table's checks column."""
    if truck == 1:
        return ["pays"]
    if truck == SHARE_TRUCK:
        return ["pays", "day one", "day coins", "share truck"]
    return ["pays", "day one", "day coins", "keeps up", "coins"]


def markdown(medians):
    """The order tables as Markdown, a table a style and location; a failed check is bold."""
    out = []
    for style, location, rows in tables(medians):
        out.append("#### %s driver, location %d\n" % (style.capitalize(), location))
        out.append("| Truck | miles 1/1/1 | miles 5/5/5 | coins 1/1/1 | coins 5/5/5 | checks |")
        out.append("|---|---|---|---|---|---|")
        for truck, m1, m5, c1, c5, failed in rows:
            out.append("| %d | %.2f | %.2f | %g | %g | %s |" % (truck, m1, m5, c1, c5, marked(truck, failed)))
        out.append("")
    return "\n".join(out)


def marked(truck, failed, mark="**%s**"):
    """The truck's checks in order, each failed one wrapped in mark."""
    return ", ".join(mark % r if r in failed else r for r in rules(truck))
