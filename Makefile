# Two entry points: `make play` and `make test`. Everything else is internal.
BUILD      := build
ASAN_BUILD := build-asan
TSAN_BUILD := build-tsan
JOBS       := $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Seconds each fuzz target runs in `make test`; longer runs by hand, see README.
FUZZ_SECONDS ?= 5

.PHONY: play test

play:
	@bash tools/ensure-packages.sh
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target ridgehaul
	@bash host/desktop/play.sh $(BUILD)/ridgehaul

test:
	@bash tools/ensure-packages.sh
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRIDGEHAUL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_ARGS) -DRIDGEHAUL_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target jvm_harness
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L jvm
	JOBS=$(JOBS) bash tests/fuzz/run-bounded.sh $(FUZZ_SECONDS)
