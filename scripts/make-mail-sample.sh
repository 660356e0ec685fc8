#!/usr/bin/env bash
# Makes the mail box's sample layout in each design's layout folder of assets/datafiles/
# and its sheet of flat-coloured frames. Run after make-shell-sample.sh (which writes a
# plain panel in its place), and again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/mail_sample.cpp -o "$tool/mail_sample" $(pkg-config --cflags --libs libpng freetype2)
"$tool/mail_sample" assets
echo "wrote the mail box's layouts into assets/datafiles/ui/layout"
