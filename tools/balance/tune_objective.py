"""The truck tuner's loss: the order a player pays for (order.py) as margins, plus
penalties for what a player hates. Lower is better; a body set that meets every
check scores below zero.

For each truck searched, driver and location, from the runs of `evaluate`
(medians of the seeds for miles and coins, means for the rest):

margins (a check is met at 0 or above):
- pays:        miles 5/5/5 / miles 1/1/1 - 1
- day one:     miles 1/1/1 / truck 1's miles 1/1/1 - 1
- day coins:   (coins 1/1/1 - truck 1's) / max(truck 1's, 10)
- keeps up:    miles 5/5/5 / (1.05 x the best truck unlocked before it) - 1
- coins:       (coins 5/5/5 - the best before it) / max(best before, 10)
- share truck: (truck 7) miles 1/1/1 / truck 1's miles 5/5/5 - 1
checks with a floor:
- rolls:       at most one rollover a run on average, at either end
- load:        at 1/1/1 two thirds of the starting load kept over the first 1,000 points
penalties (0 when the body does nothing of it):
- a rollover on the day it is bought (rollovers a run at 1/1/1)
- a run that never reached its first checkpoint (share of runs)
- out of the picture: the share of frames the body flew out of the top of the
  window, beyond truck 1's at the same location and upgrades

A failed check costs its shortfall (at most 1) plus 1, times its weight, so the
count of failed checks leads and the shortfall breaks ties; a met margin earns a
little (up to 0.1 of it), so that a body keeps some room rather than meeting a
check by a hair. The distance on the day a truck is bought weighs double: counted
like the others it was the cheapest check to give up for coins and landings, and
it is the first thing a player sees of the truck just bought.
"""
import statistics
from collections import defaultdict

from order import FURTHER, SHARE_TRUCK, UNLOCK_ORDER

LOAD_KEPT = 2.0 / 3.0
MOST_ROLLS = 1.0
W_DAY_ROLL = 1.0
W_NO_CHECKPOINT = 4.0
W_ABOVE = 2.0
REWARD = 0.1
WEIGHTS = {"day one": 2.0}  # a check not named here weighs 1


def compared_with(searched):
    """The trucks the checks of the trucks `searched` compare with, besides themselves."""
    out = {1}
    for n in searched:
        if n in UNLOCK_ORDER:
            out.update(UNLOCK_ORDER[:UNLOCK_ORDER.index(n)])
    return out - set(searched)


def summaries(runs):
    """{(style, location, truck, level 1 or 5): dict of the figures the checks use}."""
    by = defaultdict(list)
    for r in runs:
        by[(r["style"], int(r["location"]), int(r["truck"]), int(r["engine"]))].append(r)
    out = {}
    for key, rs in by.items():
        started = sum(int(r["load_start"]) for r in rs)
        out[key] = dict(
            miles=statistics.median(float(r["distance"]) for r in rs),
            coins=statistics.median(int(r["coins"]) for r in rs),
            rolls=statistics.fmean(int(r["rollovers"]) for r in rs),
            load=sum(int(r["load_kept"]) for r in rs) / started if started else 1.0,
            no_checkpoint=statistics.fmean(1.0 if int(r["checkpoints"]) == 0 else 0.0 for r in rs),
            above=statistics.fmean(float(r["above"]) for r in rs),
            frame_ms=statistics.fmean(float(r["frame_ms_mean"]) for r in rs))
    return out


def margins(s, truck, style, location):
    """[(check, margin)] of one truck at one driver and location; None where data lack."""
    def at(n, level):
        return s.get((style, location, n, level))

    base, full, first, first_full = at(truck, 1), at(truck, 5), at(1, 1), at(1, 5)
    if not (base and full and first and first_full):
        return None
    out = [("pays", full["miles"] / max(base["miles"], 0.01) - 1)]
    if truck != 1:
        out.append(("day one", base["miles"] / max(first["miles"], 0.01) - 1))
        out.append(("day coins", (base["coins"] - first["coins"]) / max(first["coins"], 10)))
    if truck == SHARE_TRUCK:
        out.append(("share truck", base["miles"] / max(first_full["miles"], 0.01) - 1))
    elif truck != 1:
        before = [at(n, 5) for n in UNLOCK_ORDER[:UNLOCK_ORDER.index(truck)]]
        before = [b for b in before if b]
        if before:
            best_miles = max(b["miles"] for b in before)
            best_coins = max(b["coins"] for b in before)
            out.append(("keeps up", full["miles"] / (FURTHER * max(best_miles, 0.01)) - 1))
            out.append(("coins", (full["coins"] - best_coins) / max(best_coins, 10)))
    out.append(("rolls", (MOST_ROLLS - max(base["rolls"], full["rolls"])) / MOST_ROLLS))
    out.append(("load", (base["load"] - LOAD_KEPT) / LOAD_KEPT))
    return out


def penalties(s, truck, style, location):
    out = 0.0
    for level in (1, 5):
        mine, first = s.get((style, location, truck, level)), s.get((style, location, 1, level))
        if not mine:
            continue
        if level == 1:
            out += W_DAY_ROLL * mine["rolls"]
        out += W_NO_CHECKPOINT * mine["no_checkpoint"]
        out += W_ABOVE * max(0.0, mine["above"] - (first["above"] if first else 0.0))
    return out


def score(runs, searched, styles, locations):
    """(loss, failed checks, {(truck, style, location): margins}) of the trucks searched,
    judged for every driver and location named (where runs lack, as badly as can be)."""
    s = summaries(runs)
    loss, failed, detail = 0.0, 0, {}
    for truck in searched:
        for style in styles:
            for location in locations:
                m = margins(s, truck, style, location)
                if m is None:
                    loss += 10  # a truck with no runs to judge is as bad as it gets
                    failed += 1
                    continue
                detail[(truck, style, location)] = m
                for check, v in m:
                    if v < 0:
                        loss += WEIGHTS.get(check, 1.0) * (1 + min(1.0, -v))
                        failed += 1
                    else:
                        loss -= REWARD * min(v, 1.0)
                loss += penalties(s, truck, style, location)
    return loss, failed, detail
