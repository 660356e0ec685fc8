/*
 * Holds the geometry of one image within a texture, in pixels and in points, and shares ownership
 * of that texture by reference counting. Both init methods pass pixel values to setGeometry, which
 * derives the points, and clone sends the stored pixels down the same path. A frame can carry a
 * texture, a file name or both.
 */
#include "wren/nodes/SpriteFrame.h"

#include "wren/base/Director.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureCache.h"

namespace wren {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* frame = new SpriteFrame();
    frame->initWithTexture(texture, rect, rotated, offset, originalSize);
    // The pool's later release balances the new above, so a caller that keeps the frame must
    // retain it, as SpriteFrameCache does.
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() { safeRelease(texture_); }

void SpriteFrame::setGeometry(const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    // The scale is read once per call, so a later change of it does not reach the stored points.
    // At a scale of 2, a width of 64 pixels becomes 32 points.
    const float scale = Director::getInstance()->getContentScaleFactor();
    rectInPixels_ = rect;
    rect_ = Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
    offsetInPixels_ = offset;
    offset_ = Vec2(offset.x / scale, offset.y / scale);
    originalSizeInPixels_ = originalSize;
    originalSize_ = Size(originalSize.width / scale, originalSize.height / scale);
    rotated_ = rotated;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    assignRetained(texture_, texture);
    setGeometry(rect, rotated, offset, originalSize);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
    // getTexture prefers a held texture to the file name, so the old one is let go first.
    safeRelease(texture_);
    textureFilename_ = filename;
    setGeometry(rect, rotated, offset, originalSize);
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new SpriteFrame();
    // Passes pixels because setGeometry divides by the scale; points would be scaled twice. It
    // must precede setTexture, since it releases the held texture.
    copy->initWithTextureFilename(textureFilename_, rectInPixels_, rotated_, offsetInPixels_, originalSizeInPixels_);
    copy->setTexture(texture_);
    copy->autorelease();
    return copy;
}

void SpriteFrame::setTexture(Texture2D* texture) { assignRetained(texture_, texture); }

Texture2D* SpriteFrame::getTexture() const {
    if (texture_) return texture_;
    if (!textureFilename_.empty()) return Director::getInstance()->getTextureCache()->addImage(textureFilename_);
    return nullptr;
}

}  // namespace wren
