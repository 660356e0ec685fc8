#!/usr/bin/env bash
# Makes the battle preparation screen's sample layout in each design's layout folder of
# assets/datafiles/, its sheet of flat-coloured frames, the glow sheets and the flame
# sheet. Run after make-shell-sample.sh (which writes a plain panel in its place), and
# again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/embattle_sample.cpp -o "$tool/embattle_sample" $(pkg-config --cflags --libs libpng freetype2)
"$tool/embattle_sample" assets
echo "wrote the battle preparation's layouts and pictures into assets/datafiles"
