/*
 * Keeps a font's choice of glyph set and turns it into the UTF-8 text of the letters a new atlas
 * prepares, with a stored custom text taking precedence over the built-in sets.
 */
#include "wren/text/Font.h"

namespace wren {

namespace {

std::string printableRange(char32_t first, char32_t last) {
    std::string out;
    for (char32_t c = first; c <= last; ++c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two-byte UTF-8, which holds for codes up to U+07FF: U+00E9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

const char* Font::neheGlyphs() {
    // Static, so that the returned pointer stays valid after the call.
    static const std::string text = printableRange(0x20, 0x7E);
    return text.c_str();
}

const char* Font::asciiGlyphs() {
    static const std::string text = printableRange(0x20, 0x7E) + printableRange(0xA1, 0xFE);
    return text.c_str();
}

void Font::setGlyphSet(GlyphSet glyphSet, const char* customGlyphs) {
    hasCustomGlyphs_ = false;
    customGlyphs_.clear();
    if ((glyphSet == GlyphSet::DYNAMIC || glyphSet == GlyphSet::CUSTOM) && customGlyphs) {
        customGlyphs_ = customGlyphs;
        hasCustomGlyphs_ = true;
    }
    glyphSet_ = glyphSet;
}

const char* Font::getGlyphSetText() const {
    if (hasCustomGlyphs_) return customGlyphs_.c_str();
    switch (glyphSet_) {
    case GlyphSet::NEHE: return neheGlyphs();
    case GlyphSet::ASCII: return asciiGlyphs();
    default: return nullptr;
    }
}

}  // namespace wren
