/*
 * Shows a rectangle of a texture as one quad, in either of two modes. A free sprite keeps its
 * corners in its own space and queues a quad command with its matrix. A batched sprite has no
 * command of its own: its corners are transformed into the batch node's space and written to a
 * slot of the shared texture atlas. Setters therefore only mark a batched sprite dirty, and
 * updateTransform later recomputes the corners, parents before children. Texture, rectangle, flips
 * and frame offset all meet in setTextureRect, which rebuilds size, texture coordinates and offset
 * together.
 */
#include "wren/nodes/Sprite.h"

#include <typeinfo>
#include <utility>

#include "wren/base/Director.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/SpriteBatchNode.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/Image.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"
#include "wren/renderer/TextureCache.h"

namespace wren {

namespace {

// The cache key under which sprites without a texture of their own share one white texture.
constexpr const char* kWhiteTextureKey = "/wr_2x2_white_image";
// 2 x 2 opaque white RGBA8888 texels.
const unsigned char kWhiteImage[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Common ending of the create functions: init runs on the new sprite, failure deletes it and
// yields null, success hands it to the autorelease pool.
template <typename Init>
Sprite* finishCreate(Sprite* sprite, Init init) {
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

// Creation

Sprite::Sprite() { quad_ = V3F_C4B_T2F_Quad(); }

// Gives back the reference that setTexture took.
Sprite::~Sprite() { safeRelease(texture_); }

Sprite* Sprite::create() {
    return finishCreate(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    // Tested before a sprite is allocated; a null from the frame cache in
    // createWithSpriteFrameName ends here too.
    if (!spriteFrame) return nullptr;
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

// The overload with a rectangle accepts a null texture, unlike the one without. setTexture then
// puts in the shared white texture, and the empty rectangle gives the sprite no area until one is
// set.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;  // the rectangle would come from a texture that is not there
    return initWithTexture(texture, Rect(Vec2(0, 0), texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(0, 0), texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return false;
    // Sets up the sprite with the frame's plain rectangle first; setSpriteFrame then applies what
    // this call does not know: offset, rotation and untrimmed size.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = Node::init();
    if (result) {
        // Cleared before the texture is set, because setTexture leaves texture_ alone in a batched
        // sprite and setTextureCoords would read the atlas.
        batchNode_ = nullptr;
        spriteRecursiveDirty_ = false;
        setDirty(false);
        opacityModifyRGB_ = true;
        blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
        flippedX_ = flippedY_ = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        offsetPosition_ = Vec2(0, 0);

        quad_ = V3F_C4B_T2F_Quad();
        const Color4B white(255, 255, 255, 255);
        quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = white;

        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
        // The texture comes before the rectangle, as texture coordinates are fractions of its
        // pixel size. A change of texture also replaces the blend function and opacity mode chosen
        // above.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
    }
    // setBatchNode(nullptr) has just cleared both flags, so they are raised after it. The first
    // updateTransform in a batch then computes the corners.
    spriteRecursiveDirty_ = true;
    setDirty(true);
    return result;
}

// Texture

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    setTexture(texture);
    // A file that does not load leaves the white texture: give it an empty rectangle
    // rather than the size of a texture that is not there.
    const Size size = texture ? texture->getContentSize() : Size(0, 0);
    setTextureRect(Rect(Vec2(0, 0), size));
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        // Looked up by key first, so the white image is built only when the cache does not hold
        // it.
        texture = cache->getTextureForKey(kWhiteTextureKey);
        if (!texture) {
            auto* image = new Image();
            if (image->initWithRawData(kWhiteImage, sizeof(kWhiteImage), 2, 2, 8, false)) {
                texture = cache->addImage(image, kWhiteTextureKey);
            }
            // Gives up the reference that came with new, whether or not a texture was made.
            image->release();
        }
    }
    // A batched sprite always shows its batch node's texture.
    if (batchNode_) return;
    // Setting the same texture again changes nothing, so the present blend function survives. For
    // a different one, the sprite swaps its single reference from the old texture to the new.
    if (texture_ != texture) {
        safeRetain(texture);
        safeRelease(texture_);
        texture_ = texture;
        updateBlendFunc();
    }
}

void Sprite::updateBlendFunc() {
    // Blend function and vertex colour have to agree. Premultiplied blending adds the source
    // colour unscaled, so the colour must already be multiplied by opacity, or a fading sprite
    // would stay too bright. Other textures are scaled by alpha during blending and need the plain
    // colour.
    if (texture_ && texture_->hasPremultipliedAlpha()) {
        blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

// Rectangle and texture coordinates

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// Takes the rectangle in points. untrimmedSize becomes the content size and may exceed the
// rectangle when a frame's transparent border was cut away.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // Finds where the trimmed rectangle sits within the content size. For a 100 x 80 original, a
    // 60 x 40 rectangle and an offset of (5, -10), the lower left corner is at (25, 10). Flipped
    // in x, the offset becomes -5 and the corner moves to x = 15, which equals the former right
    // margin.
    Vec2 relative = unflippedOffset_;
    if (flippedX_) relative.x = -relative.x;
    if (flippedY_) relative.y = -relative.y;
    offsetPosition_.x = relative.x + (contentSize_.width - rect_.size.width) * 0.5f;
    offsetPosition_.y = relative.y + (contentSize_.height - rect_.size.height) * 0.5f;

    if (batchNode_) {
        // Batched corners are in the batch node's space, so they wait for updateTransform.
        setDirty(true);
        return;
    }
    setVertexPositionsInOwnSpace();
}

void Sprite::setVertexPositionsInOwnSpace() {
    // These corners leave out the sprite's own transform, which the quad command supplies as a
    // matrix.
    const float x1 = offsetPosition_.x;
    const float y1 = offsetPosition_.y;
    const float x2 = x1 + rect_.size.width;
    const float y2 = y1 + rect_.size.height;
    quad_.bl.vertices = Vec3(x1, y1, 0);
    quad_.br.vertices = Vec3(x2, y1, 0);
    quad_.tl.vertices = Vec3(x1, y2, 0);
    quad_.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setTextureCoords(const Rect& rectInPoints) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect r(rectInPoints.origin.x * scale, rectInPoints.origin.y * scale, rectInPoints.size.width * scale,
                 rectInPoints.size.height * scale);

    // A batched sprite samples the atlas texture, whatever texture_ holds.
    Texture2D* tex = batchNode_ ? textureAtlas_->getTexture() : texture_;
    if (!tex) return;
    const float w = static_cast<float>(tex->getPixelsWide());
    const float h = static_cast<float>(tex->getPixelsHigh());

    // A rotated region lies on its side in the texture, so the rectangle's height runs along u and
    // its width along v. A 30 x 50 pixel rectangle at (10, 20) in a 100 x 200 texture spans u from
    // 0.1 to 0.6 and v from 0.1 to 0.25.
    if (rectRotated_) {
        float left = r.origin.x / w;
        float right = (r.origin.x + r.size.height) / w;
        float top = r.origin.y / h;
        float bottom = (r.origin.y + r.size.width) / h;
        // With the axes exchanged, a horizontal flip swaps the v values and a vertical flip the u
        // values.
        if (flippedX_) std::swap(top, bottom);
        if (flippedY_) std::swap(left, right);
        quad_.bl.texCoords = {left, top};
        quad_.br.texCoords = {left, bottom};
        quad_.tl.texCoords = {right, top};
        quad_.tr.texCoords = {right, bottom};
    } else {
        float left = r.origin.x / w;
        float right = (r.origin.x + r.size.width) / w;
        float top = r.origin.y / h;
        float bottom = (r.origin.y + r.size.height) / h;
        // Flipping exchanges texture coordinates and leaves the order of the corners alone.
        if (flippedX_) std::swap(left, right);
        if (flippedY_) std::swap(top, bottom);
        quad_.bl.texCoords = {left, bottom};
        quad_.br.texCoords = {right, bottom};
        quad_.tl.texCoords = {left, top};
        quad_.tr.texCoords = {right, top};
    }
}

void Sprite::setFlippedX(bool flippedX) {
    if (flippedX_ == flippedX) return;
    flippedX_ = flippedX;
    // Applies the current rectangle again, as a flip changes both the texture coordinates and the
    // position of a trimmed frame.
    setTextureRect(rect_, rectRotated_, contentSize_);
}

void Sprite::setFlippedY(bool flippedY) {
    if (flippedY_ == flippedY) return;
    flippedY_ = flippedY;
    setTextureRect(rect_, rectRotated_, contentSize_);
}

// Sprite frames

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    if (!newFrame) return;
    // Stored before setTextureRect, which derives the quad's position from it. In a batched sprite
    // setTexture keeps the batch's texture, so the frame has to come from that same texture.
    unflippedOffset_ = newFrame->getOffset();
    Texture2D* texture = newFrame->getTexture();
    if (texture != texture_) setTexture(texture);
    rectRotated_ = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), rectRotated_, newFrame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    const Texture2D* texture = frame->getTexture();
    // Textures are compared by name, so two objects with the same name count as equal. Rotation
    // and original size take no part in the comparison.
    return frame->getRect().equals(rect_) && texture && texture_ && texture->getName() == texture_->getName() &&
           frame->getOffset().equals(unflippedOffset_);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // The sprite works in points, while the frame is built from pixels: at a scale of 2, a 30 x 20
    // point rectangle becomes 60 x 40.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect pixels(rect_.origin.x * scale, rect_.origin.y * scale, rect_.size.width * scale,
                      rect_.size.height * scale);
    return SpriteFrame::createWithTexture(texture_, pixels, rectRotated_, unflippedOffset_ * scale,
                                          contentSize_ * scale);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex) {
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    // An animation the cache does not return, or an empty frame entry, leaves the displayed frame
    // as it is.
    if (!animation) return;
    AnimationFrame* frame = animation->getFrames().at(frameIndex);
    if (!frame) return;
    setSpriteFrame(frame->getSpriteFrame());
}

// Batch membership

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    batchNode_ = batchNode;
    if (batchNode) {
        // Joining a batch only links the sprite to the atlas. The corners stay in the sprite's own
        // space until updateTransform finds it dirty.
        transformToBatch_ = Mat4::IDENTITY;
        textureAtlas_ = batchNode->getTextureAtlas();
        return;
    }
    atlasIndex_ = INDEX_NOT_INITIALIZED;
    textureAtlas_ = nullptr;
    spriteRecursiveDirty_ = false;
    setDirty(false);
    // The corners may still be in batch space. A free sprite is drawn through its matrix, so they
    // return to its own space, or the transform would be applied twice.
    setVertexPositionsInOwnSpace();
}

void Sprite::setDirtyRecursively(bool value) {
    spriteRecursiveDirty_ = value;
    setDirty(value);
    // Sprites further down compute their corners through this sprite's transform, so a change here
    // makes theirs stale. A child that is not a sprite is passed over together with what lies
    // below it.
    for (Node* child : children_) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
    }
}

void Sprite::setReorderChildDirtyRecursively() {
    // Also ends the recursion: an ancestor that is already marked returns at once. The flag is
    // therefore set before the walk upwards.
    if (reorderChildDirty_) return;
    reorderChildDirty_ = true;
    for (Node* node = parent_; node && node != batchNode_; node = node->getParent()) {
        // Below the batch node every ancestor is a sprite.
        if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setReorderChildDirtyRecursively();
    }
}

void Sprite::markTransformDirty() {
    // A sprite already marked has nothing to add, so repeated setter calls before the next
    // updateTransform cost one test each.
    if (spriteRecursiveDirty_) return;
    spriteRecursiveDirty_ = true;
    setDirty(true);
    if (!children_.empty()) setDirtyRecursively(true);
}

void Sprite::setQuadCorners(const Mat4& transform) {
    const float x1 = offsetPosition_.x;
    const float y1 = offsetPosition_.y;
    const float x2 = x1 + rect_.size.width;
    const float y2 = y1 + rect_.size.height;
    // The matrix is stored by columns: m[0] and m[1] are the x axis, m[4] and m[5] the y axis,
    // m[12] and m[13] the translation. For a quarter turn anticlockwise with translation (100,
    // 50), the corner (10, 0) lands at (100, 60).
    const float* m = transform.m;
    const float x = m[12];
    const float y = m[13];
    const float cr = m[0];
    const float sr = m[1];
    const float cr2 = m[5];
    // Negated because the corner formulas subtract this term.
    const float sr2 = -m[4];
    // Depth comes straight from the sprite, not from the matrix.
    const float z = positionZ_;
    quad_.bl.vertices = Vec3(x1 * cr - y1 * sr2 + x, x1 * sr + y1 * cr2 + y, z);
    quad_.br.vertices = Vec3(x2 * cr - y1 * sr2 + x, x2 * sr + y1 * cr2 + y, z);
    quad_.tr.vertices = Vec3(x2 * cr - y2 * sr2 + x, x2 * sr + y2 * cr2 + y, z);
    quad_.tl.vertices = Vec3(x1 * cr - y2 * sr2 + x, x1 * sr + y2 * cr2 + y, z);
}

void Sprite::updateTransform() {
    if (isDirty()) {
        // A sprite straight under its batch node (the common case) needs no look at
        // its parent's kind.
        const bool parentIsBatch = !parent_ || parent_ == static_cast<Node*>(batchNode_);
        auto* parentSprite = parentIsBatch ? nullptr : dynamic_cast<Sprite*>(parent_);
        // Hiding passes down through shouldBeHidden_, so a visible child of a hidden sprite is
        // hidden too.
        if (!visible_ || (!parentIsBatch && parentSprite && parentSprite->shouldBeHidden_)) {
            // Collapsing the corners to one point makes the quad cover nothing while it keeps its
            // slot in the atlas.
            quad_.br.vertices = quad_.tl.vertices = quad_.tr.vertices = quad_.bl.vertices = Vec3(0, 0, 0);
            shouldBeHidden_ = true;
        } else {
            shouldBeHidden_ = false;
            if (parentIsBatch || !parentSprite) {
                transformToBatch_ = getNodeToParentTransform();
            } else {
                // The parent's transform stands on the left, so a point passes through the child's
                // transform first. It must be current, which holds because a sprite updates itself
                // before its children.
                transformToBatch_ = parentSprite->transformToBatch_ * getNodeToParentTransform();
            }

            setQuadCorners(transformToBatch_);
        }
        if (textureAtlas_) textureAtlas_->updateQuad(&quad_, atlasIndex_);
        // Both flags are cleared together, so the next setter call marks the subtree again.
        spriteRecursiveDirty_ = false;
        setDirty(false);
    }
    // The children's turn; most sprites of a batch have none, and skip the call.
    if (!children_.empty()) Node::updateTransform();
}

// Colour

void Sprite::updateColor() {
    Color4B color(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    if (opacityModifyRGB_) {
        // Red, green and blue are scaled while alpha stays: a channel of 200 at opacity 128
        // becomes 100.
        const double factor = displayedOpacity_ / 255.0;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = color;

    if (batchNode_) {
        // A sprite with an atlas slot sends its new colour at once, along with the corners last
        // computed. One without a slot is marked dirty instead, and the colour goes out with
        // updateTransform.
        if (atlasIndex_ != INDEX_NOT_INITIALIZED) {
            textureAtlas_->updateQuad(&quad_, atlasIndex_);
        } else {
            setDirty(true);
        }
    }
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (opacityModifyRGB_ == modify) return;
    opacityModifyRGB_ = modify;
    // The stored corner colours depend on the mode, so they are computed again.
    updateColor();
}

// Drawing

void Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A plain sprite without children draws only its quad command, which carries its own
    // matrix: nothing in its draw reads the director's model-view stack, so the push and pop
    // of every visit are left out for the thousands of such leaves in a frame; and as a
    // Sprite makes its matrix as Node does, the visit need not keep that matrix (see
    // processParentFlagsOfLeaf). Children, or a subclass whose draw may read the stack or
    // whose matrix is its own, take the full visit.
    if (!children_.empty() || typeid(*this) != typeid(Sprite)) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!visible_) return;
    const uint32_t flags = processParentFlagsOfLeaf(parentTransform, parentFlags);
    // The type test above has established that this is a plain Sprite, so the call can be bound
    // directly instead of going through virtual dispatch.
    Sprite::draw(renderer, modelViewTransform_, flags);
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Visibility is tested again only when the transform has changed; in other frames
    // insideBounds_ holds the last answer.
    if (flags & FLAGS_TRANSFORM_DIRTY) insideBounds_ = renderer->checkVisibility(transform, contentSize_);
    if (!insideBounds_) return;
    // Texture name 0 stands for no texture in OpenGL.
    const GLuint textureName = texture_ ? texture_->getName() : 0;
    // Drawn by its own visit, the sprite's command reads the sprite's matrix at render
    // rather than keeping a copy of it; a caller's matrix (an armature drawing its
    // displays) may not outlive the call, and is copied.
    if (&transform == &modelViewTransform_) {
        quadCommand_.initSharingModelView(globalZOrder_, textureName, getGLProgramState(), blendFunc_, &quad_, 1,
                                          &modelViewTransform_);
    } else {
        quadCommand_.init(globalZOrder_, textureName, getGLProgramState(), blendFunc_, &quad_, 1, transform);
    }
    renderer->addCommand(&quadCommand_);
}

// Children

void Sprite::addChild(Node* child, int32_t zOrder, int32_t tag) {
    // The batch's own lists take the child first: a refused one must not reach them.
    if (!child || closesLoop(child)) return;
    if (batchNode_) {
        // The cast yields null for a child that is not a sprite, and acceptsSprite decides before
        // appendChild is reached. A refusal leaves both the batch and the child list unchanged.
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!batchNode_->acceptsSprite(sprite)) return;
        batchNode_->appendChild(sprite);
        if (!reorderChildDirty_) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, tag);
}

void Sprite::addChild(Node* child, int32_t zOrder, const std::string& name) {
    // The batch's own lists take the child first: a refused one must not reach them.
    if (!child || closesLoop(child)) return;
    // Repeats the steps of the overload with a tag, since each overload ends in a different
    // Node::addChild; a change to one belongs in both.
    if (batchNode_) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!batchNode_->acceptsSprite(sprite)) return;
        batchNode_->appendChild(sprite);
        if (!reorderChildDirty_) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    // The atlas slot is given up first, while the child is still attached; removal from the node
    // may drop the last reference to it.
    if (batchNode_) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) batchNode_->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    // Every sprite child leaves the atlas before the node empties its list, for the same reason as
    // in removeChild.
    if (batchNode_) {
        for (Node* child : children_) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) batchNode_->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int32_t zOrder) {
    // Only the first reordering since the last sort tells the ancestors and the batch node; later
    // ones find the flag already set.
    if (batchNode_ && !reorderChildDirty_) {
        setReorderChildDirtyRecursively();
        batchNode_->reorderBatch(true);
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::sortAllChildren() {
    if (!reorderChildDirty_) return;
    sortNodes(children_);
    // In a batch the whole subtree is sorted in this pass; children whose order has not changed
    // return at once.
    if (batchNode_) {
        for (Node* child : children_) child->sortAllChildren();
    }
    reorderChildDirty_ = false;
}

// Transform setters: the node's operation, then the dirty marking.

void Sprite::setScaleX(float scaleX) {
    // Batched corners include the transform, so each of these setters has to mark the sprite or
    // its atlas quad would stay where it was.
    Node::setScaleX(scaleX);
    markTransformDirty();
}
void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    markTransformDirty();
}
void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markTransformDirty();
}
void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    markTransformDirty();
}
void Sprite::setPosition(const Vec2& position) {
    Node::setPosition(position);
    markTransformDirty();
}
void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markTransformDirty();
}
void Sprite::setPositionZ(float positionZ) {
    // setQuadCorners writes this depth into all four corners.
    Node::setPositionZ(positionZ);
    markTransformDirty();
}
void Sprite::setSkewX(float sx) {
    Node::setSkewX(sx);
    markTransformDirty();
}
void Sprite::setSkewY(float sy) {
    Node::setSkewY(sy);
    markTransformDirty();
}
void Sprite::setAnchorPoint(const Vec2& anchor) {
    Node::setAnchorPoint(anchor);
    markTransformDirty();
}
void Sprite::setVisible(bool visible) {
    // In a batch, visibility takes effect through the corners: updateTransform collapses them or
    // restores them.
    Node::setVisible(visible);
    markTransformDirty();
}
void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    markTransformDirty();
}
void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    markTransformDirty();
}
void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    markTransformDirty();
}
void Sprite::ignoreAnchorPointForPosition(bool value) { Node::ignoreAnchorPointForPosition(value); }

std::string Sprite::getDescription() const {
    // A batched sprite reports the texture it is drawn with, which is the one in the atlas;
    // without a texture the number is 0.
    const Texture2D* texture = batchNode_ ? textureAtlas_->getTexture() : texture_;
    return formatString("<Sprite | Tag = %d, TextureID = %d>", tag_,
                        texture ? static_cast<int>(texture->getName()) : 0);
}

}  // namespace wren
