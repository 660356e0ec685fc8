#pragma once

#include <string>
#include <vector>

#include "wren/base/Ref.h"
#include "wren/text/FontTypes.h"

namespace wren {

class FontAtlas;

// A source of letters for labels: TrueType files, bitmap-font descriptions and char
// maps. Each kind builds the atlas its labels draw from.
class Font : public Ref {
public:
    // A new atlas (the caller owns the reference), or null when the font cannot make one.
    virtual FontAtlas* createFontAtlas() = 0;
    // The kerning, in pixels, to apply before each UTF-16 unit of `text`: one entry per
    // unit, or none (an empty text, a font without kerning data).
    virtual std::vector<int> getHorizontalKernings(const std::u16string& text) const = 0;
    // UTF-8 text of the characters a new atlas prepares; null for none.
    virtual const char* getGlyphSetText() const;
    // Line height in pixels.
    virtual int getFontMaxHeight() const { return 0; }

    // NEHE and ASCII drop any custom text; DYNAMIC and CUSTOM keep a copy of a given one.
    void setGlyphSet(GlyphSet glyphSet, const char* customGlyphs);
    GlyphSet getGlyphSet() const { return glyphSet_; }

    // The printable ASCII letters (95), and those with the printable Latin-1 letters
    // U+00A1..U+00FE (189).
    static const char* neheGlyphs();
    static const char* asciiGlyphs();

protected:
    Font() = default;

    GlyphSet glyphSet_ = GlyphSet::ASCII;
    bool hasCustomGlyphs_ = false;
    std::string customGlyphs_;
};

}  // namespace wren
