#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's own source packages,
# into DIR (default build-web/deps): SDL2, SDL2_mixer, Box2D, SQLite, FreeType,
# libpng, zlib and OpenSSL's libcrypto, static, with Emscripten. Emscripten's "ports" fetch their sources
# from the network at build time; these come from Debian's archive through a source
# list of our own kept in DIR, so the system's apt setup is left as it is.
# Each library is built once: a stamp file in DIR/stamps says it is done.
set -euo pipefail
dir="$(realpath -m "${1:-build-web/deps}")"
jobs="${JOBS:-6}"
src="$dir/src" prefix="$dir/prefix" stamps="$dir/stamps"
mkdir -p "$src" "$prefix" "$stamps" "$dir/obj" "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial"
export NODE_PATH=/usr/share/nodejs
# Release builds, no debug info: the page ships what these compile to.
export CFLAGS="-O2 -I$prefix/include" CXXFLAGS="-O2 -I$prefix/include"

apt_opts=(-o "Dir::Etc::SourceList=$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache"
          -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
fetch() {  # source package name -> its unpacked directory under $src
  local pkg="$1"
  if ! ls -d "$src/$pkg"/*/ >/dev/null 2>&1; then
    if [ ! -s "$dir/apt/lists/.updated" ]; then
      cat > "$dir/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
      apt-get "${apt_opts[@]}" -qq update
      date > "$dir/apt/lists/.updated"
    fi
    mkdir -p "$src/$pkg"
    # apt checks each file against the archive's signed index; dpkg-source checks them against the .dsc.
    (cd "$src/$pkg" && apt-get "${apt_opts[@]}" -qq source --download-only "$pkg" &&
       dpkg-source -x ./*.dsc unpacked >/dev/null 2>&1)
  fi
  echo "$src/$pkg/unpacked"
}
done_() { [ -e "$stamps/$1" ]; }
stamp() { touch "$stamps/$1"; echo "built $1"; }
cmake_lib() {  # name source-dir cmake-args...
  local name="$1" from="$2"; shift 2
  emcmake cmake -S "$from" -B "$dir/obj/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/obj-$name.log" 2>&1 ||
    { tail -30 "$dir/obj-$name.log"; return 1; }
  cmake --build "$dir/obj/$name" -j "$jobs" >>"$dir/obj-$name.log" 2>&1 &&
    cmake --install "$dir/obj/$name" >>"$dir/obj-$name.log" 2>&1 ||
    { tail -30 "$dir/obj-$name.log"; return 1; }
}

if ! done_ zlib; then
  s="$(fetch zlib)"
  # Its CMake file needs the win32/ folder Debian's tarball leaves out.
  rm -rf "$dir/obj/zlib" && cp -a "$s" "$dir/obj/zlib"
  (cd "$dir/obj/zlib" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
     emmake make -j "$jobs" libz.a >/dev/null && emmake make install >/dev/null)
  stamp zlib
fi
if ! done_ libpng; then
  s="$(fetch libpng1.6)"
  cmake_lib libpng "$s" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  stamp libpng
fi
if ! done_ freetype; then
  s="$(fetch freetype)"
  # Its own bundled zlib clashes with ours.
  cmake_lib freetype "$s" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  stamp freetype
fi
if ! done_ box2d; then
  s="$(fetch box2d)"
  cmake_lib box2d "$s" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  stamp box2d
fi
if ! done_ sqlite3; then
  s="$(fetch sqlite3)"
  # The amalgamation is made by the native tools, then compiled as one file.
  rm -rf "$dir/obj/sqlite3" && mkdir -p "$dir/obj/sqlite3"
  (cd "$dir/obj/sqlite3" && "$s/configure" >/dev/null && make -j "$jobs" sqlite3.c >/dev/null &&
     emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 \
       -c sqlite3.c -o sqlite3.o && emar rcs libsqlite3.a sqlite3.o &&
     cp libsqlite3.a "$prefix/lib/" && cp sqlite3.h sqlite3ext.h "$prefix/include/")
  stamp sqlite3
fi
if ! done_ sdl2; then
  s="$(fetch libsdl2)"
  # SDL's configure makes some two hundred checks; linked, each runs Emscripten's whole
  # link (wasm-ld and its JavaScript compiler), about four minutes in all. Compiled
  # only they take a third of that and give the same SDL_config.h (compared). The two
  # checks that need the link are answered as the linked ones answer them: there is
  # no libiconv (the C library has iconv) and no --no-undefined for a static library.
  cmake_lib sdl2 "$s" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DHAVE_LIBICONV=OFF -DHAVE_NO_UNDEFINED=OFF
  stamp sdl2
fi
if ! done_ sdl2_mixer; then
  s="$(fetch libsdl2-mixer)"
  # Our sounds are MP3 only: the bundled decoder, nothing else.
  cmake_lib sdl2_mixer "$s" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_CMD=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DSDL2MIXER_BUILD_SHARED_LIBS=OFF
  stamp sdl2_mixer
fi
if ! done_ libcrypto; then
  s="$(fetch openssl)"
  # Only libcrypto (the leaderboard's request signatures: SHA-256 and HMAC), in plain C:
  # no assembly, threads, engines, sockets or programs, and none of the protocols and
  # ciphers nothing here uses, which keeps its build to a couple of minutes.
  rm -rf "$dir/obj/openssl" && cp -a "$s" "$dir/obj/openssl"
  (cd "$dir/obj/openssl" &&
     CC=emcc AR=emar RANLIB=emranlib CFLAGS=-O2 CXXFLAGS=-O2 ./Configure linux-generic32 \
       no-asm no-threads no-shared no-tests no-dso no-engine no-afalgeng no-async no-sock \
       no-ui-console no-comp no-ct no-ocsp no-ts no-srp no-cms no-dtls no-ssl3 no-idea no-seed \
       no-camellia no-whirlpool no-rc5 no-md2 no-mdc2 no-aria no-sm2 no-sm3 no-sm4 no-siphash \
       --prefix="$prefix" --libdir=lib >"$dir/obj-openssl.log" 2>&1 &&
     make -j "$jobs" build_generated >>"$dir/obj-openssl.log" 2>&1 &&
     make -j "$jobs" libcrypto.a >>"$dir/obj-openssl.log" 2>&1 &&
     cp libcrypto.a "$prefix/lib/" && rm -rf "$prefix/include/openssl" &&
     cp -a include/openssl "$prefix/include/") ||
    { tail -30 "$dir/obj-openssl.log"; exit 1; }
  stamp libcrypto
fi
# RapidJSON is headers only: Debian's own copy (rapidjson-dev), beside the others,
# since the cross build looks for headers in the prefix alone.
if ! done_ rapidjson; then
  rm -rf "$prefix/include/rapidjson" && cp -a /usr/include/rapidjson "$prefix/include/"
  stamp rapidjson
fi
