#!/usr/bin/python3
"""Runs build-web/bench.html in headless Chromium and prints its line beside the
native bench's (build-web/bench-native.json). The page is served cross-origin
isolated, so the browser's clock reads to microseconds rather than a tenth of a
millisecond. Usage: bench_page.py SITE FRAMES"""
import functools
import http.server
import json
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium  # noqa: E402


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    site, frames = sys.argv[1], int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(IsolatedHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = Chromium(960, 640)
    try:
        browser.navigate("http://127.0.0.1:%d/bench.html?frames=%d" % (server.server_address[1], frames))
        browser.wait_for("window.ridgehaul && ridgehaul.ready() && ridgehaul.benchResult() !== ''", 600,
                         "the bench run")
        web = json.loads(browser.evaluate("ridgehaul.benchResult()"))
    finally:
        browser.close()
        server.shutdown()
    native = json.load(open(os.path.join(site, "bench-native.json")))
    print("native:  " + json.dumps(native))
    print("browser: " + json.dumps(web))
    print("browser frame / native frame: %.2f (goal: at most 2)" % (web["frame_us_median"] / native["frame_us_median"]))


if __name__ == "__main__":
    main()
