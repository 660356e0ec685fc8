/*
 * Draws text as a row of equal cells cut from one texture, with one quad per byte. initWithString
 * sets up the atlas and the first mapped character, then hands the text to setString, which makes
 * room for the quads, has updateAtlasValues fill them, and sets the content size and the number of
 * quads to draw. Colour changes go through updateColor, which rewrites vertex colours and leaves
 * positions and cells alone.
 */
#include "wren/text/LabelAtlas.h"

#include <algorithm>

#include "wren/base/Director.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"

namespace wren {

LabelAtlas* LabelAtlas::create() {
    auto* label = new LabelAtlas();
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startChar) {
    // One quad of capacity is reserved per byte, so a multi-byte UTF-8 character takes several
    // cells.
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size()))) return false;
    // Must be set before setString, which works out the cell of each byte from it.
    mapStartChar_ = startChar;
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    if (!textureAtlas_) return;
    const auto length = static_cast<ssize_t>(text.size());
    // Capacity has to cover the text before updateAtlasValues writes a quad for each byte. It
    // grows here but does not shrink for a shorter text.
    if (textureAtlas_->getCapacity() < length) textureAtlas_->resizeCapacity(length);
    text_ = text;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * itemWidth_), static_cast<float>(itemHeight_)));
    quadsToDraw_ = length;
}

void LabelAtlas::updateAtlasValues() {
    // Zero items per row would make the modulo and division below divide by zero.
    if (itemsPerRow_ == 0 || !textureAtlas_) return;
    const auto count = static_cast<ssize_t>(text_.size());
    Texture2D* texture = textureAtlas_->getTexture();
    const auto textureWidth = static_cast<float>(texture->getPixelsWide());
    const auto textureHeight = static_cast<float>(texture->getPixelsHigh());
    // Cell sizes are in points and the texture's in pixels. With a 16-point cell, a scale of 2 and
    // a 256-pixel-wide texture, a cell spans 32/256 = 0.125 of the width.
    const float scale = ignoreContentScaleFactor_ ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float cellWidth = static_cast<float>(itemWidth_) * scale;
    const float cellHeight = static_cast<float>(itemHeight_) * scale;
    const Color4B color(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);

    V3F_C4B_T2F_Quad* quads = textureAtlas_->getQuads();
    for (ssize_t i = 0; i < count; ++i) {
        // Every byte picks some cell: below the first character the index wraps.
        const auto index = static_cast<uint8_t>(static_cast<uint8_t>(text_[static_cast<size_t>(i)]) - mapStartChar_);
        // With 16 cells per row, index 35 lands in column 3 of row 2.
        const int column = index % itemsPerRow_;
        const int row = index / itemsPerRow_;
        const float left = static_cast<float>(column) * cellWidth / textureWidth;
        const float top = static_cast<float>(row) * cellHeight / textureHeight;
        const float right = left + cellWidth / textureWidth;
        const float bottom = top + cellHeight / textureHeight;
        const auto x0 = static_cast<float>(i * itemWidth_);
        const auto x1 = static_cast<float>((i + 1) * itemWidth_);
        const auto y1 = static_cast<float>(itemHeight_);

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = {left, top};
        quad.bl.texCoords = {left, bottom};
        quad.tr.texCoords = {right, top};
        quad.br.texCoords = {right, bottom};
        quad.tl.vertices = Vec3(x0, y1, 0);
        quad.bl.vertices = Vec3(x0, 0, 0);
        quad.tr.vertices = Vec3(x1, y1, 0);
        quad.br.vertices = Vec3(x1, 0, 0);
        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
    }
    // The total is only ever raised; after a shorter text, quadsToDraw_ carries the smaller count.
    if (count > 0 && textureAtlas_->getTotalQuads() < count) {
        textureAtlas_->increaseTotalQuadsWith(count - textureAtlas_->getTotalQuads());
    }
}

void LabelAtlas::updateColor() {
    if (!textureAtlas_) return;
    const Color4B color(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    const auto count = std::min(static_cast<ssize_t>(text_.size()), textureAtlas_->getCapacity());
    V3F_C4B_T2F_Quad* quads = textureAtlas_->getQuads();
    for (ssize_t i = 0; i < count; ++i) {
        quads[i].tl.colors = quads[i].bl.colors = quads[i].tr.colors = quads[i].br.colors = color;
    }
}

std::string LabelAtlas::getDescription() const {
    return formatString("<LabelAtlas | Tag = %d, Label = '%s'>", tag_, text_.c_str());
}

}  // namespace wren
