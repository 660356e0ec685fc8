#!/usr/bin/env bash
# Makes the sample picture of the air-ship routes' dashes under assets/datafiles/texture/:
# 32 x 32, its upper half one dash colour, its lower half another (the two regions the
# sample world.cfg's RouteLine names). Run again only to change it.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 - <<'PY'
import struct, zlib
w = h = 32
colours = [(250, 210, 60, 255), (240, 120, 200, 255)]
rows = b"".join(b"\0" + bytes(colours[0 if y < h // 2 else 1]) * w for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
open("assets/datafiles/texture/routeline.png", "wb").write(png)
PY
echo "wrote assets/datafiles/texture/routeline.png"
