#pragma once

#include <string>

#include "wren/base/Value.h"
#include "wren/text/Font.h"

namespace wren {

class Texture2D;

// A char map as a font: one image divided into equal cells, one character a cell in
// code order from a first character, left to right and top to bottom.
class FontCharMap : public Font {
public:
    // From a property list ("textureFilename", "itemWidth", "itemHeight", "firstChar");
    // autoreleased, null when its image cannot be loaded.
    static FontCharMap* create(const std::string& plistFile);
    // Cell sizes in points; null when the image cannot be loaded.
    static FontCharMap* create(const std::string& imageFile, int itemWidth, int itemHeight, int startChar);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startChar);

    // What a char-map property list says: its image, beside the list (empty when it
    // names none, or one outside the data folders), and its cells in points.
    struct Description {
        std::string image;
        int itemWidth = 0;
        int itemHeight = 0;
        int startChar = 0;
    };
    static Description describe(const ValueMap& dict, const std::string& plistFile);

    FontAtlas* createFontAtlas() override;
    // No kerning: zeros.
    std::vector<int> getHorizontalKernings(const std::u16string& text) const override;

    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    int getStartChar() const { return mapStartChar_; }

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar)
        : texture_(texture), mapStartChar_(startChar), itemWidth_(itemWidth), itemHeight_(itemHeight) {}

    // Kept by the texture cache (or by its creator), not here.
    Texture2D* texture_;
    int mapStartChar_;
    int itemWidth_;
    int itemHeight_;
};

}  // namespace wren
