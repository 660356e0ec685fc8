/*
 * Builds frame animations and keeps their total length in delay units in step with the frames
 * added here. Sprite frames are wrapped in AnimationFrame objects, which hold a reference to the
 * image together with its duration and user data. The factories fill an object, pass it to
 * autorelease and return it, so a caller that wants to keep it must retain it.
 */
#include "wren/nodes/Animation.h"

#include "wren/nodes/SpriteFrame.h"

namespace wren {

// AnimationFrame

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new AnimationFrame();
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

// Gives up the reference taken through setSpriteFrame.
AnimationFrame::~AnimationFrame() { safeRelease(spriteFrame_); }

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    delayUnits_ = delayUnits;
    userInfo_ = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) { assignRetained(spriteFrame_, frame); }

AnimationFrame* AnimationFrame::clone() const {
    if (!spriteFrame_) return nullptr;
    // The sprite frame is cloned so that changing the copy's image leaves this one alone.
    return create(spriteFrame_->clone(), delayUnits_, userInfo_);
}

// Animation

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                             uint32_t loops) {
    auto* animation = new Animation();
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    // Each sprite frame counts as one unit, so three frames at 0.1 seconds per unit last 0.3
    // seconds.
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, uint32_t loops) {
    auto* animation = new Animation();
    animation->initWithAnimationFrames(frames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, uint32_t loops) {
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    frames_ = frames;
    // Starts from zero because the sum replaces the previous total. The entries must not be null,
    // as each is dereferenced.
    totalDelayUnits_ = 0;
    for (AnimationFrame* frame : frames_) totalDelayUnits_ += frame->getDelayUnits();
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    frames_.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
    totalDelayUnits_ += 1;
}

Animation* Animation::clone() const {
    Animation* copy = create(frames_, delayPerUnit_, loops_);
    // create takes no restore flag, so it is copied separately; the total is summed again from the
    // shared frames.
    copy->setRestoreOriginalFrame(restoreOriginalFrame_);
    return copy;
}

}  // namespace wren
