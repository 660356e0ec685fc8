#pragma once

#include <string>

#include "wren/base/Ref.h"
#include "wren/math/Geometry.h"
#include "wren/math/Vec2.h"

namespace wren {

class Texture2D;

// One rectangle of one texture, with what is needed to place a trimmed image:
// whether it is stored rotated, the offset of the trimmed centre from the untrimmed
// centre and the untrimmed size. Kept in pixels as given and in points.
class SpriteFrame : public Ref, public Clonable {
public:
    // All geometry in pixels.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    bool initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize);

    SpriteFrame* clone() const override;

    // The texture held, else the texture cache's image of the file name (not kept).
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);

    const Rect& getRect() const { return rect_; }
    const Rect& getRectInPixels() const { return rectInPixels_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    const Size& getOriginalSize() const { return originalSize_; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }
    const std::string& getTextureFilename() const { return textureFilename_; }

private:
    void setGeometry(const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Vec2 offset_;
    Size originalSize_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Rect rect_;
    Vec2 offsetInPixels_;
    Size originalSizeInPixels_;
    Texture2D* texture_ = nullptr;
    std::string textureFilename_;
};

}  // namespace wren
