# `make run` installs what is missing, builds and starts the intro.
# `make test` installs, builds and runs every test: the suite in the normal
# build, then the suite again under AddressSanitizer and UBSan.
# `make fuzz` builds the fuzz targets with clang and runs each for
# FUZZ_SECONDS (FUZZ_JOBS at once); see fuzz/run_fuzzers.sh.
BUILD := build
SANITIZE_BUILD := build-sanitize
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

.PHONY: all deps build run test test-build test-sanitize bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/bin/intro

test: test-build test-sanitize

test-build: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQVN_SANITIZE=ON -DQVN_BENCHMARKS=OFF
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

bench: build
	@for b in $(BUILD)/bench/*; do echo "== $$b"; $$b; done

fuzz:
	@scripts/install-deps.sh clang libclang-rt-14-dev
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) JOBS=$(JOBS) fuzz/run_fuzzers.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-fuzz
