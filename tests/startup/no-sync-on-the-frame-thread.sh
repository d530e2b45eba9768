#!/usr/bin/env bash
# A run never waits for the disk: from the run's start to its last frame the
# game's main thread makes no fsync or fdatasync call (the settings writer
# thread's are fine). Traced from outside with strace.
set -euo pipefail
bin="$1"
command -v strace >/dev/null || { echo "strace is not installed"; exit 77; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bin" --headless --frames 1 --data-dir "$data" 2>/dev/null
trace="$data/trace.txt"
if ! strace -f -s 200 -o "$trace" -e trace=fsync,fdatasync,write "$bin" --headless --run 1:1 --frames 5700 \
        --data-dir "$data" >/dev/null 2>&1; then
    grep -q 'PTRACE\|Operation not permitted' "$trace" 2>/dev/null && { echo "strace may not trace here"; exit 77; }
    echo "the traced run failed"; exit 1
fi
main=$(head -1 "$trace" | awk '{print $1}')
# The run starts where the main thread logs the timed "Play" event.
counts=$(awk -v m="$main" '
    $1 == m && /timedEvent/ && /Play/ { started = 1 }
    started && /(fsync|fdatasync)\(/ { if ($1 == m) onMain++; else elsewhere++ }
    END { printf "%d %d %d", started, onMain, elsewhere }' "$trace")
read -r started onMain elsewhere <<<"$counts"
[ "$started" = 1 ] || { echo "no run start found in the trace"; exit 1; }
[ "$onMain" = 0 ] || { echo "$onMain sync calls on the main thread during the run"; grep -E "^$main .*(fsync|fdatasync)\(" "$trace" | tail -5; exit 1; }
[ "$elsewhere" -gt 0 ] || { echo "the run's writes never reached the disk"; exit 1; }
echo "ok: $elsewhere sync calls during the run, none on the main thread"
