// Letters drawn into the sample's pictures with fonts Debian ships: a symbol on a button
// that shows no caption (DejaVu Sans, fonts-dejavu-core, has the symbol blocks), the words
// of a banner in its own language (DejaVu Sans Bold; WenQuanYi Micro Hei, fonts-wqy-microhei,
// for Chinese). A picture shown in both languages carries a symbol only, never words. The
// generators that include it link FreeType (pkg-config freetype2).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kSymbolFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kWordFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kChineseFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct Ink {
    uint8_t r, g, b;
};

// The code points of a UTF-8 text (the sample's own texts: no checking needed).
inline std::vector<uint32_t> codePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Draws `text` in `ink` into the rectangle (x, y from the image's top left, w x h) of an
// RGBA image `width` pixels wide, centred and as large as fits `fill` of the rectangle's
// height and nine tenths of its width, over what the rectangle holds (coverage blended;
// clear texels take the ink at the coverage). False when the font cannot be read.
inline bool drawLetters(std::vector<uint8_t>& rgba, int width, int x, int y, int w, int h, const std::string& text,
                        Ink ink, float fill, const char* fontFile) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile, 0, &face) != 0) {
        FT_Done_FreeType(library);
        return false;
    }
    const std::vector<uint32_t> letters = codePoints(text);
    // The box the letters take at a pixel size: from the pen's start, y up from the base line.
    struct Box {
        int left = 1 << 20, right = -(1 << 20), top = -(1 << 20), bottom = 1 << 20;
    };
    const auto measure = [&](int size) {
        Box box;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        int pen = 0;
        for (const uint32_t cp : letters) {
            if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            if (g->bitmap.width > 0 && g->bitmap.rows > 0) {
                box.left = std::min(box.left, pen + g->bitmap_left);
                box.right = std::max(box.right, pen + g->bitmap_left + static_cast<int>(g->bitmap.width));
                box.top = std::max(box.top, g->bitmap_top);
                box.bottom = std::min(box.bottom, g->bitmap_top - static_cast<int>(g->bitmap.rows));
            }
            pen += static_cast<int>(g->advance.x >> 6);
        }
        return box;
    };
    int size = std::max(4, static_cast<int>(h * fill));
    Box box = measure(size);
    // Letters reach above and below the em: shrink until they fit.
    while (size > 4 && (box.right - box.left > w * 9 / 10 || box.top - box.bottom > static_cast<int>(h * fill))) {
        --size;
        box = measure(size);
    }
    if (box.right < box.left) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }
    const int originX = x + (w - (box.right - box.left)) / 2 - box.left;
    const int baseLine = y + (h - (box.top - box.bottom)) / 2 + box.top;
    const int height = static_cast<int>(rgba.size() / 4) / width;
    int pen = 0;
    for (const uint32_t cp : letters) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int px = originX + pen + g->bitmap_left + static_cast<int>(col);
                const int py = baseLine - g->bitmap_top + static_cast<int>(row);
                if (px < x || py < y || px >= x + w || py >= y + h || px >= width || py >= height) continue;
                const int cover = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col];
                if (cover == 0) continue;
                uint8_t* p = &rgba[(static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4];
                if (p[3] == 0) {
                    p[0] = ink.r;
                    p[1] = ink.g;
                    p[2] = ink.b;
                    p[3] = static_cast<uint8_t>(cover);
                    continue;
                }
                const auto mix = [cover](int under, int over) {
                    return static_cast<uint8_t>((over * cover + under * (255 - cover)) / 255);
                };
                p[0] = mix(p[0], ink.r);
                p[1] = mix(p[1], ink.g);
                p[2] = mix(p[2], ink.b);
                p[3] = static_cast<uint8_t>(std::max<int>(p[3], cover));
            }
        }
        pen += static_cast<int>(g->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

#include "sample_sheet.h"

// A symbol drawn over a frame of a sheet, `fill` of the frame's height.
struct FrameMark {
    const char* frame;
    const char* symbol;
    Ink ink;
    float fill = 0.7f;
};

// Draws each mark into its frame (found by name in `frames`) of a sheet's pixels.
template <size_t N>
bool markFrames(std::vector<uint8_t>& rgba, int width, const SheetFrame (&frames)[N],
                const std::vector<FrameMark>& marks, const char* fontFile = kSymbolFont) {
    for (const FrameMark& mark : marks) {
        const SheetFrame* frame = nullptr;
        for (const SheetFrame& f : frames) {
            if (std::string(f.name) == mark.frame) frame = &f;
        }
        if (!frame || !drawLetters(rgba, width, frame->x, frame->y, frame->w, frame->h, mark.symbol, mark.ink, mark.fill,
                                   fontFile)) {
            return false;
        }
    }
    return true;
}

// The countdown's digits over its pictures. The pictures of the battle preparation,
// the battle and the replay share their names, and whichever sheet was loaded first
// gives them to all three screens: each sheet carries its digits, dark over any colour.
inline std::vector<FrameMark> countdownMarks() {
    return {{"icon_countdown3.png", "3", {24, 24, 36}, 0.8f},
            {"icon_countdown2.png", "2", {24, 24, 36}, 0.8f},
            {"icon_countdown1.png", "1", {24, 24, 36}, 0.8f}};
}

// Leaves a frame clear (with the ring of its colour the sheet gives it), for letters
// that stand on whatever the screen puts under them.
inline void clearFrame(std::vector<uint8_t>& rgba, int width, const SheetFrame& frame, int ring) {
    const int height = static_cast<int>(rgba.size() / 4) / width;
    for (int y = frame.y - ring; y < frame.y + frame.h + ring; ++y) {
        for (int x = frame.x - ring; x < frame.x + frame.w + ring; ++x) {
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3] = 0;
        }
    }
}
