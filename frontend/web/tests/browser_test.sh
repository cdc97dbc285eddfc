#!/bin/sh
# The page in a real browser: builds the web build (emscripten) into WEB_BUILD,
# then runs browser_test.mjs against it in headless Chromium, comparing with
# the native INTRO. Skipped (77) when emscripten, Chromium or the test's node
# modules (npm ci) are missing.
#
# Usage: browser_test.sh SOURCE_DIR INTRO WEB_BUILD OUTPUT_DIR
set -u
source_dir=$1
intro=$2
web_build=$3
output_dir=$4

if ! command -v emcmake >/dev/null 2>&1; then
  echo "emscripten is not installed (make deps installs it): skipped"
  exit 77
fi
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then
  echo "Chromium is not installed (make deps installs it; or set CHROMIUM): skipped"
  exit 77
fi
tests_dir=$source_dir/frontend/web/tests
if [ ! -d "$tests_dir/node_modules/puppeteer-core" ]; then
  echo "puppeteer-core is missing (make deps runs npm ci in $tests_dir): skipped"
  exit 77
fi

export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$source_dir" -B "$web_build" -DCMAKE_BUILD_TYPE=Release \
  -DQVN_HOST_INTRO="$intro" >/dev/null || exit 1
cmake --build "$web_build" -j2 || exit 1

mkdir -p "$output_dir"
exec node "$tests_dir/browser_test.mjs" --chromium "$chromium" --intro "$intro" \
  --web "$web_build" --out "$output_dir"
