#!/usr/bin/env bash
# Makes the battle screen's sample layout in each design's layout folder of
# assets/datafiles/, its sheet of flat-coloured frames and the moat and tower-control
# effect sheets. Run after make-shell-sample.sh (which writes a plain panel in its
# place), and again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/battle_sample.cpp -o "$tool/battle_sample" $(pkg-config --cflags --libs libpng freetype2)
"$tool/battle_sample" assets
echo "wrote the battle screen's layouts into assets/datafiles/ui/layout"
