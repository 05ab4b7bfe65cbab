# The two commands people need: `make run` and `make test`.
.PHONY: all deps run test demo build-debug build-release build-app fuzz bench clean

DEBUG_DIR   ?= build/debug
RELEASE_DIR ?= build/release
FUZZ_DIR    ?= build/fuzz
JOBS        ?= $(shell nproc)
MEETING     ?= deposition

all: build-release

deps:
	@scripts/install-deps

build-release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELL_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

build-debug: deps
	@cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTELL_SANITIZE=ON -DTELL_BENCH=OFF >/dev/null
	@cmake --build $(DEBUG_DIR) -j $(JOBS)

# Only the app and the libraries it links: no tests, tools or benchmarks.
build-app: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELL_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target tellarion

run: build-app
	@$(RELEASE_DIR)/src/app/tellarion

# Every test on the debug build, then the deposition demo on the app as
# `make run` builds it (release; only what that test needs).
test: build-debug
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELL_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target tellarion tell-demopeers test_app_deposition_demo
	@scripts/run-tests $(DEBUG_DIR)
	@scripts/run-tests $(RELEASE_DIR) -L release-app

# A whole deposition on one machine: the test peers and the app joined to them
# (DEMO_OFFSCREEN=1 without a screen; MEETING=standard: a standard meeting).
# Builds only the app and the peers.
demo: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELL_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target tellarion tell-demopeers
	@DEMO_MEETING=$(MEETING) scripts/demo $(RELEASE_DIR)

fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELL_FUZZ=ON -DTELL_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers $(FUZZ_DIR)

bench: build-release
	@scripts/run-benchmarks $(RELEASE_DIR)

clean:
	rm -rf build
