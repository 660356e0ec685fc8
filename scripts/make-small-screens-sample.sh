#!/usr/bin/env bash
# Makes the sample layouts of the small screens (daily tasks, login rewards, notice
# board, camp choice, settings, help) in each design's layout folder of
# assets/datafiles/. Run again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/small_screens_sample.cpp -o "$tool/small_screens_sample" $(pkg-config --cflags --libs libpng freetype2)
"$tool/small_screens_sample" assets
echo "wrote the small screens' layouts into assets/datafiles/ui/layout"
