# `make run` installs what the two programs need, builds only them and starts
# the intro. `make test` installs the rest, builds everything and runs every
# test: the suite in the normal build, then again under AddressSanitizer and
# UBSan. `make web` builds the page (build-web/), `make serve-web` serves it.
BUILD := build
SANITIZE_BUILD := build-sanitize
WEB_BUILD := build-web
WEB_PORT ?= 8080
JOBS ?= $(shell nproc)

.PHONY: all deps run-deps configure programs build run test test-build test-sanitize bench clean \
        web-deps web serve-web

all: build

run-deps:
	@scripts/install-deps.sh run

deps:
	@scripts/install-deps.sh test

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

programs: run-deps configure
	cmake --build $(BUILD) -j$(JOBS) --target intro appgen

run: programs
	$(BUILD)/bin/intro

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVN_TESTS=ON -DQVN_BENCHMARKS=ON
	cmake --build $(BUILD) -j$(JOBS)

test: test-build test-sanitize

test-build: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQVN_SANITIZE=ON -DQVN_TESTS=ON \
	  -DQVN_BENCHMARKS=OFF
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

# Debian's emscripten runs offline with its node modules on NODE_PATH.
web-deps:
	@scripts/install-deps.sh web

web: web-deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j$(JOBS)

serve-web: web
	node frontend/web/serve.mjs $(WEB_BUILD) $(WEB_PORT)

bench: build
	@for b in $(BUILD)/bench/*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB_BUILD)
