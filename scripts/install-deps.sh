#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  googletest libgtest-dev libbenchmark-dev
  libsdl2-dev libx11-dev libpng-dev libncurses-dev libcli11-dev
  xvfb xauth tmux
  emscripten chromium
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# A Node.js that is not Debian's brings its own npm.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser tests' driver (puppeteer-core drives the Chromium above and
# downloads no browser of its own).
web_tests="$(dirname "$0")/../frontend/web/tests"
if [ ! -d "$web_tests/node_modules/puppeteer-core" ]; then
  npm ci --prefix "$web_tests" --no-audit --no-fund
fi
