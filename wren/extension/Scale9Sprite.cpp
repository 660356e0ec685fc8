/*
 * Cuts one texture region into nine sprites and lays them out so that the corners keep their size
 * while edges and centre stretch. The methods that change the image or the insets lead to
 * updateWithBatchNode, which throws away the old slices, computes the source rectangles from the
 * cap insets and creates new sprites. Size changes only mark the layout as dirty; visit runs
 * updatePositions before drawing. Source rectangles count y downwards from the top left, node
 * positions count y upwards from the bottom left. The node holds its own references to the slices
 * and the batch node besides those of the child list.
 */
#include "wren/extension/Scale9Sprite.h"

#include "wren/math/AffineTransform.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteBatchNode.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/renderer/Texture2D.h"

namespace wren::extension {

namespace {

// Enough quads for the nine slices.
constexpr ssize_t kSliceCapacity = 9;

// Single-precision quarter turn, as the rotated sheets store it.
constexpr float kQuarterTurn = 1.5707964f;

// A collapsed centre has no size to scale: the middle row or column then draws nothing
// instead of dividing by zero.
float stretch(float available, float centre) { return centre != 0.0f ? available / centre : 0.0f; }

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    auto* sprite = new Scale9Sprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Scale9Sprite::~Scale9Sprite() {
    releaseSlices();
    safeRelease(batchNode_);
}

std::string Scale9Sprite::getDescription() const { return "Scale9Sprite"; }

bool Scale9Sprite::init() { return initWithBatchNode(nullptr, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    // A null batch leaves earlier slices in place and still counts as success, which is how init
    // makes a valid node without a picture. initWithFile therefore clears the node itself when
    // loading fails.
    if (batchnode) updateWithBatchNode(batchnode, rect, rotated, capInsets);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    positionsAreDirty_ = true;
    return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, const Rect& capInsets) {
    return initWithBatchNode(batchnode, rect, false, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    SpriteBatchNode* batch = SpriteBatchNode::create(file, kSliceCapacity);
    if (!batch) {
        // Without a texture there is neither a picture nor a size: show nothing
        // rather than the slices of the previous image at a size that is not there.
        updateWithBatchNode(nullptr, Rect::ZERO, false, Rect::ZERO);
        spriteRect_ = Rect::ZERO;
        sourceSize_ = preferredSize_ = Size::ZERO;
        setContentSize(Size::ZERO);
        return false;
    }
    return initWithBatchNode(batch, rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(file, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!spriteFrame) return false;
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kSliceCapacity);
    return initWithBatchNode(batch, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    return initWithSpriteFrame(spriteFrame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) return false;
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    return initWithSpriteFrameName(spriteFrameName, Rect::ZERO);
}

void Scale9Sprite::releaseSlices() {
    for (Sprite** slice : {&topLeft_, &top_, &topRight_, &left_, &centre_, &right_, &bottomLeft_, &bottom_,
                           &bottomRight_}) {
        safeRelease(*slice);
    }
}

bool Scale9Sprite::updateWithBatchNode(SpriteBatchNode* batchnode, const Rect& rect, bool rotated,
                                       const Rect& capInsets) {
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    // Takes off every child, also ones added by other code. When setCapInsets passes batchNode_
    // itself, the node's own reference keeps it alive through this removal.
    removeAllChildrenWithCleanup(true);
    releaseSlices();

    if (batchnode != batchNode_) {
        safeRetain(batchnode);
        safeRelease(batchNode_);
        batchNode_ = batchnode;
    }
    // The null case ends here with the slices gone, but spriteRect_ and the sizes still describe
    // the previous image; a caller that wants them reset does it, as initWithFile does.
    if (!batchNode_) return false;

    batchNode_->removeAllChildrenWithCleanup(true);

    // capInsets_ keeps what the caller passed, even the zero rectangle, while capInsetsInternal_
    // holds the values used for cutting. setCapInsets compares against the former to see whether a
    // rebuild is needed.
    capInsets_ = capInsets;
    spriteFrameRotated_ = rotated;

    // A copy, because rect may refer to spriteRect_, which is assigned below.
    Rect region = rect;
    if (region.equals(Rect::ZERO)) {
        Texture2D* texture = batchNode_->getTexture();
        const Size textureSize = texture ? texture->getContentSize() : Size::ZERO;
        region = Rect(0, 0, textureSize.width, textureSize.height);
    }

    spriteRect_ = region;
    sourceSize_ = region.size;
    preferredSize_ = region.size;

    const float w = region.size.width;
    const float h = region.size.height;
    capInsetsInternal_ = capInsets;
    if (capInsets.equals(Rect::ZERO)) capInsetsInternal_ = Rect(w / 3, h / 3, w / 3, h / 3);

    // The right column and the bottom row get what the left, top and centre leave over. A 90x60
    // region with insets (10, 5, 60, 40) gives l = 10, t = 5, r = 90 - 70 = 20 and b = 60 - 45 =
    // 15. With zero insets the thirds give columns of 30 and rows of 20.
    const float l = capInsetsInternal_.origin.x;
    const float t = capInsetsInternal_.origin.y;
    const float cw = capInsetsInternal_.size.width;
    const float ch = capInsetsInternal_.size.height;
    const float r = w - (l + cw);
    const float b = h - (t + ch);

    const Rect centerBounds(l, t, cw, ch);
    const Rect topBounds(l, 0, cw, t);
    const Rect bottomBounds(l, t + ch, cw, b);
    const Rect leftBounds(0, t, l, ch);
    const Rect rightBounds(l + cw, t, r, ch);
    const Rect topLeftBounds(0, 0, l, t);
    const Rect topRightBounds(l + cw, 0, r, t);
    const Rect bottomLeftBounds(0, t + ch, l, b);
    const Rect bottomRightBounds(l + cw, t + ch, r, b);

    Texture2D* texture = batchNode_->getTexture();
    // The bounds are relative to the region, so each is moved to the region's place in the
    // texture. The extra reference taken here belongs to the member pointer and is given back by
    // releaseSlices.
    auto makeSlice = [&](const Rect& bounds) {
        Sprite* slice = nullptr;
        if (!rotated) {
            const AffineTransform shift{1, 0, 0, 1, region.origin.x, region.origin.y};
            slice = Sprite::createWithTexture(texture, RectApplyAffineTransform(bounds, shift), false);
        } else {
            // A region stored turned: its origin in the texture is where the turned
            // corners land, its size stays the unturned one.
            AffineTransform turn{1, 0, 0, 1, 0, 0};
            // A point (x, y) of the upright region lands at (origin.x + height - y, origin.y + x).
            // For a 90x60 region at (100, 50), the top-left slice (0, 0, 30, 20) gets the origin
            // (100 + 60 - 20, 50) = (140, 50), and the bottom-left slice (0, 40, 30, 20) gets
            // (100, 50).
            turn = AffineTransformTranslate(turn, region.origin.x + region.size.height, region.origin.y);
            turn = AffineTransformRotate(turn, kQuarterTurn);
            const Rect turned = RectApplyAffineTransform(bounds, turn);
            slice = Sprite::createWithTexture(texture, Rect(turned.origin, bounds.size), true);
        }
        safeRetain(slice);
        return slice;
    };

    centre_ = makeSlice(centerBounds);
    top_ = makeSlice(topBounds);
    bottom_ = makeSlice(bottomBounds);
    left_ = makeSlice(leftBounds);
    right_ = makeSlice(rightBounds);
    topLeft_ = makeSlice(topLeftBounds);
    topRight_ = makeSlice(topRightBounds);
    bottomLeft_ = makeSlice(bottomLeftBounds);
    bottomRight_ = makeSlice(bottomRightBounds);

    const struct {
        Sprite* slice;
        int32_t z;
    } order[] = {{centre_, 0}, {top_, 1}, {bottom_, 1}, {left_, 1}, {right_, 1},
                 {topLeft_, 2}, {topRight_, 2}, {bottomLeft_, 2}, {bottomRight_, 2}};
    for (const auto& entry : order) {
        if (entry.slice) addChild(entry.slice, entry.z);
    }

    // Also marks the layout as dirty, so the new slices are placed at the next visit. A stretched
    // size is lost here; setCapInsets restores it.
    setContentSize(region.size);
    addChild(batchNode_);

    if (spritesGenerated_) {
        // The new slices take the node's own colour and opacity.
        setOpacity(opacity);
        setColor(color);
    }
    spritesGenerated_ = true;
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return;
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kSliceCapacity);
    updateWithBatchNode(batch, spriteFrame->getRect(), spriteFrame->isRotated(), Rect::ZERO);
    // Assigned directly: the setters could recut the slices that were just made with zero insets.
    insetLeft_ = insetTop_ = insetRight_ = insetBottom_ = 0.0f;
}

void Scale9Sprite::setPreferredSize(const Size& size) {
    setContentSize(size);
    preferredSize_ = size;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    if (batchNode_ && centre_ && capInsets.equals(capInsets_)) {
        // The slices are already cut this way: widgets pass their insets again after
        // every image and every copy, and nine new sprites each time made opening a
        // screen of cloned cells slow. The rebuild's one visible effect is kept.
        preferredSize_ = spriteRect_.size;
        return;
    }
    // Copied before the rebuild, which sets the node to the region's size: a 90x60 image stretched
    // to 200x100 would otherwise fall back to 90x60. preferredSize_ is not restored and stays at
    // the region's size.
    const Size contentSize = contentSize_;
    updateWithBatchNode(batchNode_, spriteRect_, spriteFrameRotated_, capInsets);
    setContentSize(contentSize);
}

void Scale9Sprite::setInsetLeft(float insetLeft) {
    insetLeft_ = insetLeft;
    updateCapInset();
}

void Scale9Sprite::setInsetTop(float insetTop) {
    insetTop_ = insetTop;
    updateCapInset();
}

void Scale9Sprite::setInsetRight(float insetRight) {
    insetRight_ = insetRight;
    updateCapInset();
}

void Scale9Sprite::setInsetBottom(float insetBottom) {
    insetBottom_ = insetBottom;
    updateCapInset();
}

void Scale9Sprite::updateCapInset() {
    Rect insets;
    // Turns four edge distances into the rectangle form. For a 90x60 region with left 10, top 5,
    // right 20 and bottom 15 the result is (10, 5, 60, 40). With all four at zero it stays the
    // zero rectangle, which means thirds, not a centre covering the whole region.
    if (insetLeft_ != 0.0f || insetTop_ != 0.0f || insetRight_ != 0.0f || insetBottom_ != 0.0f) {
        insets = Rect(insetLeft_, insetTop_, spriteRect_.size.width - insetLeft_ - insetRight_,
                      spriteRect_.size.height - insetTop_ - insetBottom_);
    }
    setCapInsets(insets);
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    positionsAreDirty_ = true;
}

void Scale9Sprite::updatePositions() {
    if (!topLeft_ || !topRight_ || !bottomRight_ || !bottomLeft_ || !centre_) return;

    const Size size = contentSize_;
    const Size centreSize = centre_->getContentSize();
    // What remains after the two corners is divided by the centre's own size. With 30x20 corners,
    // a 30x20 centre and a 150x100 node, hs = (150 - 60) / 30 = 3 and vs = (100 - 40) / 20 = 3;
    // the right column then starts at rx = 120 and the top row at ty = 80.
    const float hs =
        stretch(size.width - topLeft_->getContentSize().width - topRight_->getContentSize().width, centreSize.width);
    const float vs = stretch(size.height - topLeft_->getContentSize().height - bottomRight_->getContentSize().height,
                             centreSize.height);

    centre_->setScaleX(hs);
    centre_->setScaleY(vs);

    const float lw = bottomLeft_->getContentSize().width;
    const float bh = bottomLeft_->getContentSize().height;
    const float rx = hs * centreSize.width + lw;
    const float ty = vs * centreSize.height + bh;

    // With the anchor at the lower left, each position below is that slice's lower-left corner,
    // and scaling grows it to the right and upwards.
    for (Sprite* slice : {bottomLeft_, bottomRight_, topLeft_, topRight_, left_, right_, top_, bottom_, centre_}) {
        if (slice) slice->setAnchorPoint(Vec2(0, 0));
    }
    bottomLeft_->setPosition(Vec2(0, 0));
    bottomRight_->setPosition(Vec2(rx, 0));
    topLeft_->setPosition(Vec2(0, ty));
    topRight_->setPosition(Vec2(rx, ty));
    if (left_) {
        left_->setPosition(Vec2(0, bh));
        left_->setScaleY(vs);
    }
    if (right_) {
        right_->setPosition(Vec2(rx, bh));
        right_->setScaleY(vs);
    }
    if (bottom_) {
        bottom_->setPosition(Vec2(lw, 0));
        bottom_->setScaleX(hs);
    }
    if (top_) {
        top_->setPosition(Vec2(lw, ty));
        top_->setScaleX(hs);
    }
    centre_->setPosition(Vec2(lw, bh));
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Layout waits until drawing, so several size changes in a frame cost one pass. Slice
    // positions read before the next visit are still the old ones.
    if (positionsAreDirty_) {
        updatePositions();
        positionsAreDirty_ = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

void Scale9Sprite::setOpacity(uint8_t opacity) {
    if (!batchNode_) return;
    Node::setOpacity(opacity);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    if (!batchNode_) return;
    Node::updateDisplayedOpacity(parentOpacity);
}

void Scale9Sprite::setColor(const Color3B& color) {
    if (!batchNode_) return;
    Node::setColor(color);
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    if (!batchNode_) return;
    Node::updateDisplayedColor(parentColor);
}

void Scale9Sprite::setOpacityModifyRGB(bool value) {
    if (!batchNode_) return;
    opacityModifyRGB_ = value;
    // The batch node holds no sprites of its own; the slices keep their setting.
    for (Node* child : batchNode_->getChildren()) child->setOpacityModifyRGB(value);
}

}  // namespace wren::extension
