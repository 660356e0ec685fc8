/*
 * Shows the frames of an animation on a sprite according to progress. initWithAnimation turns the
 * frame delays into start times within one loop, startWithTarget rewinds and remembers the
 * sprite's frame if it is to be restored, and update shows each frame that has come due since the
 * last call. nextFrame_ and executedLoops_ carry the position between updates.
 */
#include "wren/actions/Animate.h"

#include <cmath>

#include "wren/base/Director.h"
#include "wren/base/EventCustom.h"
#include "wren/base/EventDispatcher.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"

namespace wren {

Animate::Animate() : splitTimes_(new std::vector<float>()) {}

Animate::~Animate() {
    safeRelease(animation_);
    safeRelease(origFrame_);
    delete splitTimes_;
    safeRelease(frameDisplayedEvent_);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* animate = new Animate();
    animate->initWithAnimation(animation);
    animate->autorelease();
    return animate;
}

bool Animate::initWithAnimation(Animation* animation) {
    const float singleDuration = animation->getDuration();
    // The action spans all loops, while the split times below cover a single one.
    initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    nextFrame_ = 0;
    setAnimation(animation);
    safeRelease(origFrame_);
    executedLoops_ = 0;

    splitTimes_->clear();
    splitTimes_->reserve(static_cast<size_t>(animation->getFrames().size()));
    // Each frame starts at the share of delay units before it. Units of 1, 2 and 1 give split
    // times of 0, 0.25 and 0.75.
    float accumUnitsOfTime = 0;
    const float newUnitOfTimeValue = singleDuration / animation->getTotalDelayUnits();
    for (AnimationFrame* frame : animation->getFrames()) {
        const float value = (accumUnitsOfTime * newUnitOfTimeValue) / singleDuration;
        accumUnitsOfTime += frame->getDelayUnits();
        splitTimes_->push_back(value);
    }
    return true;
}

void Animate::setAnimation(Animation* animation) { assignRetained(animation_, animation); }

// A null copy of the animation passes through create as null.
Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
    Vector<AnimationFrame*> newArray(animation_->getFrames().size());
    const Vector<AnimationFrame*>& frames = animation_->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        AnimationFrame* copy = (*it)->clone();
        if (!copy) break;
        newArray.pushBack(copy);
    }
    Animation* newAnimation = Animation::create(newArray, animation_->getDelayPerUnit(), animation_->getLoops());
    // Set separately, because the create call above does not take this flag.
    newAnimation->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(newAnimation);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_ && target) log("Animate: %s is not a sprite; no frame is shown", target->getDescription().c_str());
    safeRelease(origFrame_);
    if (sprite_ && animation_->getRestoreOriginalFrame()) {
        // Held with a reference of its own, since the sprite moves on to other frames while the
        // action runs.
        origFrame_ = sprite_->getSpriteFrame();
        if (origFrame_) origFrame_->retain();
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
}

// The restore comes first, while sprite_ and target_ are still set.
void Animate::stop() {
    if (animation_->getRestoreOriginalFrame() && target_ && sprite_) sprite_->setSpriteFrame(origFrame_);
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!target_ || !sprite_) return;
    // Splits progress into a loop number and a position in that loop: with 3 loops, t = 0.5
    // becomes 1.5, so loop 1 at 0.5. t = 1 is left as it is; the remainder would be 0, and the
    // last frames would not come due.
    if (t < 1.0f) {
        t *= static_cast<float>(animation_->getLoops());
        const auto loopNumber = static_cast<uint32_t>(t);
        if (loopNumber > executedLoops_) {
            nextFrame_ = 0;
            ++executedLoops_;
        }
        t = std::fmod(t, 1.0f);
    }

    const Vector<AnimationFrame*>& frames = animation_->getFrames();
    const auto numberOfFrames = static_cast<int32_t>(frames.size());
    // Continues after the last frame shown, so no frame is set twice in a loop. A large jump goes
    // through every frame now due, announcing those with user information, and the last one stays
    // visible.
    for (int32_t i = nextFrame_; i < numberOfFrames; ++i) {
        // Written so that the split times of an animation of zero duration (not a
        // number) show no frame.
        if (!((*splitTimes_)[static_cast<size_t>(i)] <= t)) break;
        AnimationFrame* frame = frames.at(i);
        sprite_->setSpriteFrame(frame->getSpriteFrame());
        if (!frame->getUserInfo().empty()) {
            // Created on first need and then reused. The info is overwritten by the next announced
            // frame, so a listener that wants to keep it has to copy it.
            if (!frameDisplayedEvent_) frameDisplayedEvent_ = new EventCustom(AnimationFrameDisplayedNotification);
            frameDisplayedEventInfo_.target = target_;
            frameDisplayedEventInfo_.userInfo = &frame->getUserInfo();
            frameDisplayedEvent_->setUserData(&frameDisplayedEventInfo_);
            Director::getInstance()->getEventDispatcher()->dispatchEvent(frameDisplayedEvent_);
        }
        nextFrame_ = i + 1;
    }
}

}  // namespace wren
