"""The service under a small load while its parts fail: Redis killed, PostgreSQL stopped,
the service itself killed with SIGKILL. Each load is bounded in requests and time; every
server is stopped again by process id."""
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from lbclient import Client  # noqa: E402
from stack import Stack, wait_until  # noqa: E402

BUILD = os.environ.get("RIDGEHAUL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "..", "build"))
PLAYERS = 12
MAX_ROUNDS = 150  # submissions per player at most


class Player:
    """One game's view: its total, and an outbox of submissions not yet answered 200."""

    def __init__(self, client, user, total):
        self.client, self.user, self.total = client, user, total
        self.next_run = 0
        self.outbox = []  # (submission id, gained, total) in order
        self.acked = {}  # submission id -> total answered
        self.statuses = []

    def play(self, gained):
        self.next_run += 1
        self.total += gained
        self.outbox.append((f"run-{self.next_run}", gained, self.total))

    def flush(self, url=None):
        """Sends the outbox in order and stops at the first submission not taken."""
        while self.outbox:
            sid, gained, total = self.outbox[0]
            try:
                status, headers, body, _ = self.client.submit(self.user, sid, gained, total)
            except OSError:
                status, headers, body = -1, {}, None
            self.statuses.append(status)
            if status != 200:
                if status == 503:
                    assert "retry-after" in headers
                return False
            assert body["total"] == total, (sid, body, total)
            self.acked[sid] = total
            self.outbox.pop(0)
        return True


def make_players(stack, count):
    players = []
    for i in range(count):
        c = Client(stack.url)
        status, _, user, _ = c.sign_up(f"fault{i}", 100 * i)
        assert status == 201, user
        players.append(Player(c, user, 100 * i))
    return players


def load(players, reads, during):
    """Every player plays and submits runs while `reads` readers keep asking for ranks;
    `during` (the fault) runs once the load is going, and the load goes on for half a
    second after it. Bounded: at most MAX_ROUNDS runs a player."""
    read_statuses = []
    done = threading.Event()

    def player_loop(p, k):
        for r in range(MAX_ROUNDS):
            if done.is_set():
                break
            p.play(7 + (k * 13 + r * 5) % 40)
            p.flush()
            time.sleep(0.02)

    def reader():
        c = Client(f"http://{players[0].client.host}:{players[0].client.port}", timeout=5)
        while not done.is_set():
            for p in players[:4]:
                try:
                    read_statuses.append(c.rank(players[0].user, p.user["name"])[0])
                    read_statuses.append(c.top()[0])
                except OSError:
                    read_statuses.append(-1)
            time.sleep(0.01)
        c.close()

    threads = [threading.Thread(target=player_loop, args=(p, k)) for k, p in enumerate(players)]
    readers = [threading.Thread(target=reader) for _ in range(reads)]
    for t in threads + readers:
        t.start()
    time.sleep(0.2)
    during()
    time.sleep(0.5)
    done.set()
    for t in threads + readers:
        t.join(timeout=30)
    return read_statuses


def expected_rank(players, p):
    return 1 + sum(1 for q in players if q.total > p.total)


class Faults(unittest.TestCase):
    def setUp(self):
        # Generous buckets: the load here is one address and a handful of users.
        self.stack = Stack(BUILD, address_rate=100000, address_burst=100000, user_rate=100000, user_burst=100000,
                           log_level="warning")
        self.players = make_players(self.stack, PLAYERS)

    def tearDown(self):
        self.stack.stop()

    def settle(self):
        """Sends what is left in every outbox, then checks the record: each submission counted once."""
        for p in self.players:
            self.assertTrue(wait_until(p.flush, seconds=20, step=0.2), p.statuses[-5:])
        for p in self.players:
            counted = self.stack.psql(f"SELECT count(*), coalesce(sum(gained), 0), max(total) FROM users u "
                                      f"LEFT JOIN ledger l ON l.user_id = u.id WHERE u.id = '{p.user['userId']}'")
            count, gained, total = (int(x) for x in counted.split("|"))
            self.assertEqual(count, p.next_run, "every submission is in the ledger once")
            self.assertEqual(total, p.total)
            self.assertEqual(gained + p.user["score"], p.total)

    def ranks_agree(self, c):
        for p in self.players:
            status, _, body, _ = c.rank(self.players[0].user, p.user["name"])
            self.assertEqual(status, 200)
            self.assertEqual((body["rank"], body["score"]), (expected_rank(self.players, p), p.total), p.user["name"])

    def test_redis_killed_during_a_load(self):
        reads = load(self.players, 2, lambda: self.stack.step("redis-kill"))
        self.assertTrue(reads)
        self.assertEqual(set(reads), {200}, "answers go on without Redis")
        for p in self.players:
            self.assertEqual(set(p.statuses), {200}, "submissions go on without Redis")
        c = Client(self.stack.url)
        self.settle()
        self.ranks_agree(c)  # from PostgreSQL
        self.assertFalse(c.raw("GET", "/healthz")[2]["redis"])
        self.stack.step("redis-start")
        self.assertTrue(wait_until(lambda: c.raw("GET", "/healthz")[2]["ranksFromRedis"]), "the ranks were rebuilt")
        self.assertIn("ridgehaul_leaderboard_redis_rebuilds_total 2", c.raw("GET", "/metrics")[3].decode())
        self.ranks_agree(c)  # from Redis again
        self.assertEqual([r["score"] for r in c.top(PLAYERS)[2]["rows"]],
                         sorted((p.total for p in self.players), reverse=True))

    def test_postgresql_stopped_during_a_load(self):
        outage = {}

        def stop_postgres():
            self.stack.step("pg-stop")
            outage["stopped"] = time.time()
            time.sleep(1.0)

        load(self.players, 1, stop_postgres)
        statuses = [s for p in self.players for s in p.statuses]
        self.assertIn(503, statuses, "submissions are refused while PostgreSQL is down")
        self.assertEqual(set(statuses) - {200, 503}, set(), "and only with 503")
        waiting = sum(len(p.outbox) for p in self.players)
        self.assertGreater(waiting, 0, "the outboxes hold what was refused")
        c = Client(self.stack.url)
        status, headers, _, _ = c.submit(self.players[0].user, "while-down", 1, self.players[0].total + 1)
        self.assertEqual(status, 503)
        self.assertIn("retry-after", headers)
        self.stack.step("pg-start")
        # Every player also sends its last acknowledged submission again, as a game whose
        # answer was lost would: it is answered the same and not counted again.
        for p in self.players:
            if p.acked:
                sid, total = list(p.acked.items())[-1]
                answers = []
                # The first answers after the restart may still be 503s: the game waits and sends again.
                self.assertTrue(wait_until(lambda: answers.append(p.client.submit(p.user, sid, 0, total)) or
                                           answers[-1][0] != 503, seconds=10, step=0.2))
                self.assertEqual(answers[-1][2], {"total": total})
        self.settle()
        self.ranks_agree(c)

    def test_service_killed_during_a_load(self):
        restarted = {}

        def kill_service():
            self.stack.step("service-kill", "main")
            time.sleep(0.3)
            port = self.stack.url.rsplit(":", 1)[1]
            restarted["url"] = self.stack.step("service-start", "main", port)

        load(self.players, 1, kill_service)
        self.assertEqual(restarted["url"], self.stack.url, "the new process listens where the old one did")
        statuses = [s for p in self.players for s in p.statuses]
        self.assertIn(-1, statuses, "some requests met the dead process")
        # What the killed process acknowledged is in the record; what it did not is sent again.
        for p in self.players:
            rows = self.stack.psql(f"SELECT submission_id, total_after FROM ledger WHERE user_id = '{p.user['userId']}'")
            ledger = dict(line.split("|") for line in rows.splitlines())
            for sid, total in p.acked.items():
                self.assertEqual(ledger.get(sid), str(total), sid)
        self.settle()
        self.ranks_agree(Client(self.stack.url))


if __name__ == "__main__":
    unittest.main(verbosity=2)
