#!/usr/bin/env bash
# Makes the pictures of the program's sample base under assets/datafiles/ (grounds,
# floor tiles, building bodies and the world scene's pieces). Run again only to
# change them.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/world_sample.cpp -o "$tool/world_sample" $(pkg-config --cflags --libs libpng)
out=assets/datafiles
mkdir -p "$out/scene/world" "$out/texture"
"$tool/world_sample" "$out"
echo "wrote the sample base's pictures under $out"
