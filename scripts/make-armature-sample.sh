#!/usr/bin/env bash
# Makes the program's sample armature, assets/datafiles/armature/sample/ (the armature
# file, its sheet and the sheet's image), and the camp choice's two one-bone figures
# (mand_spine, orc_spine) in assets/datafiles/ui/layout/action/. Run again only to
# change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/armature_sample.cpp -o "$tool/armature_sample" $(pkg-config --cflags --libs libpng)
out=assets/datafiles/armature/sample
mkdir -p "$out"
"$tool/armature_sample" "$out"
echo "wrote $out"
figures=assets/datafiles/ui/layout/action
mkdir -p "$figures"
"$tool/armature_sample" "$figures" mand_spine 60 130 230
"$tool/armature_sample" "$figures" orc_spine 120 180 60
echo "wrote $figures"
