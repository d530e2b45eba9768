#!/usr/bin/env bash
# The bench run in the browser beside the native one: build/ridgehaul-bench (null
# backend) and build-web/bench.html in headless Chromium, the same frames, truck,
# location and seed each, one right after the other, REPEATS times. Prints both JSON
# lines of each pair, how many native frames one browser frame costs (goal: at most
# 2) and the machine's load. A measurement, never a test. Both play their frames back
# to back; with `paced` both play one a sixtieth of a second, as on a display.
#   bench.sh [FRAMES [REPEATS [paced]]]   (default 3000 and 3; the builds must exist:
#                                          make web, cmake --build build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
frames="${1:-3000}"
repeats="${2:-3}"
paced=()
[ "${3:-}" = paced ] && paced=(--paced)
for ((i = 1; i <= repeats; i++)); do
  echo "-- $i of $repeats, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  "$root/build/ridgehaul-bench" "${paced[@]}" --frames "$frames" > "$root/build-web/bench-native.json" 2>/dev/null
  /usr/bin/python3 "$root/tests/web/bench_page.py" "$root/build-web" "$frames" "${paced[@]}"
done
