/*
 * Makes a font out of an image cut into equal cells. Each way of creating one ends in the overload
 * that takes a texture; the property-list form first reads the image name and the cell sizes
 * through describe. createFontAtlas then fills the whole atlas at once, with one definition per
 * cell and the image itself as page 0. Cell sizes are kept in points, while the advance is
 * converted to pixels, as LetterDefinition expects.
 */
#include "wren/text/FontCharMap.h"

#include <algorithm>
#include <climits>

#include "wren/base/Director.h"
#include "wren/base/Value.h"
#include "wren/platform/FileUtils.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureCache.h"
#include "wren/text/FontAtlas.h"

namespace wren {

namespace {

int valueInt(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    // A missing key counts as 0, so a list without a cell size gives a font without letters.
    return it == dict.end() ? 0 : it->second.asInt();
}

// Sizes from a list can be any whole number: scaled in double and kept within int.
int scaled(int value, double factor) {
    return static_cast<int>(std::clamp(value * factor, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

FontCharMap::Description FontCharMap::describe(const ValueMap& dict, const std::string& plistFile) {
    Description description;
    auto name = dict.find("textureFilename");
    if (name != dict.end()) {
        // The image name is resolved relative to the list. When the list names no image, the path
        // stays empty and create gives up.
        description.image = FileUtils::getInstance()->resolveReferencedFile(name->second.asString(), plistFile);
    }
    const float csf = Director::getInstance()->getContentScaleFactor();
    // The list gives pixels, and fractions are cut off: 33 pixels at a scale factor of 2 become 16
    // points.
    description.itemWidth = scaled(valueInt(dict, "itemWidth"), 1.0 / csf);
    description.itemHeight = scaled(valueInt(dict, "itemHeight"), 1.0 / csf);
    description.startChar = valueInt(dict, "firstChar");
    return description;
}

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    const Description description = describe(FileUtils::getInstance()->getValueMapFromFile(plistFile), plistFile);
    Texture2D* texture =
        description.image.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(description.image);
    if (!texture) {
        log("FontCharMap: the image of %s cannot be loaded", plistFile.c_str());
        return nullptr;
    }
    return create(texture, description.itemWidth, description.itemHeight, description.startChar);
}

FontCharMap* FontCharMap::create(const std::string& imageFile, int itemWidth, int itemHeight, int startChar) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(imageFile);
    if (!texture) return nullptr;
    return create(texture, itemWidth, itemHeight, startChar);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startChar) {
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startChar);
    font->autorelease();
    return font;
}

std::vector<int> FontCharMap::getHorizontalKernings(const std::u16string& text) const {
    // Zeros rather than an empty list, which keeps one entry per unit.
    return std::vector<int>(text.size(), 0);
}

FontAtlas* FontCharMap::createFontAtlas() {
    // The atlas retains this autoreleased font, which therefore lives as long as the atlas does.
    auto* atlas = new FontAtlas(*this);
    const Size size = texture_->getContentSize();
    // Cells of no size divide nothing: such a map has no letters.
    const int rows = itemHeight_ > 0 ? static_cast<int>(size.height / static_cast<float>(itemHeight_)) : 0;
    // Partial cells at the right and bottom edges are dropped: an image 100 points wide with cells
    // of 16 has 6 columns.
    const int columns = itemWidth_ > 0 ? static_cast<int>(size.width / static_cast<float>(itemWidth_)) : 0;
    atlas->setLineHeight(static_cast<float>(itemHeight_));

    LetterDefinition definition;
    definition.offsetX = definition.offsetY = 0.0f;
    definition.textureId = 0;
    definition.valid = true;
    definition.width = static_cast<float>(itemWidth_);
    definition.height = static_cast<float>(itemHeight_);
    // Back from points to pixels: a cell of 16 points at a scale factor of 2 advances the pen by
    // 32.
    definition.xAdvance = scaled(itemWidth_, Director::getInstance()->getContentScaleFactor());

    // Codes wrap at 16 bits, as the letters do.
    auto code = static_cast<unsigned>(mapStartChar_);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            definition.letter = static_cast<char16_t>(code + static_cast<unsigned>(column));
            definition.u = static_cast<float>(itemWidth_ * column);
            definition.v = static_cast<float>(itemHeight_ * row);
            atlas->addLetterDefinition(definition);
        }
        // With 16 columns and a first character of 32, the second row starts at 48, the digit 0.
        code += static_cast<unsigned>(columns);
    }
    // The atlas takes a reference on the texture, which the font itself does not hold.
    atlas->addPageTexture(texture_, 0);
    return atlas;
}

}  // namespace wren
