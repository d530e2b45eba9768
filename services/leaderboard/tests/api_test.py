"""The service's interface, request by request, against a real PostgreSQL and Redis:
a table of good and bad requests, then the rules that need several requests (a retried
submission, shared ranks, deletion, floods, browser pages)."""
import itertools
import re
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from lbclient import Client  # noqa: E402
from stack import Stack, wait_until  # noqa: E402

BUILD = os.environ.get("RIDGEHAUL_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "..", "build"))
ORIGIN = "https://play.ridgehaul.example"
_addresses = (f"10.0.{i // 250}.{i % 250 + 1}" for i in itertools.count())


def setUpModule():
    global STACK
    STACK = Stack(BUILD, trust_forwarded="true", origins=json.dumps(ORIGIN), address_rate=20, address_burst=40)


def tearDownModule():
    STACK.stop()


def client():
    return Client(STACK.url, address=next(_addresses))


_names = itertools.count()


def fresh_name(prefix="player"):
    return f"{prefix}{next(_names)}"


def new_user(c, score=0, name=None):
    status, _, body, _ = c.sign_up(name or fresh_name(), score)
    assert status == 201, (status, body)
    return body


class RequestTable(unittest.TestCase):
    def test_bodies_and_signatures(self):
        c = client()
        user = new_user(c, 100)
        long_ok = "é" * 25
        cases = [
            # (what, method, target, body, signer, signing options, expected status)
            ("sign-up", "POST", "/v1/users", {"deviceId": "1700000001", "name": fresh_name(), "score": 7}, None, {}, 201),
            ("25 code points of two bytes", "POST", "/v1/users", {"deviceId": "d", "name": long_ok, "score": 0}, None, {}, 201),
            ("26 code points", "POST", "/v1/users", {"deviceId": "d", "name": "a" * 26, "score": 0}, None, {}, 400),
            ("control character", "POST", "/v1/users", {"deviceId": "d", "name": "bell\u0007", "score": 0}, None, {}, 400),
            ("C1 control character", "POST", "/v1/users", {"deviceId": "d", "name": "x\u0085", "score": 0}, None, {}, 400),
            ("empty name", "POST", "/v1/users", {"deviceId": "d", "name": "", "score": 0}, None, {}, 400),
            ("name taken in another case", "POST", "/v1/users", {"deviceId": "d", "name": user["name"].upper(), "score": 0}, None, {}, 409),
            ("malformed JSON", "POST", "/v1/users", b'{"deviceId": "d", "name": ', None, {}, 400),
            ("not an object", "POST", "/v1/users", b'["d", "n", 0]', None, {}, 400),
            ("bad UTF-8", "POST", "/v1/users", b'{"deviceId":"d","name":"\xff\xfe","score":0}', None, {}, 400),
            ("overlong UTF-8", "POST", "/v1/users", b'{"deviceId":"d","name":"\xc0\xaf","score":0}', None, {}, 400),
            ("surrogate in UTF-8", "POST", "/v1/users", b'{"deviceId":"d","name":"\xed\xa0\x80","score":0}', None, {}, 400),
            ("score not a whole number", "POST", "/v1/users", {"deviceId": "d", "name": fresh_name(), "score": 1.5}, None, {}, 400),
            ("negative score", "POST", "/v1/users", {"deviceId": "d", "name": fresh_name(), "score": -1}, None, {}, 400),
            ("missing device id", "POST", "/v1/users", {"name": fresh_name(), "score": 0}, None, {}, 400),
            ("body over the limit", "POST", "/v1/users", b'{"deviceId":"' + b"d" * 5000 + b'"}', None, {}, 413),
            ("unsigned submission", "POST", "/v1/scores", {"submissionId": "a", "gained": 1, "total": 101, "first": False}, None, {}, 401),
            ("wrong signature", "POST", "/v1/scores", {"submissionId": "a", "gained": 1, "total": 101, "first": False},
             dict(user, secret="0" * 64), {}, 401),
            ("timestamp six minutes old", "POST", "/v1/scores", {"submissionId": "a", "gained": 1, "total": 101, "first": False},
             user, {"ts": int(time.time()) - 360}, 401),
            ("timestamp six minutes ahead", "POST", "/v1/scores", {"submissionId": "a", "gained": 1, "total": 101, "first": False},
             user, {"ts": int(time.time()) + 360}, 401),
            ("short nonce", "POST", "/v1/scores", {"submissionId": "a", "gained": 1, "total": 101, "first": False},
             user, {"nonce": "abc"}, 401),
            ("total that does not add up", "POST", "/v1/scores", {"submissionId": "b", "gained": 5, "total": 200, "first": False}, user, {}, 409),
            ("gained past one run", "POST", "/v1/scores", {"submissionId": "c", "gained": 27076, "total": 27176, "first": False}, user, {}, 400),
            ("submission id with a space", "POST", "/v1/scores", {"submissionId": "a b", "gained": 1, "total": 101, "first": False}, user, {}, 400),
            ("first not a boolean", "POST", "/v1/scores", {"submissionId": "d", "gained": 1, "total": 101, "first": 1}, user, {}, 400),
            ("a good submission", "POST", "/v1/scores", {"submissionId": "e", "gained": 27075, "total": 27175, "first": True}, user, {}, 200),
            ("rank of an unknown name", "GET", "/v1/users/nobody-here/rank", b"", user, {}, 200),
            ("unsigned rank", "GET", "/v1/users/nobody-here/rank", b"", None, {}, 401),
            ("around an unknown name", "GET", "/v1/leaderboard/around/nobody-here", b"", user, {}, 404),
            ("span past 50", "GET", "/v1/leaderboard/around/" + user["name"] + "?span=51", b"", user, {}, 400),
            ("top ten", "GET", "/v1/leaderboard", b"", None, {}, 200),
            ("limit 100", "GET", "/v1/leaderboard?limit=100", b"", None, {}, 200),
            ("limit 101", "GET", "/v1/leaderboard?limit=101", b"", None, {}, 400),
            ("limit 0", "GET", "/v1/leaderboard?limit=0", b"", None, {}, 400),
            ("limit not a number", "GET", "/v1/leaderboard?limit=ten", b"", None, {}, 400),
            ("unknown path", "GET", "/v1/nothing", b"", None, {}, 404),
        ]
        for what, method, target, body, signer, options, expected in cases:
            with self.subTest(what):
                raw = body if isinstance(body, bytes) else json.dumps(body).encode()
                if signer:
                    status, _, answer, data = c.signed(signer, method, target, raw, **options)
                else:
                    status, _, answer, data = c.raw(method, target, raw, {"Content-Type": "application/json"})
                self.assertEqual(status, expected, data)
                if status >= 400:
                    self.assertIsInstance(answer, dict, data)
                    self.assertIsInstance(answer.get("error"), str, data)
        self.assertEqual(c.rank(user, user["name"])[2]["score"], 27175, "only the good submission counted")

    def test_signed_with_another_target_or_body_is_refused(self):
        c = client()
        user = new_user(c)
        body = json.dumps({"submissionId": "x", "gained": 1, "total": 1, "first": False})
        auth = Client.sign(user["userId"], user["secret"], "POST", "/v1/scores", body)
        tampered = body.replace('"gained": 1', '"gained": 2').replace('"total": 1', '"total": 2')
        self.assertEqual(c.raw("POST", "/v1/scores", tampered, {"Authorization": auth})[0], 401)
        auth = Client.sign(user["userId"], user["secret"], "GET", "/v1/leaderboard/around/a?span=1")
        self.assertEqual(c.raw("GET", "/v1/leaderboard/around/a?span=2", headers={"Authorization": auth})[0], 401)


class Rules(unittest.TestCase):
    def test_sign_up_answers_what_is_held(self):
        c = client()
        name = fresh_name("Ünïcødé ")
        status, _, body, _ = c.sign_up(name, 1234)
        self.assertEqual(status, 201)
        self.assertEqual((body["name"], body["score"]), (name, 1234))
        self.assertRegex(body["userId"], "^[0-9a-f]{32}$")
        self.assertRegex(body["secret"], "^[0-9a-f]{64}$")
        self.assertEqual(c.rank(body, name)[2], {"rank": c.rank(body, name)[2]["rank"], "score": 1234})
        stored = STACK.psql(f"SELECT secret_hash FROM users WHERE id = '{body['userId']}'")
        self.assertNotIn(body["secret"], stored, "the secret is stored hashed only")

    def test_retried_submission_counts_once_and_replay_is_refused(self):
        c = client()
        user = new_user(c, 10)
        first = c.submit(user, "run-1", 5, 15, True)
        self.assertEqual(first[0:3:2], (200, {"total": 15}))
        self.assertEqual(c.submit(user, "run-1", 5, 15, True)[0:3:2], (200, {"total": 15}))
        self.assertEqual(c.submit(user, "run-2", 5, 20)[0:3:2], (200, {"total": 20}))
        self.assertEqual(c.submit(user, "run-1", 5, 15)[0:3:2], (200, {"total": 15}), "the stored answer, not a new count")
        status, _, answer, _ = c.submit(user, "run-3", 5, 20)
        self.assertEqual((status, answer.get("total")), (409, 20))
        self.assertEqual(STACK.psql(f"SELECT count(*), max(total_after) FROM ledger WHERE user_id = '{user['userId']}'"), "2|20")
        body = json.dumps({"submissionId": "run-4", "gained": 1, "total": 21, "first": False})
        nonce = os.urandom(8).hex()
        self.assertEqual(c.signed(user, "POST", "/v1/scores", body, nonce=nonce)[0], 200)
        status, _, answer, _ = c.signed(user, "POST", "/v1/scores", body, nonce=nonce)
        self.assertEqual(status, 401)
        self.assertIn("nonce", answer["error"])

    def test_ties_share_a_rank(self):
        c = client()
        top = c.top(1)[2]["rows"]
        base = (top[0]["score"] if top else 0) + 1000
        users = [new_user(c, base + s) for s in (30, 20, 20, 20, 10)]
        ranks = [c.rank(users[0], u["name"])[2]["rank"] for u in users]
        self.assertEqual(ranks, [1, 2, 2, 2, 5])
        rows = c.top(5)[2]["rows"]
        self.assertEqual([r["rank"] for r in rows], [1, 2, 2, 2, 5])
        self.assertEqual([r["score"] for r in rows], [base + 30, base + 20, base + 20, base + 20, base + 10])
        status, _, page, _ = c.signed(users[1], "GET", "/v1/leaderboard/around/" + users[4]["name"] + "?span=1")
        self.assertEqual(status, 200)
        self.assertEqual([(r["rank"], r["name"]) for r in page["rows"]][:2],
                         [(2, page["rows"][0]["name"]), (5, users[4]["name"])])
        self.assertIn(page["rows"][0]["name"], [u["name"] for u in users[1:4]])

    def test_delete_only_oneself(self):
        c = client()
        alice, bob = new_user(c, 5), new_user(c, 5)
        self.assertEqual(c.signed(alice, "DELETE", "/v1/users/" + bob["name"])[0], 403)
        self.assertEqual(c.signed(alice, "DELETE", "/v1/users/no-such-player")[0], 404)
        self.assertEqual(c.signed(bob, "DELETE", "/v1/users/" + bob["name"].upper())[0], 204)
        self.assertEqual(c.rank(alice, bob["name"])[2], {"rank": 0, "score": 0})
        self.assertNotIn(bob["name"], [r["name"] for r in c.top(100)[2]["rows"]])
        self.assertEqual(c.submit(bob, "after", 1, 6)[0], 401, "a deleted user's secret signs nothing")
        self.assertEqual(c.sign_up(bob["name"], 0)[0], 201, "the name is free again")

    def test_floods_get_429(self):
        c = client()
        statuses = [c.top()[0] for _ in range(150)]
        self.assertIn(429, statuses)
        self.assertEqual(statuses[:40], [200] * 40, "the burst is served")
        status, headers, answer, _ = c.top()
        self.assertEqual(status, 429)
        self.assertGreaterEqual(int(headers["retry-after"]), 1)
        # One user from many addresses is held by the user's own bucket.
        user = new_user(client())
        statuses = [Client(STACK.url, address=next(_addresses)).rank(user, user["name"])[0] for _ in range(40)]
        self.assertIn(429, statuses)
        self.assertEqual(statuses[:20], [200] * 20)

    def test_browser_pages(self):
        c = client()
        pre = {"Origin": ORIGIN, "Access-Control-Request-Method": "POST",
               "Access-Control-Request-Headers": "authorization, content-type"}
        status, headers, _, _ = c.raw("OPTIONS", "/v1/scores", headers=pre)
        self.assertEqual(status, 204)
        self.assertEqual(headers["access-control-allow-origin"], ORIGIN)
        self.assertIn("Authorization", headers["access-control-allow-headers"])
        status, headers, _, _ = c.raw("OPTIONS", "/v1/scores", headers=dict(pre, Origin="https://elsewhere.example"))
        self.assertEqual(status, 403)
        self.assertNotIn("access-control-allow-origin", headers)
        listed = c.raw("GET", "/v1/leaderboard", headers={"Origin": ORIGIN})[1]
        self.assertEqual(listed["access-control-allow-origin"], ORIGIN)
        # Without this a page cannot read when a busy service asks it to come back.
        self.assertIn("Retry-After", listed["access-control-expose-headers"])
        self.assertNotIn("access-control-allow-origin", c.raw("GET", "/v1/leaderboard", headers={"Origin": "https://x.example"})[1])

    def test_health_metrics_and_log(self):
        c = client()
        status, _, body, _ = c.raw("GET", "/healthz")
        self.assertEqual((status, body["postgresql"], body["redis"]), (200, True, True))
        text = c.raw("GET", "/metrics")[3].decode()
        for needle in ('ridgehaul_leaderboard_requests_total{route="top",status="200"}',
                       'ridgehaul_leaderboard_request_seconds_bucket{route="signup",le="+Inf"}',
                       'ridgehaul_leaderboard_store_up{store="postgresql"} 1',
                       'ridgehaul_leaderboard_errors_total{route="score"}'):
            self.assertIn(needle, text)
        user = new_user(c)
        c.rank(user, user["name"])
        line = re.compile(r"info: 10\.0\.\d+\.\d+ GET /v1/users/.*/rank 200 [0-9.]+ ms user=" + user["userId"])
        # The line is written once the answer has gone out.
        self.assertTrue(wait_until(lambda: line.search(STACK.log()), seconds=5), "one log line per request")
        log = STACK.log()
        self.assertNotIn(user["secret"], log)
        self.assertNotIn("RH-HMAC", log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
