#pragma once

#include <cstdint>

#include "wren/math/BlendFunc.h"
#include "wren/math/Color.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/SpriteProtocols.h"
#include "wren/renderer/QuadCommand.h"

namespace wren {

class Texture2D;
class TextureAtlas;

// Draws equally sized tiles cut from one texture: the first `quadsToDraw` quads of
// its atlas, with one quad command. Subclasses fill the quads in
// `updateAtlasValues`. With a premultiplied-alpha texture the applied colour is the
// user's colour darkened by the opacity.
class AtlasNode : public Node, public TextureProtocol {
public:
    // Null when the texture is null or its atlas cannot be made.
    static AtlasNode* create(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    ~AtlasNode() override;

    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    // Fills the atlas quads from the node's content; nothing here.
    virtual void updateAtlasValues() {}

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return isOpacityModifyRGB_; }

    void setIgnoreContentScaleFactor(bool ignore) { ignoreContentScaleFactor_ = ignore; }
    TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
    ssize_t getQuadsToDraw() const { return quadsToDraw_; }
    void setQuadsToDraw(ssize_t quadsToDraw) { quadsToDraw_ = quadsToDraw; }
    int32_t getItemsPerRow() const { return itemsPerRow_; }
    int32_t getItemsPerColumn() const { return itemsPerColumn_; }

protected:
    AtlasNode() = default;

    void calculateMaxItems();
    void updateBlendFunc();

    int32_t itemsPerRow_ = 0;
    int32_t itemsPerColumn_ = 0;
    int32_t itemWidth_ = 0;
    int32_t itemHeight_ = 0;
    Color3B userColor_{0, 0, 0};
    TextureAtlas* textureAtlas_ = nullptr;
    bool isOpacityModifyRGB_ = false;
    BlendFunc blendFunc_;
    int64_t quadsToDraw_ = 0;
    bool ignoreContentScaleFactor_ = false;
    QuadCommand quadCommand_;
};

}  // namespace wren
