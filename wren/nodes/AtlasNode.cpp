/*
 * Draws a run of quads from a texture atlas with one render command. Initialisation creates the
 * atlas first, then derives the blend function, the colour mode and the tile counts from its
 * texture. When colours are premultiplied, the node keeps the requested colour in userColor_ and
 * passes a copy dimmed by the opacity to Node, so colour and opacity changes both run through
 * setColor.
 */
#include "wren/nodes/AtlasNode.h"

#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"

namespace wren {

AtlasNode* AtlasNode::create(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    auto* node = new AtlasNode();
    if (!node->initWithTexture(texture, tileWidth, tileHeight, itemsToRender)) {
        // Deleted directly because the node has not been handed to autorelease yet.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

AtlasNode::~AtlasNode() { safeRelease(textureAtlas_); }

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    if (!texture) return false;
    itemWidth_ = tileWidth;
    itemHeight_ = tileHeight;
    userColor_ = Color3B::WHITE;
    isOpacityModifyRGB_ = true;
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;

    // Drops the atlas of an earlier initialisation before the pointer is overwritten.
    safeRelease(textureAtlas_);
    textureAtlas_ = new TextureAtlas();
    if (!textureAtlas_->initWithTexture(texture, itemsToRender)) {
        safeRelease(textureAtlas_);
        return false;
    }
    // Must follow the atlas setup, since it reads the texture through textureAtlas_. It replaces
    // the premultiplied default set above when the texture needs it.
    updateBlendFunc();
    isOpacityModifyRGB_ = texture->hasPremultipliedAlpha();
    calculateMaxItems();
    quadsToDraw_ = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = textureAtlas_->getTexture();
    // Only whole tiles count: a width of 100 with tiles of 32 gives 3 per row, as the cast drops
    // the remainder.
    Size s = texture->getContentSize();
    if (ignoreContentScaleFactor_) s = texture->getContentSizeInPixels();
    // Tiles of no size fit nowhere (and must not divide by zero).
    itemsPerColumn_ = itemHeight_ > 0 ? static_cast<int32_t>(s.height / static_cast<float>(itemHeight_)) : 0;
    itemsPerRow_ = itemWidth_ > 0 ? static_cast<int32_t>(s.width / static_cast<float>(itemWidth_)) : 0;
}

void AtlasNode::updateBlendFunc() {
    if (!textureAtlas_->getTexture()->hasPremultipliedAlpha()) blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

Texture2D* AtlasNode::getTexture() const { return textureAtlas_ ? textureAtlas_->getTexture() : nullptr; }

void AtlasNode::setTexture(Texture2D* texture) {
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
    isOpacityModifyRGB_ = texture && texture->hasPremultipliedAlpha();
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    Texture2D* texture = textureAtlas_->getTexture();
    // The command is a member because the renderer receives its address, so it has to outlive this
    // call. Without a texture the name 0 is used.
    quadCommand_.init(globalZOrder_, texture ? texture->getName() : 0, getGLProgramState(), blendFunc_,
                      textureAtlas_->getQuads(), quadsToDraw_, transform);
    renderer->addCommand(&quadCommand_);
}

const Color3B& AtlasNode::getColor() const {
    // Node holds the dimmed colour in this mode, so the requested one is returned instead.
    if (isOpacityModifyRGB_) return userColor_;
    return Node::getColor();
}

void AtlasNode::setColor(const Color3B& color) {
    Color3B applied = color;
    userColor_ = color;
    if (isOpacityModifyRGB_) {
        // The product is formed as int and cannot overflow a byte before the division: 200 at
        // opacity 128 is 25600 / 255, which truncates to 100.
        applied.r = static_cast<uint8_t>(applied.r * displayedOpacity_ / 255);
        applied.g = static_cast<uint8_t>(applied.g * displayedOpacity_ / 255);
        applied.b = static_cast<uint8_t>(applied.b * displayedOpacity_ / 255);
    }
    Node::setColor(applied);
}

void AtlasNode::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // Runs after the base call so that setColor sees the new opacity. It starts again from
    // userColor_, because dimming the already dimmed colour would darken it with every change.
    if (isOpacityModifyRGB_) setColor(userColor_);
}

void AtlasNode::setOpacityModifyRGB(bool value) {
    // Read before the flag changes, as getColor picks its source by that flag. The copy is then
    // applied again under the new mode.
    const Color3B oldColor = getColor();
    isOpacityModifyRGB_ = value;
    setColor(oldColor);
}

}  // namespace wren
