/*
 * Generates one small bitmap font in the forms the tests need: a text description, a binary
 * description and a page image. All three are built from fntGlyphs(), so their glyph tables and
 * pixels agree. The common values, the padding and the kerning pair are written separately in the
 * text and binary forms and must be changed in both. The put helpers build the binary blocks and
 * also serve tests that make damaged ones.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "wren/base/Ref.h"
#include "wren/platform/linux/GLContext.h"

namespace wren::test {

// One glyph set of a generated bitmap font: 10 x 20 Latin letters advancing 10 (the W
// overhangs its advance), 20 x 20 CJK letters, a space, and the kerning "A V -2".
struct FntGlyph {
    // The character code, which both descriptions write as the glyph's id.
    unsigned id;
    int x, y, width, height, xoffset, yoffset, xadvance;
};

inline constexpr int kFntLineHeight = 20;
inline constexpr char16_t kCJKMiddle = 0x4E2D;  // 中
inline constexpr char16_t kCJKText = 0x6587;    // 文

inline std::vector<FntGlyph> fntGlyphs() {
    std::vector<FntGlyph> glyphs;
    // The space has no area, so it paints nothing on the page and only advances by 10.
    glyphs.push_back({' ', 0, 0, 0, 0, 0, 0, 10});
    int x = 0, y = 0;
    // Places glyphs left to right in rows of 20 pixels and starts a new row when one would pass
    // the page width of 256. The letters 'a' to 'y' fill 250 pixels; 'z' would end at 260, so it
    // goes to x = 0, y = 20, and 'A' follows at x = 10.
    auto place = [&](unsigned id, int w, int advance) {
        if (x + w > 256) {
            x = 0;
            y += 20;
        }
        glyphs.push_back({id, x, y, w, 20, 0, 0, advance});
        x += w;
    };
    for (char c = 'a'; c <= 'z'; ++c) place(static_cast<unsigned>(c), 10, 10);
    place('A', 10, 10);
    place('V', 10, 10);
    place('W', 14, 10);
    place(kCJKMiddle, 20, 20);
    place(kCJKText, 20, 20);
    return glyphs;
}

// The text description, lines ended by `newline` ("\n" or "\r\n").
inline std::string fntText(const std::string& newline = "\n", const std::string& page = "page.png") {
    std::string out = "info face=\"Test\" size=20 bold=0 italic=0 padding=1,2,3,4 spacing=1,1" + newline;
    out += "common lineHeight=20 base=16 scaleW=256 scaleH=64 pages=1 packed=0" + newline;
    out += "page id=0 file=\"" + page + "\"" + newline;
    const std::vector<FntGlyph> glyphs = fntGlyphs();
    // Begins like a character line but defines no glyph, which a parser has to tell apart.
    out += formatString("chars count=%zu", glyphs.size()) + newline;
    for (const FntGlyph& g : glyphs) {
        out += formatString("char id=%u   x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15",
                            g.id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance) +
               newline;
    }
    out += "kernings count=1" + newline;
    out += "kerning first=65  second=86  amount=-2" + newline;
    return out;
}

// Low byte first, whatever the host's byte order: 0x4E2D becomes 2D 4E. Higher bits are dropped.
inline void putU16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void putU32(std::string& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}
// The size counts the data alone, without the five bytes of type and size before it.
inline void putBlock(std::string& out, int type, const std::string& data) {
    out += static_cast<char>(type);
    putU32(out, static_cast<uint32_t>(data.size()));
    out += data;
}

// The same font in the binary form.
inline std::string fntBinary(const std::string& page = "page.png") {
    std::string out = "BMF";
    out += '\x03';
    // Fourteen fixed bytes come before the face name, with the padding at offsets 7 to 10. The
    // values repeat padding=1,2,3,4 of the text form.
    std::string info(14, '\0');
    info[7] = 1;  // padding top, right, bottom, left
    info[8] = 2;
    info[9] = 3;
    info[10] = 4;
    putBlock(out, 1, info + "Test" + std::string(1, '\0'));
    std::string common;
    putU16(common, kFntLineHeight);
    putU16(common, 16);
    putU16(common, 256);
    putU16(common, 64);
    common += std::string(7, '\0');
    putBlock(out, 2, common);
    putBlock(out, 3, page + std::string(1, '\0'));
    std::string chars;
    for (const FntGlyph& g : fntGlyphs()) {
        // Four bytes of id, seven 16-bit fields and two closing bytes make a record of 20 bytes.
        putU32(chars, g.id);
        putU16(chars, static_cast<uint32_t>(g.x));
        putU16(chars, static_cast<uint32_t>(g.y));
        putU16(chars, static_cast<uint32_t>(g.width));
        putU16(chars, static_cast<uint32_t>(g.height));
        putU16(chars, static_cast<uint16_t>(g.xoffset));
        putU16(chars, static_cast<uint16_t>(g.yoffset));
        putU16(chars, static_cast<uint16_t>(g.xadvance));
        chars += std::string(2, '\0');  // page, channel
    }
    putBlock(out, 4, chars);
    std::string kerning;
    putU32(kerning, 'A');
    putU32(kerning, 'V');
    // The cast keeps the bit pattern of the negative amount: -2 is stored as FE FF.
    putU16(kerning, static_cast<uint16_t>(-2));
    putBlock(out, 5, kerning);
    return out;
}

// The page image: opaque white where the glyphs are.
inline bool writeFntPage(const std::string& path) {
    // Starts out fully transparent, so anything outside the glyph rectangles draws nothing.
    std::vector<uint8_t> rgba(256 * 64 * 4, 0);
    for (const FntGlyph& g : fntGlyphs()) {
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) {
                // Rows follow each other without gaps, four bytes per pixel: 'b' at (10, 0) starts
                // at byte 40.
                uint8_t* p = &rgba[(static_cast<size_t>(y) * 256 + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    }
    return platform::writePNG(path, 256, 64, rgba.data());
}

// font.fnt (the text form) and page.png in `folder`.
inline bool writeFntFiles(const std::string& folder) {
    std::ofstream out(folder + "/font.fnt", std::ios::binary | std::ios::trunc);
    // The page is written only if the text went out, and after the description's stream is closed.
    return static_cast<bool>(out << fntText()) && (out.close(), writeFntPage(folder + "/page.png"));
}

}  // namespace wren::test
