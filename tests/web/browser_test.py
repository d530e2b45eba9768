#!/usr/bin/python3
"""The browser build in headless Chromium: the main menu draws as the desktop draws
it, a scripted run goes from the menu to the results screen and back, a reload
finds the coins of that run (IndexedDB), the local board works without a service,
and, given the address of a real leaderboard service on loopback, the page signs up
there, drives a run and sees its rank from the service; the console shows no error.

  browser_test.py SITE DESKTOP_PROGRAM OUT_DIR
SITE is build-web/ (made by `make web`), DESKTOP_PROGRAM build/ridgehaul (for the
reference picture, taken under Xvfb; ridgehaul-leaderboard beside it is the service),
OUT_DIR gets the pictures."""
import base64
import functools
import http.server
import json
import os
import urllib.request
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image, ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "services", "leaderboard",
                                "tests"))
from stack import Stack  # noqa: E402

WIDTH, HEIGHT = 960, 640
DOWNLOAD_MAX = 15e6  # bytes of the page's first load
PLAY_BUTTON = (480, 370)  # the main menu's Play, in page pixels at 960x640
HERE = os.path.dirname(os.path.abspath(__file__))
# Two software rasterisers (Mesa's llvmpipe, Chromium's SwiftShader) round edges and
# blends a little differently; a screen that drew wrongly differs by far more.
MEAN_DIFFERENCE_MAX = 4.0  # per channel, of 255
FAR_PIXELS_MAX = 0.02      # share of pixels off by more than 48 in a channel


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def script(name, shot):
    return open(os.path.join(HERE, name)).read().replace("SHOT", shot)


def desktop_menu(program, out):
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "menu.script")
        open(path, "w").write(script("menu.script", os.path.join(out, "desktop-menu.png")))
        subprocess.run(["bash", os.path.join(HERE, "..", "support", "with-xvfb.sh"), program, "--size",
                        "%dx%d" % (WIDTH, HEIGHT), "--script", path, "--data-dir", scratch, "--seed", "1"],
                       check=True, timeout=120, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    return Image.open(os.path.join(out, "desktop-menu.png")).convert("RGB")


def compare(web, desktop):
    if web.size != desktop.size:
        return "sizes differ: %s against %s" % (web.size, desktop.size)
    diff = ImageChops.difference(web, desktop)
    bands = diff.split()
    mean = sum(sum(i * n for i, n in enumerate(b.histogram())) for b in bands) / (3.0 * web.size[0] * web.size[1])
    far = ImageChops.lighter(ImageChops.lighter(bands[0], bands[1]), bands[2]).point(lambda v: 255 if v > 48 else 0)
    far_share = far.histogram()[255] / float(web.size[0] * web.size[1])
    print("menu against the desktop's: mean difference %.2f, %.2f%% of pixels far off" % (mean, 100 * far_share))
    if mean > MEAN_DIFFERENCE_MAX or far_share > FAR_PIXELS_MAX:
        return "the menu differs from the desktop's (mean %.2f, far %.2f%%)" % (mean, 100 * far_share)
    return None


def run_script(browser, text, timeout):
    refused = browser.evaluate("ridgehaul.runScript(%s)" % repr_js(text))
    if refused:
        raise RuntimeError("script refused: " + refused)
    browser.wait_for("ridgehaul.scriptState() !== 0", timeout, "the script")
    if browser.evaluate("ridgehaul.scriptState()") == 2:
        raise RuntimeError(browser.evaluate("ridgehaul.scriptFailure()"))


def repr_js(text):
    import json
    return json.dumps(text)


def page_file(browser, path):
    return base64.b64decode(browser.evaluate("ridgehaul.readFileBase64(%s)" % repr_js(path)))


def started(browser, timeout):
    browser.wait_for("window.ridgehaul && ridgehaul.ready() && ridgehaul.status().frames > 0", timeout,
                     "the first frame")
    return browser.evaluate("ridgehaul.status()")


class LeaderboardStack(Stack):
    """PostgreSQL, Redis and the service on loopback, letting the page's origin in."""

    def __init__(self, build, origin):
        super().__init__(build, origins=json.dumps(origin))

    def step(self, *args):
        return super().step(*args, timeout=60)

    def call(self, method, path, body=None):
        request = urllib.request.Request(self.url + path, method=method,
                                         data=json.dumps(body).encode() if body is not None else None,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read() or b"null")


def online_board(browser, page_url, origin, build, failures):
    stack = LeaderboardStack(build, origin)
    try:
        stack.call("POST", "/v1/users", {"deviceId": "seeded-boulder", "name": "Boulder", "score": 50000})
        # A fresh browser profile for the page: the local board's sign-up above is not this one's.
        browser.navigate("about:blank")
        browser.pump(1.0)
        browser.call("Storage.clearDataForOrigin", origin=origin, storageTypes="all")
        browser.navigate(page_url + "&leaderboard=" + stack.url)
        started(browser, 60)
        begin = time.time()
        run_script(browser, script("online-board.script", ""), 600)
        print("signed up, drove and saw the service's rank in %.1f s" % (time.time() - begin))
        rows = stack.call("GET", "/v1/leaderboard")["rows"]
        print("the service's top list: %s" % rows)
        if len(rows) != 2 or rows[0]["name"] != "Boulder" or rows[1]["rank"] != 2 or rows[1]["score"] <= 0:
            failures.append("the service's top list is not Boulder and the page's player with its run: %s" % rows)
        # The service goes away for a run: its score waits in the page's outbox (in the
        # data folder) and reaches the service, once, after the service is back.
        counted = rows[1]["score"] if len(rows) == 2 else 0
        stack.step("service-stop", "main")
        outage = len(browser.console)
        run_script(browser, script("second-run.script", ""), 600)
        browser.wait_for("!ridgehaul.status().savesSyncing", 30, "the saves to reach IndexedDB")
        waiting = json.loads(page_file(browser, "/data/leaderboard-outbox.json"))
        print("with the service away the outbox holds %s" % waiting)
        stack.step("service-start", "main", stack.url.rsplit(":", 1)[1])
        back = len(browser.console)
        deadline = time.time() + 45
        while time.time() < deadline:
            rows = stack.call("GET", "/v1/leaderboard")["rows"]
            if len(rows) == 2 and rows[1]["score"] > counted:
                break
            browser.pump(1.0)
        print("after the service came back: %s" % rows)
        if len(rows) != 2 or rows[1]["score"] <= counted:
            failures.append("the score of the run made while the service was away never reached it: %s" % rows)
        elif [rows[1]["score"]] != [w["total"] for w in waiting["submissions"]]:
            failures.append("the service counts %d, not the waiting total %s" % (rows[1]["score"], waiting))
        browser.wait_for("!ridgehaul.status().savesSyncing", 30, "the saves to reach IndexedDB")
        if json.loads(page_file(browser, "/data/leaderboard-outbox.json"))["submissions"]:
            failures.append("the outbox still holds the score the service counted")
        # While it was away the browser said so for each try; those lines are expected.
        browser.console[outage:back] = [(level, text) for level, text in browser.console[outage:back]
                                        if not (level == "error" and "ERR_CONNECTION_REFUSED" in text)]

        # The account's secret is the page's own: in its data folder, never in its settings.
        settings = page_file(browser, "/data/settings.json").decode(errors="replace")
        account = json.loads(page_file(browser, "/data/leaderboard-private/account.json"))
        if not account.get("secret") or account["secret"] in settings:
            failures.append("the page's leaderboard secret is missing or in its settings")
    finally:
        stack.stop()


def main():
    site, program, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    failures = []
    reference = desktop_menu(program, out)
    server = serve(site)
    url = "http://127.0.0.1:%d/index.html?fixed-dt=1&seed=1" % server.server_address[1]
    browser = Chromium(WIDTH, HEIGHT)
    try:
        begin = time.time()
        browser.navigate(url)
        status = started(browser, 60)
        print("first frame after %.1f s: %s" % (time.time() - begin, status))
        # The page fetches the art set its window needs (960x640: hd) and no other,
        # and the whole first load stays well within what a phone fetches.
        browser.pump(0.5)
        fetched = {url.split("?")[0].rsplit("/", 1)[-1]: size for url, size in browser.requests.values()}
        sets = sorted(name for name in fetched if name in ("sd.data", "hd.data", "ipadhd.data"))
        total = sum(fetched.values())
        print("first load: %.1f MB in %d files, art sets %s" % (total / 1e6, len(fetched), sets))
        if sets != ["hd.data"]:
            failures.append("a 960x640 window fetched the art sets %s, not hd alone" % sets)
        if total > DOWNLOAD_MAX:
            failures.append("the first load fetched %.1f MB, more than %.0f MB" % (total / 1e6, DOWNLOAD_MAX / 1e6))
        if (status["width"], status["height"]) != (WIDTH, HEIGHT):
            failures.append("the canvas is %dx%d, not the window's %dx%d" % (status["width"], status["height"],
                                                                            WIDTH, HEIGHT))
        run_script(browser, script("menu.script", "/tmp/web-menu.png"), 120)
        open(os.path.join(out, "web-menu.png"), "wb").write(page_file(browser, "/tmp/web-menu.png"))
        problem = compare(Image.open(os.path.join(out, "web-menu.png")).convert("RGB"), reference)
        if problem:
            failures.append(problem)
        coins_before = browser.evaluate("ridgehaul.status().coins")

        begin = time.time()
        run_script(browser, script("run-and-back.script", "/tmp/web-results.png"), 600)
        open(os.path.join(out, "web-results.png"), "wb").write(page_file(browser, "/tmp/web-results.png"))
        coins = browser.evaluate("ridgehaul.status().coins")
        print("the run took %.1f s; coins %d before it, %d after" % (time.time() - begin, coins_before, coins))
        if coins == coins_before:
            failures.append("the run earned no coins (%d), so a reload cannot show them kept" % coins)

        # The saves are copied to IndexedDB in the background; a reload once they are
        # there must start with them.
        browser.wait_for("!ridgehaul.status().savesSyncing", 30, "the saves to reach IndexedDB")
        browser.reload()
        browser.pump(0.5)
        status = started(browser, 60)
        if status["coins"] != coins:
            failures.append("after a reload the game has %d coins, not the %d of the run" % (status["coins"], coins))
        run_script(browser, "wait 0.5\nexpect-scene MainLayer\n", 60)

        # The browser's own input: a finger on Play opens the map, Escape goes back.
        touch = {"x": PLAY_BUTTON[0], "y": PLAY_BUTTON[1], "id": 1}
        browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[touch])
        browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        run_script(browser, "wait 2\nexpect-scene MapLayer\n", 60)
        for kind in ("keyDown", "keyUp"):
            browser.call("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape",
                         windowsVirtualKeyCode=27, nativeVirtualKeyCode=27)
        run_script(browser, "wait 2\nexpect-scene MainLayer\n", 60)
        run_script(browser, script("local-board.script", ""), 120)

        # A phone's window: 568x320 at two device pixels a point; the canvas follows it.
        browser.call("Emulation.setDeviceMetricsOverride", width=568, height=320, deviceScaleFactor=2, mobile=True)
        browser.wait_for("ridgehaul.status().width === 1136 && ridgehaul.status().height === 640", 30,
                         "the canvas to take the window's 1136x640 device pixels")
        browser.pump(0.5)
        browser.call("Emulation.clearDeviceMetricsOverride")

        origin = "http://127.0.0.1:%d" % server.server_address[1]
        online_board(browser, url, origin, os.path.dirname(os.path.abspath(program)), failures)
    except RuntimeError as error:
        failures.append(str(error))
    finally:
        errors = [text for level, text in browser.console if level == "error"]
        log = os.path.join(out, "console.txt")
        with open(log, "w") as f:
            for level, text in browser.console:
                f.write("%s: %s\n" % (level, text))
        browser.close()
        server.shutdown()
    failures += ["console error: " + text for text in errors]
    for failure in failures:
        print("FAIL: " + failure)
    print("browser test: %s (console in %s)" % ("failed" if failures else "passed", log))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
