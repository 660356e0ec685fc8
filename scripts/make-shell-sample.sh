#!/usr/bin/env bash
# Makes the game start-up's sample data in assets/datafiles/: the loading screen's
# sprite sheet, the dialogs' sheet, the shell widgets' sheet and layout, the "ENG" and
# "ZHO" language texts (from the table scripts/sample_texts.tsv), a layout per screen
# state and dialog for each design resolution, and the data font that tips, mail titles
# and the names over buildings are drawn in. Run again only to change the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra scripts/shell_sample.cpp -o "$tool/shell_sample" $(pkg-config --cflags --libs libpng freetype2)
"$tool/shell_sample" assets scripts/sample_texts.tsv
# The data font must draw both languages: the first face of WenQuanYi Micro Hei
# (fonts-wqy-microhei), which has Latin and Chinese letters, taken out of its font
# collection into a font file of its own.
mkdir -p assets/datafiles/font
python3 - /usr/share/fonts/truetype/wqy/wqy-microhei.ttc assets/datafiles/font/DroidSans.ttf <<'PY'
import struct, sys
collection = open(sys.argv[1], "rb").read()
if collection[:4] != b"ttcf":
    sys.exit(sys.argv[1] + " is not a font collection")
face = struct.unpack(">I", collection[12:16])[0]
count = struct.unpack(">H", collection[face + 4:face + 6])[0]
records = [struct.unpack(">4sIII", collection[face + 12 + 16 * i:face + 28 + 16 * i]) for i in range(count)]
at = 12 + 16 * count
directory, tables = b"", b""
for tag, checksum, offset, length in records:
    directory += struct.pack(">4sIII", tag, checksum, at + len(tables), length)
    table = bytearray(collection[offset:offset + length])
    if tag == b"head":
        table[8:12] = b"\0\0\0\0"  # the whole font's checksum adjustment, set below
        head = at + len(tables)
    tables += bytes(table) + b"\0" * (-length % 4)
font = bytearray(collection[face:face + 12] + directory + tables)
total = sum(struct.unpack(">%dI" % (len(font) // 4), bytes(font))) & 0xFFFFFFFF
font[head + 8:head + 12] = struct.pack(">I", (0xB1B0AFBA - total) & 0xFFFFFFFF)
open(sys.argv[2], "wb").write(bytes(font))
PY
echo "wrote the start-up sample into assets/datafiles"
