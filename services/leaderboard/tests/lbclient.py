"""A small client of ridgehaul-leaderboard for the tests: plain HTTP over loopback,
requests signed the way a game signs them (RH-HMAC)."""
import hashlib
import hmac
import http.client
import json
import os
import time
import urllib.parse


class Client:
    def __init__(self, base_url, timeout=10, address=None):
        # With trustForwardedFor on, each test client stands for its own address.
        self.address = address
        parsed = urllib.parse.urlparse(base_url)
        self.host, self.port = parsed.hostname, parsed.port
        self.timeout = timeout
        self.conn = None

    def _connection(self):
        if self.conn is None:
            self.conn = http.client.HTTPConnection(self.host, self.port, timeout=self.timeout)
        return self.conn

    def raw(self, method, target, body=b"", headers=None):
        """Sends one request; returns (status, headers dict, parsed JSON or None, raw bytes)."""
        headers = dict(headers or {})
        if self.address:
            headers.setdefault("X-Forwarded-For", self.address)
        if isinstance(body, str):
            body = body.encode()
        for attempt in range(2):
            try:
                conn = self._connection()
                conn.request(method, target, body=body or None, headers=headers)
                resp = conn.getresponse()
                data = resp.read()
                break
            except (http.client.HTTPException, ConnectionError, OSError):
                self.close()
                if attempt == 1:
                    raise
        try:
            parsed = json.loads(data) if data else None
        except ValueError:
            parsed = None
        return resp.status, {k.lower(): v for k, v in resp.getheaders()}, parsed, data

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None

    @staticmethod
    def sign(user_id, secret, method, target, body=b"", ts=None, nonce=None):
        if isinstance(body, str):
            body = body.encode()
        ts = int(time.time()) if ts is None else ts
        nonce = os.urandom(12).hex() if nonce is None else nonce
        text = "\n".join([method, target, str(ts), nonce, hashlib.sha256(body).hexdigest()])
        sig = hmac.new(secret.encode(), text.encode(), hashlib.sha256).hexdigest()
        return f"RH-HMAC user={user_id}, ts={ts}, nonce={nonce}, sig={sig}"

    def signed(self, user, method, target, body=b"", **sign_args):
        auth = self.sign(user["userId"], user["secret"], method, target, body, **sign_args)
        headers = {"Authorization": auth}
        if body:
            headers["Content-Type"] = "application/json"
        return self.raw(method, target, body, headers)

    def sign_up(self, name, score=0, device="1700000000"):
        body = json.dumps({"deviceId": device, "name": name, "score": score})
        return self.raw("POST", "/v1/users", body, {"Content-Type": "application/json"})

    def submit(self, user, submission_id, gained, total, first=False):
        body = json.dumps({"submissionId": submission_id, "gained": gained, "total": total, "first": first})
        return self.signed(user, "POST", "/v1/scores", body)

    def rank(self, user, name):
        return self.signed(user, "GET", "/v1/users/" + urllib.parse.quote(name, safe="") + "/rank")

    def top(self, limit=None):
        return self.raw("GET", "/v1/leaderboard" + ("" if limit is None else f"?limit={limit}"))
