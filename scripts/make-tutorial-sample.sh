#!/usr/bin/env bash
# Makes the tutorial overlay's sample layout in each design's layout folder of
# assets/datafiles/ and its sheet of flat-coloured frames. Run after make-shell-sample.sh,
# and again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/tutorial_sample.cpp -o "$tool/tutorial_sample" $(pkg-config --cflags --libs libpng)
"$tool/tutorial_sample" assets
echo "wrote the tutorial overlay's layouts into assets/datafiles/ui/layout"
