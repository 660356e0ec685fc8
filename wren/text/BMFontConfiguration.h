#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "wren/base/Ref.h"
#include "wren/math/Geometry.h"

namespace wren {

// One "char" entry of a bitmap-font description: where the glyph lies in the page
// image (pixels) and how it is placed.
struct BMFontCharDefinition {
    unsigned int charId = 0;
    Rect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A parsed bitmap-font description, text or binary ("BMF") form: its characters,
// kerning pairs, line height and page image.
class BMFontConfiguration : public Ref {
public:
    // Autoreleased; null for a missing or empty file, or one that defines no character.
    static BMFontConfiguration* create(const std::string& file);
    // Parses the bytes of a description; `file` is where it came from (the page image
    // is looked up beside it). False when it defines no character.
    bool initWithData(const unsigned char* data, size_t size, const std::string& file);

    // Kerning pairs are keyed (first << 16) | (second & 0xFFFF).
    static uint32_t kerningKey(uint32_t first, uint32_t second) { return (first << 16) | (second & 0xFFFF); }

    // The characters in the order they were read (a later one with the same id replaces
    // the earlier in the lookup, not here).
    const std::vector<BMFontCharDefinition>& getDefinitionsInOrder() const { return definitionsInOrder_; }
    // Null for an id the description does not define.
    const BMFontCharDefinition* findCharacter(unsigned int charId) const;
    const std::unordered_map<uint32_t, int>& getKernings() const { return kernings_; }
    const std::set<unsigned int>& getCharacterSet() const { return characterSet_; }
    int getCommonHeight() const { return commonHeight_; }
    const BMFontPadding& getPadding() const { return padding_; }
    // The page image's full path; empty when the description names none usable.
    const std::string& getAtlasName() const { return atlasName_; }

private:
    void parseText(const std::string& text, const std::string& file);
    void parseBinary(const unsigned char* data, size_t size, const std::string& file);
    void addCharacter(const BMFontCharDefinition& definition);
    void setPageName(const std::string& name, const std::string& file);

    std::vector<BMFontCharDefinition> definitionsInOrder_;
    std::unordered_map<unsigned int, size_t> characterIndex_;
    int commonHeight_ = 0;
    BMFontPadding padding_;
    std::string atlasName_;
    std::unordered_map<uint32_t, int> kernings_;
    std::set<unsigned int> characterSet_;
};

// The configuration of a description file from the process-wide cache, parsed on the
// first request; null when it cannot be read.
BMFontConfiguration* loadBMFontConfiguration(const std::string& file);
// Releases every cached configuration (the director's purge).
void purgeBMFontCache();

}  // namespace wren
