#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own configuration and runs each
# for a bounded time, starting from its seed corpus. A crash, leak or timeout
# fails the step and leaves the input under build-fuzz/artifacts/; once the bug is
# fixed, that input goes into tests/fuzz/corpus/<Name>/ as a regression case.
#
#   tests/fuzz/run-bounded.sh [SECONDS] [NAME...]
# SECONDS per target (default 4, or $FUZZ_SECONDS); NAMEs default to every target.
# Longer by hand, e.g.: tests/fuzz/run-bounded.sh 600 Terrain
# Targets run side by side, FUZZ_PARALLEL at a time (default JOBS, at most 8).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${FUZZ_BUILD:-$root/build-fuzz}"
seconds="${1:-${FUZZ_SECONDS:-4}}"
shift || true
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
[ "$jobs" -gt 8 ] && jobs=8
targets=("$@")

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DRIDGEHAUL_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers
if [ ${#targets[@]} -eq 0 ]; then
    # Every target tests/fuzz/CMakeLists.txt lists, as built.
    for program in "$build"/tests/fuzz/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi

mkdir -p "$build/artifacts"
parallel="${FUZZ_PARALLEL:-$jobs}"
[ "$parallel" -lt 1 ] && parallel=1

run_one() {
    local name="$1"
    # New inputs the run finds go to a work corpus, never into the checkout.
    local work="$build/corpus/$name"
    mkdir -p "$work"
    rm -f "$build/fuzz-$name.rc"
    local status=0
    ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" UBSAN_OPTIONS="print_stacktrace=1" \
        "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
        "$work" "$root/tests/fuzz/corpus/$name" >"$build/fuzz-$name.log" 2>&1 || status=$?
    echo "$status" >"$build/fuzz-$name.rc"
}

for name in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 0.2; done
    echo "fuzzing $name for ${seconds}s"
    run_one "$name" &
done
wait

failed=()
for name in "${targets[@]}"; do
    if [ "$(cat "$build/fuzz-$name.rc" 2>/dev/null)" != 0 ]; then
        failed+=("$name")
        tail -n 60 "$build/fuzz-$name.log"
    else
        echo "$name: $(grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz-$name.log" | tr '\n' ' ')"
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs under $build/artifacts/, logs in $build/fuzz-*.log)"
    exit 1
fi
echo "fuzzing: no faults in ${targets[*]}"
