#!/usr/bin/env bash
# The bench run in the browser beside the native one: build/ridgehaul-bench (null
# backend) and build-web/bench.html in headless Chromium, the same frames each.
# Prints both JSON lines and how many native frames one browser frame costs
# (goal: at most 2). A measurement, never a test.
#   bench.sh [FRAMES]   (default 3000; the builds must exist: make web, cmake --build build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
frames="${1:-3000}"
"$root/build/ridgehaul-bench" --frames "$frames" > "$root/build-web/bench-native.json"
/usr/bin/python3 "$root/tests/web/bench_page.py" "$root/build-web" "$frames"
