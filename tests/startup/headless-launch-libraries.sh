#!/usr/bin/env bash
# A headless launch shows no window and plays no sound, so it does not load SDL,
# SDL_mixer or the sixty-odd libraries under them; the script's controller opens
# SDL (and only SDL) when it is first used. Read from the dynamic loader's own log.
set -euo pipefail
bin="$1"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fail() { echo "$*"; exit 1; }
loaded() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -oE 'file=[^ ;]+' | sed 's/^file=//' | sort -u; }

"$bin" --headless --frames 1 --data-dir "$data" 2>/dev/null
menu=$(loaded "$bin" --headless --frames 1 --data-dir "$data")
grep -q 'libpng' <<<"$menu" || fail "the loader's log names no libraries: $menu"
if grep -E 'libSDL2|libasound|libpulse|libX11|libwayland' <<<"$menu"; then fail "a headless launch loaded the above"; fi

printf 'wait 0.1\npad a down\nwait 0.05\npad a up\nwait 0.1\n' >"$data/pad.txt"
pad=$(loaded "$bin" --headless --frames 30 --script "$data/pad.txt" --data-dir "$data")
grep -q 'libSDL2-2.0' <<<"$pad" || fail "the script's pad did not open SDL: $pad"
if grep -q 'libSDL2_mixer' <<<"$pad"; then fail "a headless run opened SDL_mixer"; fi
echo "ok: $(wc -l <<<"$menu") libraries for the headless main menu"
