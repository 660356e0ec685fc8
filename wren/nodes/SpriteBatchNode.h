#pragma once

#include <string>
#include <vector>

#include "wren/math/BlendFunc.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/SpriteProtocols.h"
#include "wren/renderer/BatchCommand.h"

namespace wren {

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws every sprite of its subtree, all of one texture, with one batch command.
// It keeps one quad per descendant sprite in its atlas, in the order a normal
// visit would draw them.
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    // Null when the texture is null.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    // Null when the image file does not load.
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    // False (and nothing set up) for a null texture. A capacity of 0 means 29.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);
    bool initWithFile(const std::string& fileImage, ssize_t capacity);
    bool init() override;

    TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    const std::vector<Sprite*>& getDescendants() const { return descendants_; }

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }

    std::string getDescription() const override;
    using Node::addChild;
    // Only sprites of the atlas texture are taken; anything else is refused.
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    void addChild(Node* child, int32_t zOrder, const std::string& name) override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int32_t zOrder) override;
    void sortAllChildren() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Whether `sprite` may join this batch: a sprite showing the atlas texture.
    bool acceptsSprite(const Sprite* sprite) const;
    // Adopts a sprite and its sprite children, appending their quads.
    void appendChild(Sprite* sprite);
    // Gives a sprite and its children back their own drawing.
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { reorderChildDirty_ = reorder; }
    void increaseAtlasCapacity();

    // For nodes that manage their sprites' quads themselves (labels): a quad at a
    // given index without joining the child list, and a child without a quad.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int32_t z, int32_t aTag);
    // Takes such a child out again and leaves the quads alone: its owner rewrites them.
    void removeSpriteWithoutQuad(Sprite* child, bool cleanup);

protected:
    SpriteBatchNode() = default;

    void updateAtlasIndex(Sprite* sprite, ssize_t* curIndex);
    void swap(ssize_t oldIndex, ssize_t newIndex);
    void updateBlendFunc();

    TextureAtlas* textureAtlas_ = nullptr;
    BlendFunc blendFunc_;
    BatchCommand batchCommand_;
    std::vector<Sprite*> descendants_;
};

}  // namespace wren
