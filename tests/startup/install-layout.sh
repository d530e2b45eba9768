#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR under the prefix /usr: Debian's games
# layout, desktop files that pass their validators, and a program that finds its
# own assets from any working directory, even moved elsewhere, and keeps the
# player's files where the XDG base directory rules say.
set -euo pipefail
build="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$scratch/root/usr"
fail() { echo "$*"; exit 1; }

[ -x "$usr/games/ridgehaul" ] || fail "no program in usr/games"
[ -f "$usr/share/games/ridgehaul/published/ccbi/MainScene.ccbi" ] || fail "no published assets in usr/share/games/ridgehaul"
desktop-file-validate "$usr/share/applications/com.quillory.ridgehaul.desktop"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/com.quillory.ridgehaul.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$usr/share/metainfo/com.quillory.ridgehaul.metainfo.xml"
for size in 48 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/ridgehaul.png"
  [ "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "no png")' "$png")" = "${size}x${size}" ] ||
    fail "icon $png is not ${size}x${size}"
done
grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/ridgehaul.svg" || fail "no scalable icon"
zcat "$usr/share/man/man6/ridgehaul.6.gz" | grep -q '^\.TH RIDGEHAUL 6' || fail "no manual page"
grep -q '^License: Expat' "$usr/share/doc/ridgehaul/copyright" || fail "no copyright file"

# Moved away from where it was installed, started from an unrelated directory.
mkdir -p "$scratch/moved" "$scratch/elsewhere" "$scratch/home"
mv "$usr" "$scratch/moved/usr"
bin="$scratch/moved/usr/games/ridgehaul"
cd "$scratch/elsewhere"
run() { env -u RIDGEHAUL_LOG HOME="$scratch/home" "$@"; }

# A first launch, headless: nothing on the terminal; saves and events where they belong.
run XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state" "$bin" --headless --frames 60 2>"$scratch/err"
[ ! -s "$scratch/err" ] || fail "a fresh headless launch printed: $(cat "$scratch/err")"
[ -f "$scratch/data/ridgehaul/settings.json" ] || fail "no settings in \$XDG_DATA_HOME/ridgehaul"
[ -f "$scratch/data/ridgehaul/ridgehaul.db" ] || fail "no progress database in \$XDG_DATA_HOME/ridgehaul"
[ -s "$scratch/state/ridgehaul/analytics.jsonl" ] || fail "no analytics events in \$XDG_STATE_HOME/ridgehaul"
[ ! -e "$scratch/data/ridgehaul/analytics.jsonl" ] || fail "analytics events among the saves"
[ -z "$(ls -A "$scratch/elsewhere")" ] || fail "the working directory got files: $(ls -A)"

# The main menu is what it drew.
printf 'wait 0.5\nexpect-scene MainLayer\n' >"$scratch/menu.script"
run XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state" "$bin" --headless --frames 60 \
  --script "$scratch/menu.script" || fail "the installed program did not show the main menu"

# A relative XDG_DATA_HOME (or XDG_STATE_HOME) is ignored: the home fallbacks are used.
run XDG_DATA_HOME=relative XDG_STATE_HOME=relative "$bin" --headless --frames 10
[ -f "$scratch/home/.local/share/ridgehaul/settings.json" ] || fail "relative XDG_DATA_HOME was not ignored"
[ -f "$scratch/home/.local/state/ridgehaul/analytics.jsonl" ] || fail "relative XDG_STATE_HOME was not ignored"
[ ! -e relative ] || fail "a relative XDG directory was used"
echo ok
