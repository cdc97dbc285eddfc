#!/bin/sh
# appgen's page in a real browser: builds the page (emscripten) into
# WEB_BUILD, then runs browser_test.mjs against it in headless Chromium,
# comparing with the native APPGEN in tmux. Skipped (77) when emscripten,
# Chromium, tmux or the test's node modules are missing.
#
# Usage: browser_test.sh SOURCE_DIR APPGEN WEB_BUILD
set -u
source_dir=$1
appgen=$2
web_build=$3

if ! command -v emcmake >/dev/null 2>&1; then
  echo "emscripten is not installed (make deps installs it): skipped"
  exit 77
fi
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then
  echo "Chromium is not installed (make deps installs it; or set CHROMIUM): skipped"
  exit 77
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed (make deps installs it): skipped"
  exit 77
fi
tests_dir=$source_dir/appgen/web/tests
if [ ! -d "$tests_dir/node_modules/puppeteer-core" ]; then
  echo "puppeteer-core is missing (make deps runs npm ci in $tests_dir): skipped"
  exit 77
fi

# Debian's emscripten runs offline with its node modules on NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$source_dir" -B "$web_build" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
cmake --build "$web_build" -j2 --target appgen_web || exit 1

exec node --test-concurrency=1 "$tests_dir/browser_test.mjs" --chromium "$chromium" \
  --appgen "$appgen" --page "$web_build/appgen"
