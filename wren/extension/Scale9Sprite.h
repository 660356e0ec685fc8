#pragma once

#include <string>

#include "wren/math/Geometry.h"
#include "wren/nodes/Node.h"

namespace wren {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

namespace extension {

// One image region cut into nine slices so that it stretches to any size while its
// corners keep their pixel size: the top and bottom edges stretch across, the left
// and right edges up and down, the centre both ways.
//
// Cap insets are given in the source region with its origin at the top-left corner,
// y downwards: x is the width of the left column, y the height of the top row, width
// and height the size of the centre. The zero rectangle means thirds both ways.
//
// The slices are sprites of this node; an empty batch node over the texture is a
// child too, only to keep the texture alive.
class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();

    ~Scale9Sprite() override;

    bool init() override;

    // A file that does not load leaves the node empty (no slices, no size) and
    // reports false.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False, and the node left as it was, for a name the frame cache does not know.
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, const Rect& capInsets);
    // Rebuilds the nine slices; false (and no slices) when there is no batch node.
    // A zero rect stands for the whole texture.
    virtual bool updateWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, bool rotated,
                                     const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);

    virtual Size getSourceSize() const { return sourceSize_; }
    virtual Size getPreferredSize() const { return preferredSize_; }
    virtual void setPreferredSize(const Size& size);
    virtual Rect getCapInsets() const { return capInsets_; }
    // Keeps the current content size.
    virtual void setCapInsets(const Rect& capInsets);
    virtual float getInsetLeft() const { return insetLeft_; }
    virtual void setInsetLeft(float insetLeft);
    virtual float getInsetTop() const { return insetTop_; }
    virtual void setInsetTop(float insetTop);
    virtual float getInsetRight() const { return insetRight_; }
    virtual void setInsetRight(float insetRight);
    virtual float getInsetBottom() const { return insetBottom_; }
    virtual void setInsetBottom(float insetBottom);

    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    // Colour and opacity are taken only once there is an image: before that there
    // are no slices to pass them to.
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    // Without its slices it passes nothing on.
    bool childrenFollowDisplayedColor() const override { return false; }
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

    // The slices, for those that inspect the placement; null before the first image.
    Sprite* getCentreSlice() const { return centre_; }
    Sprite* getTopLeftSlice() const { return topLeft_; }
    Sprite* getTopRightSlice() const { return topRight_; }
    Sprite* getBottomLeftSlice() const { return bottomLeft_; }
    Sprite* getBottomRightSlice() const { return bottomRight_; }
    Sprite* getRightSlice() const { return right_; }
    Sprite* getTopSlice() const { return top_; }
    SpriteBatchNode* getBatchNode() const { return batchNode_; }

protected:
    Scale9Sprite() = default;

    void updateCapInset();
    void updatePositions();
    void releaseSlices();

    bool spritesGenerated_ = false;
    Rect spriteRect_;
    bool spriteFrameRotated_ = false;
    Rect capInsetsInternal_;
    bool positionsAreDirty_ = false;
    SpriteBatchNode* batchNode_ = nullptr;
    Sprite* topLeft_ = nullptr;
    Sprite* top_ = nullptr;
    Sprite* topRight_ = nullptr;
    Sprite* left_ = nullptr;
    Sprite* centre_ = nullptr;
    Sprite* right_ = nullptr;
    Sprite* bottomLeft_ = nullptr;
    Sprite* bottom_ = nullptr;
    Sprite* bottomRight_ = nullptr;
    bool opacityModifyRGB_ = false;
    Size sourceSize_;
    Size preferredSize_;
    Rect capInsets_;
    float insetLeft_ = 0.0f;
    float insetTop_ = 0.0f;
    float insetRight_ = 0.0f;
    float insetBottom_ = 0.0f;
};

}  // namespace extension
}  // namespace wren
