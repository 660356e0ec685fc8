#pragma once

#include "wren/math/BlendFunc.h"

namespace wren {

class Texture2D;

// A node drawn with one blend function.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

// A node drawn with one texture and one blend function (sprites, sprite batches,
// atlas nodes, particle systems).
class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

}  // namespace wren
