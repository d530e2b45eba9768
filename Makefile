# Entry points: `make play`, `make test` and `make package`. Everything else is internal.
BUILD        := build
ASAN_BUILD   := build-asan
TSAN_BUILD   := build-tsan
PLAYER_BUILD := build-player
JOBS         := $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS   := -DCMAKE_BUILD_TYPE=RelWithDebInfo
# CI makes every warning in project code an error.
TEST_ARGS    := -DRIDGEHAUL_WERROR=ON
# What a player builds: the game alone, optimised, laid out for /usr.
PLAYER_WERROR ?= OFF
PLAYER_ARGS  := -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DRIDGEHAUL_JNI=OFF \
                -DRIDGEHAUL_BENCHMARKS=OFF -DRIDGEHAUL_WERROR=$(PLAYER_WERROR)
# Seconds each fuzz target runs in `make test`; longer runs by hand, see README.
FUZZ_SECONDS ?= 5

WEB          := build-web
WEB_JOBS     ?= $(JOBS)
WEB_PORT     ?= 8036

.PHONY: play test package web web-serve web-test web-bench

play:
	@bash tools/ensure-packages.sh
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target ridgehaul
	@bash host/desktop/play.sh $(BUILD)/ridgehaul

# The player's build and its two Debian packages in build-player/: the game
# (ridgehaul_<version>_<arch>.deb, after a short headless run of that build from another
# working directory) and the leaderboard service (ridgehaul-leaderboard_<version>_<arch>.deb).
# It installs only the builds' packages (tools/packages-build.txt).
package:
	@bash tools/ensure-packages.sh tools/packages-build.txt
	cmake -S . -B $(PLAYER_BUILD) $(PLAYER_ARGS)
	cmake --build $(PLAYER_BUILD) -j $(JOBS)
	bash tools/check-player-build.sh $(PLAYER_BUILD)
	cd $(PLAYER_BUILD) && cpack -G DEB

test:
	@bash tools/ensure-packages.sh
	cmake -S . -B $(BUILD) $(CMAKE_ARGS) $(TEST_ARGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) web-test
	$(MAKE) package PLAYER_WERROR=ON
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRIDGEHAUL_SANITIZE=ON $(TEST_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_ARGS) -DRIDGEHAUL_TSAN=ON $(TEST_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target jvm_harness
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L jvm
	JOBS=$(JOBS) bash tests/fuzz/run-bounded.sh $(FUZZ_SECONDS)

# The browser build in build-web/: the libraries from Debian's source packages (once,
# cached in build-web/deps), the game with Emscripten, then the page and its file list.
web:
	@bash tools/ensure-packages.sh tools/web-packages.txt
	@JOBS=$(WEB_JOBS) bash host/web/build-deps.sh $(WEB)/deps
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB)/game -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_PREFIX_PATH=$(CURDIR)/$(WEB)/deps/prefix -DCMAKE_FIND_ROOT_PATH=$(CURDIR)/$(WEB)/deps/prefix \
	  -DBUILD_TESTING=OFF -DRIDGEHAUL_JNI=OFF -DRIDGEHAUL_BENCHMARKS=OFF -DRIDGEHAUL_WERROR=ON \
	  -DRIDGEHAUL_WEB_SITE=$(CURDIR)/$(WEB) >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB)/game -j $(WEB_JOBS) --target ridgehaul-web
	@bash host/web/package-site.sh $(WEB)

# The browser build in headless Chromium against the desktop program's picture of
# the main menu, and against a leaderboard service of its own on loopback (PostgreSQL
# and Redis from Debian; pictures and the page's console in build-web/test/).
web-test: web
	@bash tools/ensure-packages.sh
	@test -x $(BUILD)/ridgehaul -a -x $(BUILD)/ridgehaul-leaderboard || \
	  { cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null && \
	  cmake --build $(BUILD) -j $(JOBS) --target ridgehaul ridgehaul-leaderboard; }
	/usr/bin/python3 tests/web/browser_test.py $(WEB) $(BUILD)/ridgehaul $(WEB)/test

# The bench run in the browser (bench.html, null backend) beside ridgehaul-bench.
web-bench: web
	@test -x $(BUILD)/ridgehaul-bench || { cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null && \
	  cmake --build $(BUILD) -j $(JOBS) --target ridgehaul-bench; }
	@bash host/web/bench.sh

# Serves build-web/ on this machine only: open http://127.0.0.1:$(WEB_PORT)/
web-serve:
	@test -f $(WEB)/index.html || $(MAKE) web
	@echo "Ridgehaul on http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	@cd $(WEB) && /usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1
