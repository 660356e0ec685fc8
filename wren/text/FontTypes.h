#pragma once

#include <string>

namespace wren {

// Which characters a TrueType atlas renders when it is made; DYNAMIC renders each
// letter on first use only.
enum class GlyphSet : int { DYNAMIC = 0, NEHE = 1, ASCII = 2, CUSTOM = 3 };

// The TrueType settings of a label: copied by value, compared field by field.
struct TrueTypeConfig {
    std::string fontFilePath;
    int fontSize = 12;
    GlyphSet glyphs = GlyphSet::DYNAMIC;
    // NUL-terminated UTF-8, not owned: the characters of a CUSTOM set.
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;

    TrueTypeConfig() = default;
    TrueTypeConfig(std::string filePath, int size, GlyphSet glyphSet = GlyphSet::DYNAMIC,
                   const char* custom = nullptr, bool distanceField = false, int outline = 0)
        : fontFilePath(std::move(filePath)), fontSize(size), glyphs(glyphSet), customGlyphs(custom),
          distanceFieldEnabled(distanceField), outlineSize(outline) {}
};

}  // namespace wren
