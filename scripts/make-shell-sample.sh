#!/usr/bin/env bash
# Makes the game start-up's sample data in assets/datafiles/: the loading screen's
# sprite sheet, the dialogs' sheet, the shell widgets' sheet and layout, the "ENG" and "ZHO" language texts, a layout per
# screen state and dialog for each design resolution, and the tip lines' font (a copy
# of the system's DejaVu Sans, fonts-dejavu-core). Run again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/shell_sample.cpp -o "$tool/shell_sample" $(pkg-config --cflags --libs libpng)
"$tool/shell_sample" assets
mkdir -p assets/datafiles/font
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf assets/datafiles/font/DroidSans.ttf
echo "wrote the start-up sample into assets/datafiles"
