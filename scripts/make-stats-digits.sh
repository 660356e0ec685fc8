#!/usr/bin/env bash
# Makes the frame-rate digits image of the statistics overlay, assets/wren/fps_images.png,
# from DejaVu Sans Mono (fonts-dejavu-core), and the same digits as the attack
# schedule's countdown frames "countdown_time_0.png" to "countdown_time_9.png"
# (assets/datafiles/ui/image/countdown.plist and .png, listed in datafiles/ui/gui.cfg).
# Run again only to change the images.
set -euo pipefail
cd "$(dirname "$0")/.."
font=${1:-/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf}
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/stats_digits.cpp -o "$tool/stats_digits" \
  $(pkg-config --cflags --libs freetype2 libpng)
mkdir -p assets/wren
"$tool/stats_digits" "$font" assets/wren/fps_images.png
# The image holds '.', '/' and the digits, a 12 x 32 cell each.
cp assets/wren/fps_images.png assets/datafiles/ui/image/countdown.png
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
  printf '<plist version="1.0">\n<dict>\n <key>frames</key>\n <dict>\n'
  for d in 0 1 2 3 4 5 6 7 8 9; do
    printf '  <key>countdown_time_%d.png</key>\n  <dict>\n' "$d"
    printf '   <key>frame</key><string>{{%d,0},{12,32}}</string>\n' $(( (d + 2) * 12 ))
    printf '   <key>offset</key><string>{0,0}</string>\n   <key>rotated</key><false/>\n'
    printf '   <key>sourceSize</key><string>{12,32}</string>\n  </dict>\n'
  done
  printf ' </dict>\n <key>metadata</key>\n <dict>\n  <key>format</key><integer>2</integer>\n'
  printf '  <key>textureFileName</key><string>countdown.png</string>\n </dict>\n</dict>\n</plist>\n'
} > assets/datafiles/ui/image/countdown.plist
echo "wrote assets/wren/fps_images.png and assets/datafiles/ui/image/countdown.plist, .png"
