#!/usr/bin/env bash
# Makes the chat's and the ranking screen's sample layouts in each design's layout folder
# of assets/datafiles/, and the winner marks' bitmap font in assets/datafiles/ui/font. Run after make-shell-sample.sh (which writes plain panels in their
# place), make-shop-sample.sh and make-mail-sample.sh, and again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/chat_sample.cpp -o "$tool/chat_sample" $(pkg-config --cflags --libs libpng)
"$tool/chat_sample" assets
echo "wrote the chat's and the rankings' layouts into assets/datafiles/ui/layout"
