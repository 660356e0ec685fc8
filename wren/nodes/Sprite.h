#pragma once

#include <string>

#include "wren/math/BlendFunc.h"
#include "wren/math/Geometry.h"
#include "wren/math/Mat4.h"
#include "wren/nodes/Node.h"
#include "wren/nodes/SpriteProtocols.h"
#include "wren/renderer/QuadCommand.h"
#include "wren/renderer/VertexTypes.h"

namespace wren {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// Shows one rectangle of one texture (a whole image, a sheet frame, or a white
// square without texture), possibly stored rotated and trimmed, flipped, tinted
// and faded. Self-rendered it queues one quad command; under a SpriteBatchNode its
// quad lives in the batch node's atlas, in batch-node space.
class Sprite : public Node, public TextureProtocol {
public:
    static constexpr ssize_t INDEX_NOT_INITIALIZED = -1;
    // The texture cache's key of the white 2 x 2 texture that a sprite given no
    // texture shows: a square in its colour.
    static constexpr const char* kWhiteTextureKey = "/wr_2x2_white_image";

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Sprite() override;

    // Batch membership.
    virtual SpriteBatchNode* getBatchNode() const { return batchNode_; }
    virtual void setBatchNode(SpriteBatchNode* batchNode);

    // Texture and rectangle.
    virtual void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return texture_; }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { rect_ = rect; }

    // Sprite frames.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new frame describing what the sprite shows now.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    virtual bool isDirty() const { return spriteDirty_; }
    virtual void setDirty(bool dirty) { spriteDirty_ = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return blendFunc_; }

    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    // Node operations.
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float sx) override;
    void setSkewY(float sy) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void ignoreAnchorPointForPosition(bool value) override;

    using Node::addChild;
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    void addChild(Node* child, int32_t zOrder, const std::string& name) override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int32_t zOrder) override;
    void sortAllChildren() override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    bool init() override;

    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return flippedY_; }

    // Plain accessors, used by the batch node.
    ssize_t getAtlasIndex() const { return atlasIndex_; }
    void setAtlasIndex(ssize_t atlasIndex) { atlasIndex_ = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { textureAtlas_ = textureAtlas; }
    const V3F_C4B_T2F_Quad& getQuad() const { return quad_; }
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    const Vec2& getOffsetPosition() const { return offsetPosition_; }
    bool isInsideBounds() const { return insideBounds_; }
    // Asks the memory for the lines updateTransform reads and writes in a batch node,
    // as prefetchForVisit does for a visit.
    static void prefetchForBatchUpdate(const Sprite* sprite) {
        __builtin_prefetch(sprite, 1);
        __builtin_prefetch(&sprite->globalZOrder_, 0);
        __builtin_prefetch(&sprite->transform_, 1);
        __builtin_prefetch(&sprite->parent_, 1);
        __builtin_prefetch(&sprite->quad_, 1);
        __builtin_prefetch(&sprite->rect_, 1);
        __builtin_prefetch(&sprite->transformToBatch_, 1);
    }
    bool shouldBeHidden() const { return shouldBeHidden_; }

protected:
    Sprite();

    void updateColor() override;
    // Vertex positions in the sprite's own space, from the offset and the rectangle.
    void setVertexPositionsInOwnSpace();
    // The quad's corners: the offset rectangle through `transform` (2D part), at the
    // sprite's Z.
    void setQuadCorners(const Mat4& transform);
    // After a transform or visibility change: mark this sprite and its sprite
    // children dirty, once per transform update.
    void markTransformDirty();

    // What a sprite's frame touches, right after the node's matrices: flags and material;
    // then the command, its fields on the first line past the node's (where a parent's
    // visit asks for it ahead, see prefetchForVisit) and its own matrix on the next, for
    // a caller's matrix only: drawn by its visit, it reads the node's model-view. Then the
    // quad with the rectangle it is cut from on two lines, so that the render reads
    // command, matrix and quad from four; the matrix into batch-node space on a line of
    // its own (a batch node's child reads it with its quad and rectangle). The dirty flags
    // are the node's (spriteDirty_, spriteRecursiveDirty_).
    bool shouldBeHidden_ = false;
    bool insideBounds_ = true;
    bool opacityModifyRGB_ = false;
    bool flippedX_ = false;
    bool flippedY_ = false;
    bool rectRotated_ = false;
    BlendFunc blendFunc_;
    Texture2D* texture_ = nullptr;
    SpriteBatchNode* batchNode_ = nullptr;
    TextureAtlas* textureAtlas_ = nullptr;
    alignas(64) QuadCommand quadCommand_;
    alignas(64) V3F_C4B_T2F_Quad quad_;
    Rect rect_;
    Vec2 offsetPosition_;
    ssize_t atlasIndex_ = INDEX_NOT_INITIALIZED;
    Mat4 transformToBatch_;
    Vec2 unflippedOffset_;
};

}  // namespace wren
