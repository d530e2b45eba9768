#!/usr/bin/env bash
# The player's build (make package): configured without the tests, the JNI library
# and the benchmarks, it looked for none of their packages and built only the game;
# the program runs headless from another working directory and prints nothing.
set -euo pipefail
build="$(cd "$1" && pwd)"
fail() { echo "player build: $*" >&2; exit 1; }
for found in GTest_DIR benchmark_DIR JNI_INCLUDE_PATH2 Java_JAVA_EXECUTABLE; do
  if grep -q "^$found:" "$build/CMakeCache.txt"; then fail "it looked for $found"; fi
done
for target in ridgehaul_jni ridgehaul-bench ridgehaul-perf; do
  if find "$build" -maxdepth 3 -name "*$target*" -type f -perm -u+x | grep -q .; then fail "it built $target"; fi
done
[ ! -d "$build/tests" ] || fail "it configured the tests"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
(cd / && env -u RIDGEHAUL_LOG "$build/ridgehaul" --headless --frames 60 --data-dir "$data/saves" 2>"$data/err") ||
  fail "the program failed: $(cat "$data/err")"
[ ! -s "$data/err" ] || fail "the program printed: $(cat "$data/err")"
[ -f "$data/saves/settings.json" ] || fail "the program wrote no settings"
echo "player build: ok"
