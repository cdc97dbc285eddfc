# `make run` installs what the two programs need, builds only them and starts
# the intro. `make test` installs the rest, checks the formatting, builds and
# runs every test: the suite built with g++, again built with clang++, then
# again under AddressSanitizer and UBSan. The suites run one after the other,
# never at the same time, even under `make -j`.
# `make golden` rewrites the show's golden frame, sound and tick baselines.
# `make install PREFIX=...` installs the programs (stripped), their manual
# pages and the intro's desktop entry; `make package` builds them as a Debian
# package (build-package/quorvane_VERSION_ARCH.deb).
# `make fuzz` builds the fuzz targets with clang and runs each for
# FUZZ_SECONDS (FUZZ_JOBS at once); see fuzz/run_fuzzers.sh.
# `make web` builds the pages into build-web/site/, the folder to deploy
# (with the native intro, which makes the song's module and the timeline's
# logs), `make serve-web` serves that folder on WEB_PORT.
BUILD := build
CLANG_BUILD := build-clang
SANITIZE_BUILD := build-sanitize
WEB_BUILD := build-web
PACKAGE_BUILD := build-package
WEB_PORT ?= 8080
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# Every C++ source of the repository; generated sources are committed
# formatted (their generators write them so).
FORMAT_SOURCES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null || \
                   find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)

# The recipes' pipes fail when their first command does; CMake's own makes
# do not announce the directories they enter.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
MAKEFLAGS += --no-print-directory

FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

.PHONY: all deps run-deps package-deps configure programs build run install package test \
        format-check test-build test-clang test-sanitize golden bench fuzz clean web-deps web \
        serve-web
.NOTPARALLEL:

all: build

run-deps:
	@scripts/install-deps.sh run

deps:
	@scripts/install-deps.sh test

# `make run` shows what it installs, one line of the build's progress and
# then the program; CMake's own words go to $(BUILD)/configure.log.
configure:
	@mkdir -p $(BUILD)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >$(BUILD)/configure.log 2>&1 || \
	  { cat $(BUILD)/configure.log; exit 1; }

programs: run-deps configure
	@cmake --build $(BUILD) -j$(JOBS) --target intro appgen | scripts/progress-line.sh

run: programs
	@$(BUILD)/bin/intro

# The programs into $(PREFIX)/bin, stripped (the build keeps the debug
# information), their manual pages into $(PREFIX)/share/man/man1, the intro's
# desktop entry and icon into $(PREFIX)/share.
install: programs
	cmake --build $(BUILD) -j$(JOBS) --target compressed_documents
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

package-deps:
	@scripts/install-deps.sh package

# A build of its own without the tests and benchmarks, optimised as the
# tested build is (-O3; the package strips the debug information).
package: package-deps
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVN_TESTS=OFF \
	      -DQVN_BENCHMARKS=OFF
	cmake --build $(PACKAGE_BUILD) -j$(JOBS) --target package

# RelWithDebInfo optimises as Release does (CMakeLists.txt): with the clang++
# pass, the suite is built at -O3 by both compilers, where they warn most.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVN_TESTS=ON -DQVN_BENCHMARKS=ON
	cmake --build $(BUILD) -j$(JOBS)

test: deps format-check test-build test-clang test-sanitize

format-check: deps
	@echo "clang-format --dry-run --Werror on $(words $(FORMAT_SOURCES)) sources"
	@clang-format --dry-run --Werror $(FORMAT_SOURCES)

test-build: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The clang++ pass checks that the second compiler builds without a warning
# and runs the suite; the sanitizers run only in the g++ pass, and the page in
# the browser (the same whichever compiler) only in the first.
test-clang: deps
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
	      -DCMAKE_CXX_COMPILER=clang++ -DQVN_TESTS=ON -DQVN_BROWSER_TESTS=OFF
	cmake --build $(CLANG_BUILD) -j$(JOBS)
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQVN_SANITIZE=ON -DQVN_TESTS=ON \
	  -DQVN_BENCHMARKS=OFF
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

# Debian's emscripten runs offline with its node modules on NODE_PATH.
web-deps:
	@scripts/install-deps.sh web

web: programs web-deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DQVN_HOST_INTRO=$(CURDIR)/$(BUILD)/bin/intro
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j$(JOBS)

serve-web: web
	@node frontend/web/serve.mjs $(WEB_BUILD)/site $(WEB_PORT)

golden: build
	cmake --build $(BUILD) --target golden

bench: build
	@for b in $(BUILD)/bench/*_bench $(BUILD)/bench/*_bench.sh; do \
	  echo "== $$b"; case $$b in *.sh) sh $$b ;; *) $$b ;; esac; \
	done

fuzz:
	@scripts/install-deps.sh fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) JOBS=$(JOBS) fuzz/run_fuzzers.sh

clean:
	rm -rf $(BUILD) $(CLANG_BUILD) $(SANITIZE_BUILD) $(WEB_BUILD) $(PACKAGE_BUILD) build-fuzz
