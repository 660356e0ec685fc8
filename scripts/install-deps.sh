#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with; with "fuzz",
# also what scripts/fuzz.sh builds with (clang and its libFuzzer).
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  uthash-dev zlib1g-dev libpng-dev libfreetype-dev libminizip-dev libxxhash-dev
  libpugixml-dev libtinyxml2-dev rapidjson-dev
  liblua5.1-0-dev libtolua++5.1-dev lua-cjson-dev
  libcurl4-openssl-dev libssl-dev
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libopenal-dev libsndfile1-dev
  fonts-dejavu-core fonts-wqy-microhei xvfb xauth
)
if [ "${1:-}" = "fuzz" ]; then PACKAGES+=(clang libclang-rt-dev); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
