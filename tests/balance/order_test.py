"""The balance report's progression checks on small hand-made tables."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "balance"))
import order  # noqa: E402


def runs(table):
    """runs.csv rows from {(truck, level): [(miles, coins), ...]} at location 1, hold style."""
    out = []
    for (truck, level), results in table.items():
        for miles, coins in results:
            out.append({"style": "hold", "location": "1", "truck": str(truck), "engine": str(level),
                        "shocks": str(level), "tires": str(level), "distance": str(miles), "coins": str(coins)})
    return out


def failed(table):
    return {row[0]: row[5] for row in order.checks(order.medians_of(runs(table)), "hold", 1)}


class OrderChecks(unittest.TestCase):
    def test_each_rule_fails_on_its_own(self):
        cases = [
            # (what, table, truck, the checks it fails)
            ("a truck that goes no further upgraded does not pay",
             {(1, 1): [(5, 10)], (1, 5): [(5, 10)]}, 1, ["pays"]),
            ("a new truck below truck 1 on the day it is bought",
             {(1, 1): [(5, 10)], (1, 5): [(8, 10)], (8, 1): [(4.9, 10)], (8, 5): [(9, 10)]}, 8, ["day one"]),
            ("fewer coins than truck 1 on the day it is bought",
             {(1, 1): [(5, 10)], (1, 5): [(8, 10)], (8, 1): [(5, 9)], (8, 5): [(9, 10)]}, 8, ["day coins"]),
            ("5 % further than the best truck before it keeps up",
             {(1, 1): [(5, 10)], (1, 5): [(10, 10)], (8, 1): [(5, 10)], (8, 5): [(10.5, 10)]}, 8, []),
            ("as far but not 5 % further does not",
             {(1, 1): [(5, 10)], (1, 5): [(10, 10)], (8, 1): [(5, 10)], (8, 5): [(10.4, 10)]}, 8, ["keeps up"]),
            ("a coin fewer than the best truck before it",
             {(1, 1): [(5, 10)], (1, 5): [(10, 50)], (8, 1): [(5, 10)], (8, 5): [(11, 49)]}, 8, ["coins"]),
            ("the share truck at its first upgrades below truck 1 fully upgraded",
             {(1, 1): [(5, 10)], (1, 5): [(10, 10)], (7, 1): [(9, 10)], (7, 5): [(12, 0)]}, 7, ["share truck"]),
        ]
        for what, table, truck, expected in cases:
            with self.subTest(what):
                self.assertEqual(failed(table)[truck], expected)

    def test_keeping_up_is_against_the_best_before_not_the_last(self):
        table = {(1, 1): [(5, 10)], (1, 5): [(6, 10)], (8, 1): [(5, 10)], (8, 5): [(20, 10)],
                 (2, 1): [(5, 10)], (2, 5): [(10, 10)], (3, 1): [(5, 10)], (3, 5): [(21, 10)]}
        result = failed(table)
        self.assertEqual(result[2], ["keeps up"])  # truck 8's 20 miles, not truck 1's 6
        self.assertEqual(result[3], [])
        # The share truck is outside the ladder: its miles set no bar for the others.
        self.assertNotIn(7, result)

    def test_medians_and_levels(self):
        table = {(1, 1): [(1, 0), (5, 10), (9, 20)], (1, 5): [(2, 0), (6, 0), (100, 0)], (1, 3): [(50, 0)]}
        medians = order.medians_of(runs(table))
        self.assertEqual(medians[("hold", 1, 1, 1)], (5, 10))
        self.assertEqual(medians[("hold", 1, 1, 5)], (6, 0))
        self.assertNotIn(("hold", 1, 1, 3), medians)

    def test_markdown_marks_what_failed(self):
        text = order.markdown(order.medians_of(runs({(1, 1): [(5, 10)], (1, 5): [(8, 10)],
                                                      (8, 1): [(4, 10)], (8, 5): [(9, 10)]})))
        self.assertIn("#### Hold driver, location 1", text)
        self.assertIn("| 8 | 4.00 | 9.00 | 10 | 10 | pays, **day one**, day coins, keeps up, coins |", text)


if __name__ == "__main__":
    unittest.main()
