#!/usr/bin/python3
"""Runs build-web/bench.html in headless Chromium and prints its line beside the
native bench's (build-web/bench-native.json). The page is served cross-origin
isolated, so the browser's clock reads to a few microseconds rather than a tenth
of a millisecond. With --profile FILE the page's run is also sampled by the
browser's profiler (DevTools' .cpuprofile format) and the functions costing the
most of its own time are listed; the names are the wasm's own only when it was
linked with --profiling-funcs (see host/web/README.md).
With --paced the page plays one frame a sixtieth of a second (as ridgehaul-bench
--paced does) instead of back to back.
Usage: bench_page.py SITE FRAMES [--paced] [--profile FILE]"""
import collections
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


def hot_functions(profile, count=30):
    """Share of the samples each function takes itself, the largest first."""
    names = {n["id"]: n["callFrame"]["functionName"] or "(anonymous)" for n in profile["nodes"]}
    hits = collections.Counter(names[s] for s in profile.get("samples", []))
    total = sum(hits.values()) or 1
    return [(100.0 * n / total, name) for name, n in hits.most_common(count)]


def main():
    args = sys.argv[1:]
    profile_file = None
    if "--profile" in args:
        at = args.index("--profile")
        profile_file = args[at + 1]
        del args[at:at + 2]
    paced = "--paced" in args
    if paced:
        args.remove("--paced")
    site, frames = args[0], int(args[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(IsolatedHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = Chromium(960, 640)
    try:
        if profile_file:
            browser.call("Profiler.enable")
            browser.call("Profiler.setSamplingInterval", interval=50)
            browser.call("Profiler.start")
        browser.navigate("http://127.0.0.1:%d/bench.html?frames=%d%s" % (server.server_address[1], frames,
                                                                         "&paced=1" if paced else ""))
        browser.wait_for("window.ridgehaul && ridgehaul.ready() && ridgehaul.benchResult() !== ''", 600,
                         "the bench run")
        web = json.loads(browser.evaluate("ridgehaul.benchResult()"))
        isolated = browser.evaluate("self.crossOriginIsolated")
        if profile_file:
            profile = browser.call("Profiler.stop")["profile"]
            with open(profile_file, "w") as out:
                json.dump(profile, out)
    finally:
        browser.close()
        server.shutdown()
    native = json.load(open(os.path.join(site, "bench-native.json")))
    print("native:  " + json.dumps(native))
    print("browser: " + json.dumps(web) + ("" if isolated else "  (not cross-origin isolated: a coarse clock)"))
    # The browser's medians fall on its clock's 5 µs grid, so the means are compared too;
    # its first thousand frames run while it still optimises the code, so the last
    # thousand's means are compared as well.
    print("browser frame / native frame: median %.2f, mean %.2f; step: median %.2f, mean %.2f (goal for the frame: at most 2)"
          % (web["frame_us_median"] / native["frame_us_median"], web["frame_us_mean"] / native["frame_us_mean"],
             web["physics_us_median"] / native["physics_us_median"],
             web["physics_us_mean"] / native["physics_us_mean"]))
    print("the last thousand frames' means: browser %.2f µs, native %.2f µs: %.2f" %
          (web["frame_us_mean_by_thousand"][-1], native["frame_us_mean_by_thousand"][-1],
           web["frame_us_mean_by_thousand"][-1] / native["frame_us_mean_by_thousand"][-1]))
    if profile_file:
        print("the page's own time by function (%s):" % profile_file)
        for share, name in hot_functions(profile):
            print("  %5.1f %%  %s" % (share, name))


if __name__ == "__main__":
    main()
