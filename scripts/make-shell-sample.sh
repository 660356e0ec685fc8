#!/usr/bin/env bash
# Makes the game start-up's sample data in assets/datafiles/: the loading screen's
# sprite sheet, the "ENG" and "ZHO" language texts and a layout per screen state for
# each design resolution. Run again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/shell_sample.cpp -o "$tool/shell_sample" $(pkg-config --cflags --libs libpng)
"$tool/shell_sample" assets
echo "wrote the start-up sample into assets/datafiles"
