#!/usr/bin/env bash
# Adds the production buildings' bar buttons and windows to the operation bar's sample
# layout in each design's layout folder of assets/datafiles/, and writes their sheet of
# flat-coloured frames. Run after make-shell-sample.sh (which writes the bar without
# them), and again only after that.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/production_sample.cpp -o "$tool/production_sample" $(pkg-config --cflags --libs libpng freetype2)
"$tool/production_sample" assets
echo "wrote the production windows into assets/datafiles/ui/layout/*/BuildingOpWindow.ejson"
