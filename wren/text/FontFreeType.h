#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wren/text/Font.h"

struct FT_FaceRec_;
struct FT_StrokerRec_;

namespace wren {

// The font of a TrueType (or other FreeType-readable) file at one size, in one of
// three glyph styles: plain anti-aliased coverage, outlined (two bytes a pixel:
// outline coverage, glyph coverage), or a signed distance field for scalable and
// glowing text. Only the atlas cache makes these.
class FontFreeType : public Font {
public:
    // Distance-field glyphs carry this many pixels of distance on every side.
    static constexpr int kDistanceMapSpread = 3;
    // Distance-field glyphs are always rendered at this size; labels scale them.
    static constexpr int kDistanceFieldFontSize = 50;

    // One glyph as the atlas draws it.
    struct GlyphBitmap {
        // width x height pixels of one byte (two for outlined fonts); valid until the
        // font's next glyph.
        const uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        // The glyph box from the pen position on the baseline: x to the right, y
        // downwards (so the top of most letters is negative).
        int rectX = 0;
        int rectY = 0;
        int rectWidth = 0;
        int rectHeight = 0;
        int advance = 0;
        // Holds the pixels when the font composed them itself.
        std::vector<uint8_t> owned;
    };

    // Null when the file is missing or empty, FreeType cannot read it, it has no
    // Unicode character map, or the size is refused. The caller owns the reference.
    static FontFreeType* create(const std::string& fontFile, int fontSize, GlyphSet glyphSet,
                                const char* customGlyphs, bool distanceFieldEnabled, int outlineSize);
    // Closes the shared FreeType library; a later font opens it again.
    static void shutdownFreeType();
    // For tests: whether the library is open, and how many font files are held in memory.
    static bool isFreeTypeOpen();
    static size_t cachedFontFileCount();

    ~FontFreeType() override;

    FontAtlas* createFontAtlas() override;
    std::vector<int> getHorizontalKernings(const std::u16string& text) const override;
    // Pixels.
    int getFontMaxHeight() const override;
    int getFontAscender() const;

    // False (with an empty box and no advance) for a letter the font lacks or cannot render.
    bool getGlyphBitmap(char16_t letter, GlyphBitmap& out);
    // Draws `glyph` into a page of FontAtlas::kPageSize pixels a row with its top left
    // at (x, y); distance-field glyphs take their spread on every side as well.
    void renderCharAt(uint8_t* page, int x, int y, const GlyphBitmap& glyph) const;

    bool isDistanceFieldEnabled() const { return distanceFieldEnabled_; }
    // Pixels; 0 without an outline.
    float getOutlineSize() const { return outlineSize_; }
    const std::string& getFontName() const { return fontName_; }

private:
    FontFreeType(bool distanceFieldEnabled, int outlineSize);

    bool createFontObject(const std::string& fontFile, int fontSize);
    // The glyph's outline ring rendered to coverage; false when the glyph has no outline.
    bool renderOutline(char16_t letter, std::vector<uint8_t>& pixels, int& width, int& height, int& left,
                       int& top) const;

    FT_FaceRec_* face_ = nullptr;
    FT_StrokerRec_* stroker_ = nullptr;
    std::string fontName_;
    bool holdsFontData_ = false;
    bool distanceFieldEnabled_ = false;
    float outlineSize_ = 0.0f;
};

}  // namespace wren
