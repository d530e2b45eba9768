#!/usr/bin/env bash
# The Debian package from CPack: its control fields and its file list hold the
# game and its desktop files under /usr, and nothing from the build tree.
set -euo pipefail
build="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*"; exit 1; }
version=$(cat "$(dirname "$0")/../../VERSION")
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/ridgehaul_"$version"_*.deb) || fail "no ridgehaul_${version}_*.deb"

dpkg-deb -I "$deb" >"$scratch/info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ridgehaul ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# Read off the linked libraries, so they name SDL2, SDL2_mixer, SQLite and libc.
depends=$(field Depends)
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsqlite3-0 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/files"
for f in /usr/games/ridgehaul /usr/share/games/ridgehaul/published/ccbi/MainScene.ccbi \
         /usr/share/games/ridgehaul/published/ridgehaul.sqlite /usr/share/games/ridgehaul/published/icons/ridgehaul.png \
         /usr/share/applications/com.quillory.ridgehaul.desktop /usr/share/metainfo/com.quillory.ridgehaul.metainfo.xml \
         /usr/share/icons/hicolor/48x48/apps/ridgehaul.png /usr/share/icons/hicolor/128x128/apps/ridgehaul.png \
         /usr/share/icons/hicolor/256x256/apps/ridgehaul.png /usr/share/icons/hicolor/scalable/apps/ridgehaul.svg \
         /usr/share/man/man6/ridgehaul.6.gz /usr/share/doc/ridgehaul/copyright; do
  grep -qxF "$f" "$scratch/files" || fail "the package lacks $f"
done
# Files only in the places above: no libraries, headers, tests or build leftovers.
if stray=$(grep -v '/$' "$scratch/files" | grep -Ev '^/usr/(games/ridgehaul|share/games/ridgehaul/published/.*|share/applications/com\.quillory\.ridgehaul\.desktop|share/metainfo/com\.quillory\.ridgehaul\.metainfo\.xml|share/icons/hicolor/(48x48|128x128|256x256)/apps/ridgehaul\.png|share/icons/hicolor/scalable/apps/ridgehaul\.svg|share/man/man6/ridgehaul\.6\.gz|share/doc/ridgehaul/copyright)$'); then
  fail "files that do not belong in the package: $stray"
fi
# The program is stripped and names no path of this build.
dpkg-deb -x "$deb" "$scratch/x"
if strings "$scratch/x/usr/games/ridgehaul" | grep -qF "$build"; then fail "the program names the build tree"; fi
echo ok
