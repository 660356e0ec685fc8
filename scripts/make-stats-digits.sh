#!/usr/bin/env bash
# Makes the frame-rate digits image of the statistics overlay, assets/wren/fps_images.png,
# from DejaVu Sans Mono (fonts-dejavu-core). Run again only to change the image.
set -euo pipefail
cd "$(dirname "$0")/.."
font=${1:-/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf}
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/stats_digits.cpp -o "$tool/stats_digits" \
  $(pkg-config --cflags --libs freetype2 libpng)
mkdir -p assets/wren
"$tool/stats_digits" "$font" assets/wren/fps_images.png
echo "wrote assets/wren/fps_images.png"
