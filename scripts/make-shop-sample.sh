#!/usr/bin/env bash
# Makes the shop's sample layouts (shop, energy popup, travelling merchant) in each
# design's layout folder, the shop's sheet of flat-coloured frames, the gem packs' price
# icon, the energy animation's frames and the buildings' preview nodes in
# assets/datafiles/. Run again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/shop_sample.cpp -o "$tool/shop_sample" $(pkg-config --cflags --libs libpng freetype2)
"$tool/shop_sample" assets
echo "wrote the shop's layouts and pictures into assets/datafiles"
