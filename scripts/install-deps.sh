#!/usr/bin/env bash
# Installs the Debian packages that are missing for a set:
#   run   what building and running intro and appgen needs
#   web   what building the page needs (emscripten)
#   package  run's, and what building the Debian package needs (dpkg-shlibdeps)
#   test  run's, web's and package's, what the tests and benchmarks need and
#         lintian (the default)
#   fuzz  test's, and libFuzzer for `make fuzz`
set -euo pipefail

set_name=${1:-test}
run_packages=(
  cmake g++ make pkg-config
  libsdl2-dev libx11-dev libpng-dev libncurses-dev libcli11-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
)
web_packages=(cmake emscripten)
package_packages=(dpkg-dev)
test_packages=(
  clang clang-format
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth tmux
  libxmp-dev
  chromium
  lintian python3
)
fuzz_packages=(
  libclang-rt-14-dev
)
case $set_name in
  run) packages=("${run_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${web_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  fuzz) packages=("${run_packages[@]}" "${web_packages[@]}" "${package_packages[@]}" "${test_packages[@]}"
        "${fuzz_packages[@]}") ;;
  *)
    echo "usage: $0 [run|web|package|test|fuzz]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# A Node.js that is not Debian's brings its own npm.
[ "$set_name" = test ] && ! command -v npm >/dev/null 2>&1 && missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  # apt's own account goes to a log, shown only when it fails.
  log=$(mktemp)
  if ! { $sudo apt-get update -q && $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  echo "Installed: ${missing[*]}"
fi

# The browser tests' driver: puppeteer-core drives the Chromium above and
# downloads no browser of its own. The intro's page and appgen's page each
# have their own.
for web_tests in "$(dirname "$0")/../frontend/web/tests" "$(dirname "$0")/../appgen/web/tests"; do
  if [ "$set_name" = test ] && [ ! -d "$web_tests/node_modules/puppeteer-core" ]; then
    npm ci --prefix "$web_tests" --no-audit --no-fund
  fi
done
