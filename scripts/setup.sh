#!/bin/bash
# Installs what building and testing Kervio needs on Debian (bookworm). Safe to run again: when
# every package is already installed it does nothing.
set -eu
packages=(cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  g++-mingw-w64-x86-64 wine64 xvfb x11-apps imagemagick xdotool ca-certificates git
  clang libclang-rt-14-dev nlohmann-json3-dev ccache iproute2 libx11-dev)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} == 0 ]]; then
  echo "setup: all packages present"
  exit 0
fi

sudo=()
if [[ $(id -u) != 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}"
