/*
 * Plays a range of frames on a quad and draws the current one. Each tick adds scaled time to a
 * clock, wraps it into the set's period and asks the set which frame that is. A changed frame is
 * only marked dirty; the next draw fetches its texture and places the frame's part of the quad in
 * the world. Select the frame set before narrowing the range, because a successful selection
 * resets the range to the whole set.
 */
#include "Kestrel/src/scene/SpriteNode.h"

#include <cstdio>
#include <limits>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/AnimationLib.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ISceneRender.h"
#include "Kestrel/src/scene/NodeXml.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "wren/renderer/GLProgramCache.h"

namespace kestrel {

void SpriteNode::setAnimation(const std::string& name) {
    AnimationLib* lib = sceneManager_ ? sceneManager_->getAnimationLib() : nullptr;
    // currentFrame_ is not reset with the set, so submitRender() checks it before drawing.
    frameSet_ = lib ? lib->find(HashString(name)) : nullptr;
    if (frameSet_) {
        firstFrame_ = 0;
        endFrame_ = frameSet_->frameCount() > 0 ? frameSet_->frameCount() : 0;
    } else {
        Logger::instance()->warn("sprite", "setAnimation fail: %s", name.c_str());
    }
    frameDirty_ = true;
}

void SpriteNode::setFrame(int first, int end) {
    firstFrame_ = first;
    endFrame_ = end;
    if (frameSet_) frameSet_->updatePeriod(first, end);
}

void SpriteNode::setCurFrame(int index) {
    // With the range [2, 5) only 2, 3 and 4 are taken. The frame already shown is skipped too,
    // which spares a texture lookup.
    if (index == currentFrame_ || index < firstFrame_ || index >= endFrame_) return;
    currentFrame_ = index;
    if (playing_ && index == stopFrame_) {
        playing_ = false;
        elapsed_ = 0;
    }
    frameDirty_ = true;
}

void SpriteNode::play(bool reverse, int playCount) {
    // A running sprite keeps its direction and count; stop() must come first to change them.
    if (playing_) return;
    reverse_ = reverse;
    playCount_ = playCount;
    elapsed_ = 0;
    playing_ = true;
    frameDirty_ = true;
}

void SpriteNode::stop() {
    playing_ = false;
    elapsed_ = 0;
}

int SpriteNode::frameNum() const { return frameSet_ ? frameSet_->frameCount() : 0; }

// ---- the tick -------------------------------------------------------------------------

void SpriteNode::update(uint32_t ms) {
    if (!visible_) return;
    // The frame is copied from the parent sprite and this sprite's clock stands still, but
    // setCurFrame() still refuses a frame outside its own range.
    if (keepFrameParent_) {
        Node2D* parent = getParent();
        if (parent && parent->getType() == KIND_SPRITE) setCurFrame(static_cast<SpriteNode*>(parent)->currentFrame_);
        Node2D::update(ms);
        return;
    }
    // A count of -1 runs without end, a positive one is the plays left, and a count of 0 still
    // runs when there is a stop frame.
    const bool mayRun = playCount_ == -1 || playCount_ > 0 || stopFrame_ >= 0;
    if (mayRun && playing_ && frameSet_ && firstFrame_ < endFrame_) {
        advance(ms);
    } else if (removeAtEnd_) {
        // Reached on any tick that does not run, so the end takes effect one tick after the last
        // frame, and also after stop(). Removal wins over hiding.
        if (sceneManager_) sceneManager_->addDeadingNode(this);
    } else if (hideAtEnd_) {
        visible_ = false;
    }
    Node2D::update(ms);
}

void SpriteNode::advance(uint32_t ms) {
    const float elapsed = static_cast<float>(ms) * speed_ + static_cast<float>(elapsed_);
    // 4294967040 is the largest float below 2^32. Converting 2^32 or more to uint32_t is
    // undefined, so the clock saturates; a negative speed runs it down to 0 at most.
    elapsed_ = elapsed <= 0.0f ? 0u
               : elapsed >= 4294967040.0f ? std::numeric_limits<uint32_t>::max()
                                          : static_cast<uint32_t>(elapsed);
    const int64_t period = frameSet_->period();
    if (period <= 0) {
        // A range that takes no time cannot be played through: it shows its first
        // frame and stops, instead of wrapping for ever.
        setCurFrame(firstFrame_);
        playing_ = false;
        elapsed_ = 0;
        return;
    }
    // A clock exactly at the end is not wrapped yet. With a period of 100, 250 gives 2 wraps and
    // leaves 50, while 200 gives 1 wrap and leaves 100.
    if (elapsed_ > period) {
        // The whole periods passed this tick, at once rather than one by one.
        const int64_t wraps = (int64_t(elapsed_) - 1) / period;
        // After 2 wraps a count of 2 is used up and the clock rests at the end of the period; a
        // count of 3 has 1 left.
        if (playCount_ >= 1 && wraps >= playCount_) {
            playCount_ = 0;
            playing_ = false;
            elapsed_ = static_cast<uint32_t>(period);
        } else {
            if (playCount_ >= 1) playCount_ -= static_cast<int32_t>(wraps);
            elapsed_ -= static_cast<uint32_t>(wraps * period);
        }
    }
    int32_t index = frameSet_->frameIndexAt(elapsed_, firstFrame_, endFrame_);
    // Mirrored inside the range: in [2, 6) index 3 becomes 4, and 2 becomes 5.
    if (reverse_) index = endFrame_ - 1 - (index - firstFrame_);
    setCurFrame(index);
    // setCurFrame() returns early when the stop frame was already showing, so the stop is checked
    // again here.
    if (index == stopFrame_) playing_ = false;
}

// ---- drawing ---------------------------------------------------------------------------

void SpriteNode::renderAll() {
    if (!visible_) return;
    if (sceneManager_) sceneManager_->renderNow(this);
    Node2D::renderAll();
}

void SpriteNode::visit(ISceneRenderCull* culler) {
    if (!visible_) return;
    if (culler && culler->cull(this)) return;
    if (sceneManager_) sceneManager_->renderNow(this);
    Node2D::visit(culler);
}

void SpriteNode::submitRender(ISceneRender* render) {
    if (!render || !frameSet_ || vertices_.size() < kCorners) return;
    // The current frame may lie outside a set selected after it was set.
    if (currentFrame_ < 0 || currentFrame_ >= frameSet_->frameCount() || frameSet_->pointCount() < kCorners) return;
    const AnimationFrameSet::Frame& frame = frameSet_->frame(currentFrame_);
    // The texture is requested once for each change of frame. The surface is then held and its id
    // tested at every draw, so nothing is drawn while it is 0.
    if (frameDirty_) {
        texture_ = nullptr;
        TextureMan* man = TextureMan::instance();
        man->loadTextureAsync(frame.texture);
        texture_ = man->getTexture(frame.texture);
        frameDirty_ = false;
    }
    if (!texture_ || texture_->getTextureId() == 0) return;

    // Shared by every sprite: drawing allocates nothing.
    static Vector2F positions[kCorners];
    static Vector2F uvs[kCorners];
    const Vector2F& v0 = vertices_[0];
    // Corner 3 gives the quad's across axis and corner 1 its up axis, both from corner 0; corner 2
    // is not read. A frame point of (0.5, 1) lands halfway across and fully up.
    const Vector2F across = vertices_[3] - v0;
    const Vector2F up = vertices_[1] - v0;
    const Matrix3F& world = getWorldTransform();
    for (int i = 0; i < kCorners; ++i) {
        const Vector2F& p = frame.positions[i];
        world.transformVector2D(v0 + across * p.x + up * p.y, positions[i]);
        uvs[i] = frame.texcoords[i];
    }
    if (clip_ && clipPercent_ > 0.01f && clipPercent_ < 1.0f) {
        // The share of the quad cut away on the side of corners 0 and 3.
        const double t = 1.0 - double(clipPercent_);
        auto towards = [t](const Vector2F& from, const Vector2F& to) {
            return Vector2F(static_cast<float>(to.x + t * (from.x - to.x)), static_cast<float>(to.y + t * (from.y - to.y)));
        };
        // With clipPercent_ 0.75, t is 0.25: a corner 0 at x 0 moves to 75 when corner 1 is at
        // 100. The texture coordinates move by the same share, so the picture is cut and not
        // squeezed.
        positions[0] = towards(positions[0], positions[1]);
        positions[3] = towards(positions[3], positions[2]);
        uvs[0] = towards(uvs[0], uvs[1]);
        uvs[3] = towards(uvs[3], uvs[2]);
    }
    render->drawQuad(texture_.get(), positions, uvs, colour_, 0, program_, 0.0f);
}

void SpriteNode::updateBox() {
    const Matrix3F& world = getWorldTransform();
    const Vector2F origin = world.origin();
    // Starting at the node's origin keeps the origin inside the box, and leaves a point when there
    // are no corners.
    box_ = RectF(origin, origin);
    for (size_t i = 0; i < vertices_.size() && i < kCorners; ++i) {
        Vector2F p;
        world.transformVector2D(vertices_[i], p);
        box_.addInternalPoint(p);
    }
    boxDirty_ = false;
}

void SpriteNode::releaseTexture(bool recursive) {
    texture_ = nullptr;
    frameDirty_ = true;
    Node2D::releaseTexture(recursive);
}

void SpriteNode::applyShader(const char* programName) {
    if (programName) program_ = wren::GLProgramCache::getInstance()->getGLProgram(programName);
}

// ---- node files and copies ----------------------------------------------------------------

bool SpriteNode::load(const pugi::xml_node& element) {
    const pugi::xml_node sprite = element.child("sprite");
    keepFrameParent_ = xml::attrBool(sprite, "keepFrameParent", false);
    char name[16];
    // Corners are read from v0 up to the first missing number and added to those already held, so
    // a node can be loaded only once: a second load would count eight.
    for (int i = 0;; ++i) {
        std::snprintf(name, sizeof name, "v%d", i);
        Vector2F v;
        if (!xml::attrVector(sprite, name, v)) break;
        vertices_.push_back(v);
    }
    if (vertices_.size() != kCorners) {
        Logger::instance()->warn("sprite", "sprite %s refused: %zu corners, a sprite has %d", id_.c_str(),
                                 vertices_.size(), kCorners);
        return false;
    }
    if (const pugi::xml_attribute colour = sprite.attribute("color")) {
        colour_ = ColorI::White;
        colour_.fromStr(colour.value());
    }
    if (const pugi::xml_attribute ref = sprite.child("animation").attribute("ref")) setAnimation(ref.value());
    playing_ = true;
    return Node2D::load(element);
}

ref_ptr<Node2D> SpriteNode::clone(bool withChildren) {
    ref_ptr<SpriteNode> node(new SpriteNode());
    copySpriteTo(node.get(), withChildren);
    return node;
}

bool SpriteNode::copySpriteTo(SpriteNode* target, bool withChildren) {
    if (!target || !Node2D::copyTo(target)) return false;
    target->speed_ = speed_;
    target->stopFrame_ = stopFrame_;
    target->elapsed_ = elapsed_;
    target->firstFrame_ = firstFrame_;
    target->endFrame_ = endFrame_;
    target->currentFrame_ = currentFrame_;
    target->playCount_ = playCount_;
    target->reverse_ = reverse_;
    target->playing_ = playing_;
    // The frame set is shared. frameDirty_ is not copied, so a new target looks its texture up at
    // its first draw.
    target->frameSet_ = frameSet_;
    target->keepFrameParent_ = keepFrameParent_;
    if (withChildren) cloneChildrenInto(target);
    return copyRenderable(target);
}

}  // namespace kestrel
