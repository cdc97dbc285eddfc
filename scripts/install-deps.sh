#!/usr/bin/env bash
# Installs the Debian packages that are missing for a set:
#   run   what building and running intro and appgen needs
#   test  that, and what the tests and benchmarks need (the default)
#   fuzz  that, and libFuzzer for `make fuzz`
set -euo pipefail

set_name=${1:-test}
run_packages=(
  cmake g++ make pkg-config
  libsdl2-dev libx11-dev libpng-dev libncurses-dev libcli11-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
)
test_packages=(
  clang clang-format
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth tmux
  libxmp-dev
)
fuzz_packages=(
  libclang-rt-14-dev
)
case $set_name in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  fuzz) packages=("${run_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test|fuzz]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
