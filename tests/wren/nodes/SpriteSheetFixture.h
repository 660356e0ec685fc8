#pragma once

#include <string>

#include "tests/wren/nodes/SpriteFixture.h"
#include "wren/base/Value.h"
#include "wren/math/Color.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/GLContext.h"

namespace wren::test {

// The colours of the generated sheet (all opaque, so premultiplication does not
// matter).
inline constexpr Color4B kRed(255, 0, 0, 255);
inline constexpr Color4B kGreen(0, 255, 0, 255);
inline constexpr Color4B kBlue(0, 0, 255, 255);
inline constexpr Color4B kYellow(255, 255, 0, 255);
inline constexpr Color4B kMagenta(255, 0, 255, 255);
inline constexpr Color4B kCyan(0, 255, 255, 255);

// A 64 x 64 sheet texture:
//   "red"      (0, 0, 16, 16)   solid red
//   "flip"     (0, 16, 16, 16)  left half magenta, right half cyan
//   "trimmed"  (32, 0, 16, 8)   yellow; untrimmed 32 x 32, centre offset (4, -6)
//   "rot"      (16, 0, 8, 16)   stored turned; shown 16 wide, 8 high: its left half
//                               (the top 8 texture rows) green, its right half blue
// Formats 0 and 1 have no rotation, so they list "rot" only from format 2 on;
// format 3 adds the aliases "red_alias" and "flip_alias" of "red" and "flip".
inline Pixels sheetPixels() {
    Pixels p(64, 64);
    p.fill(0, 0, 16, 16, kRed);
    p.fill(0, 16, 8, 16, kMagenta);
    p.fill(8, 16, 8, 16, kCyan);
    p.fill(32, 0, 16, 8, kYellow);
    p.fill(16, 0, 8, 8, kGreen);
    p.fill(16, 8, 8, 8, kBlue);
    return p;
}

struct SheetFrame {
    const char* name;
    Rect rect;  // as shown (width and height not turned)
    bool rotated;
    Vec2 offset;
    Size original;
};

inline const SheetFrame kSheetFrames[] = {
    {"red", Rect(0, 0, 16, 16), false, Vec2(0, 0), Size(16, 16)},
    {"flip", Rect(0, 16, 16, 16), false, Vec2(0, 0), Size(16, 16)},
    {"trimmed", Rect(32, 0, 16, 8), false, Vec2(4, -6), Size(32, 32)},
    {"rot", Rect(16, 0, 16, 8), true, Vec2(0, 0), Size(16, 8)},
};

inline std::string pair(float a, float b) { return formatString("{%g,%g}", a, b); }
inline std::string rectText(const Rect& r) {
    return "{" + pair(r.origin.x, r.origin.y) + "," + pair(r.size.width, r.size.height) + "}";
}

// The property-list map of the sheet in `format` (0 to 3); with a texture name
// in its metadata when given.
inline ValueMap sheetMap(int format, const std::string& textureFileName = {}) {
    ValueMap frames;
    for (const SheetFrame& f : kSheetFrames) {
        if (f.rotated && format < 2) continue;
        ValueMap d;
        switch (format) {
            case 0:
                d["x"] = Value(f.rect.origin.x);
                d["y"] = Value(f.rect.origin.y);
                d["width"] = Value(f.rect.size.width);
                d["height"] = Value(f.rect.size.height);
                d["offsetX"] = Value(f.offset.x);
                d["offsetY"] = Value(f.offset.y);
                d["originalWidth"] = Value(static_cast<int>(f.original.width));
                d["originalHeight"] = Value(-static_cast<int>(f.original.height));  // the sign is ignored
                break;
            case 1:
            case 2:
                d["frame"] = Value(rectText(f.rect));
                if (format == 2) d["rotated"] = Value(f.rotated);
                d["offset"] = Value(pair(f.offset.x, f.offset.y));
                d["sourceSize"] = Value(pair(f.original.width, f.original.height));
                break;
            default: {
                d["spriteSize"] = Value(pair(f.rect.size.width, f.rect.size.height));
                d["spriteOffset"] = Value(pair(f.offset.x, f.offset.y));
                d["spriteSourceSize"] = Value(pair(f.original.width, f.original.height));
                // Its own size is not used.
                d["textureRect"] = Value(rectText(Rect(f.rect.origin.x, f.rect.origin.y, 99, 99)));
                d["textureRotated"] = Value(f.rotated);
                ValueVector aliases;
                if (std::string(f.name) == "red" || std::string(f.name) == "flip") {
                    aliases.push_back(Value(std::string(f.name) + "_alias"));
                }
                d["aliases"] = Value(aliases);
                break;
            }
        }
        frames[f.name] = Value(d);
    }
    ValueMap root;
    root["frames"] = Value(frames);
    if (format != 0 || !textureFileName.empty()) {
        ValueMap metadata;
        metadata["format"] = Value(format);
        if (!textureFileName.empty()) metadata["textureFileName"] = Value(textureFileName);
        root["metadata"] = Value(metadata);
    }
    return root;
}

// Writes `<dir>/<name>.png` and `<dir>/<name>.plist` of the given format; returns
// the plist path. Formats other than 0 name the texture in their metadata.
inline std::string writeSheet(const TempDir& dir, const std::string& name, int format) {
    const Pixels pixels = sheetPixels();
    platform::writePNG(dir.file(name + ".png"), pixels.width, pixels.height, pixels.rgba.data());
    const std::string plist = dir.file(name + ".plist");
    FileUtils::getInstance()->writeToFile(sheetMap(format, format == 0 ? std::string() : name + ".png"), plist);
    return plist;
}

}  // namespace wren::test
