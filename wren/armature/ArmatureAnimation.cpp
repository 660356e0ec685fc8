/*
 * Drives a skeleton's movements by running one process clock for the movement and a list of bone
 * tweens beside it. Starting a movement resolves its durations and loop mode, rebuilds the tween
 * list from the armature's bones and poses the skeleton at once. Updates advance the clock, then
 * the tweens, and only then deliver queued events, so handlers see tweens that have already moved.
 * When a pass ends, the loop state decides between finishing, repeating and starting the next
 * entry of a movement list. Animation data must be set before anything can play.
 */
#include "wren/armature/ArmatureAnimation.h"

#include <cmath>

#include "wren/armature/Armature.h"
#include "wren/armature/Bone.h"
#include "wren/armature/Datas.h"
#include "wren/armature/DisplayManager.h"
#include "wren/armature/Tween.h"

namespace wrenkit {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
    auto* animation = new ArmatureAnimation();
    if (!animation->init(armature)) {
        delete animation;
        return nullptr;
    }
    // The caller gets an autoreleased object and must retain it to keep it.
    animation->autorelease();
    return animation;
}

ArmatureAnimation::~ArmatureAnimation() {
    tweenList_.clear();
    wren::safeRelease(animationData_);
    wren::safeRelease(userObject_);
}

bool ArmatureAnimation::init(Armature* armature) {
    // A plain pointer: no reference to the armature is taken here.
    armature_ = armature;
    tweenList_.clear();
    return true;
}

void ArmatureAnimation::pause() {
    for (Tween* tween : tweenList_) tween->pause();
    ProcessBase::pause();
}

void ArmatureAnimation::resume() {
    for (Tween* tween : tweenList_) tween->resume();
    ProcessBase::resume();
}

void ArmatureAnimation::stop() {
    for (Tween* tween : tweenList_) tween->stop();
    // With the list empty, later updates and resume() reach no tween until play() fills it again.
    tweenList_.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale) {
    if (speedScale == speedScale_) return;
    speedScale_ = speedScale;
    // The movement's own scale and the speed scale multiply: a movement scale of 0.5 at speed 2
    // gives 1. Before any movement is chosen, the speed scale stands alone.
    processScale_ = movementData_ ? movementData_->scale * speedScale : speedScale;
    if (!armature_) return;
    for (const auto& [name, bone] : armature_->getBoneDic().entries()) {
        bone->getTween()->setProcessScale(processScale_);
        // A nested armature receives only the process scale. Its own speed scale is untouched, so
        // its next play() computes the value afresh from that.
        if (Armature* child = bone->getChildArmature()) child->getAnimation()->setProcessScale(processScale_);
    }
}

void ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop) {
    MovementData* movementData = animationData_ ? animationData_->getMovement(movementName) : nullptr;
    if (!movementData || !armature_) {
        wren::log("armature \"%s\" has no movement \"%s\"", armature_ ? armature_->getName().c_str() : "",
                  movementName.c_str());
        return;
    }
    movementData_ = movementData;
    rawDuration_ = movementData->duration;
    movementID_ = movementName;
    processScale_ = speedScale_ * movementData->scale;

    durationTo = durationTo == -1 ? movementData->durationTo : durationTo;
    // A tween duration of 0 means the raw length: with a duration of 30 and a durationTween of 0,
    // a pass lasts 30 frames.
    const int durationTween = movementData->durationTween == 0 ? rawDuration_ : movementData->durationTween;
    const int tweenEasing = movementData->tweenEasing;
    loop = loop < 0 ? (movementData->loop ? 1 : 0) : loop;

    // A direct play() thus ends any running movement list; updateMovementList() sets the flag
    // again after its own calls.
    onMovementList_ = false;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // Set after the base call so that this choice of loop type stands. A movement of zero length
    // has no pass to blend into, so it completes as soon as its percentage reaches 1; the others
    // begin with a blend.
    if (rawDuration_ == 0) {
        loopType_ = LOOP_SINGLE_FRAME;
    } else {
        loopType_ = loop ? LOOP_REPEAT_BLENDING : LOOP_ONCE_BLENDING;
        durationTween_ = durationTween;
    }

    tweenList_.clear();
    for (const auto& [name, bone] : armature_->getBoneDic().entries()) {
        MovementBoneData* movementBoneData = movementData->getMovementBoneData(bone->getName());
        Tween* tween = bone->getTween();
        if (movementBoneData && !movementBoneData->frameList.empty()) {
            tweenList_.pushBack(tween);
            movementBoneData->duration = static_cast<float>(movementData->duration);
            tween->play(movementBoneData, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(processScale_);
            if (Armature* child = bone->getChildArmature()) child->getAnimation()->setProcessScale(processScale_);
        } else if (!bone->isIgnoreMovementBoneData()) {
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    // A zero time step applies the new pose now instead of on the next frame.
    armature_->update(0.0f);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    if (!animationData_ || index < 0 || index >= static_cast<int>(animationData_->movementNames.size())) {
        wren::log("armature \"%s\" has no movement %d", armature_ ? armature_->getName().c_str() : "", index);
        return;
    }
    play(animationData_->movementNames[static_cast<size_t>(index)], durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop) {
    movementList_ = movementNames;
    movementListLoop_ = loop;
    movementListDurationTo_ = durationTo;
    onMovementList_ = true;
    movementIndex_ = 0;
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop) {
    std::vector<std::string> names;
    if (animationData_) {
        const std::vector<std::string>& known = animationData_->movementNames;
        for (int index : movementIndexes) {
            // Indexes out of range are dropped silently, so the list may come out shorter, or
            // empty, in which case nothing new starts.
            if (index >= 0 && index < static_cast<int>(known.size())) names.push_back(known[static_cast<size_t>(index)]);
        }
    }
    playWithNames(names, durationTo, loop);
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (!movementData_ || frameIndex < 0 || frameIndex >= movementData_->duration) return;
    // The old value is put back at the end, not false, because a frame event handler may call this
    // while update() already has the flag set.
    const bool ignoreFrameEvent = ignoreFrameEvent_;
    ignoreFrameEvent_ = true;
    isPlaying_ = true;
    isComplete_ = false;
    isPause_ = false;
    ProcessBase::gotoFrame(frameIndex);
    // A movement of one frame has nowhere to go.
    const int last = movementData_->duration - 1;
    // With a duration of 11 and curFrameIndex_ at 5, the percentage is 5 / 10 = 0.5.
    currentPercent_ = last > 0 ? static_cast<float>(curFrameIndex_) / static_cast<float>(last) : 0.0f;
    currentFrame_ = static_cast<float>(nextFrameIndex_) * currentPercent_;
    for (Tween* tween : tweenList_) tween->gotoAndPlay(frameIndex);
    armature_->update(0.0f);
    ignoreFrameEvent_ = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
    // An index outside the movement makes the jump do nothing, but the animation is still paused.
    gotoAndPlay(frameIndex);
    pause();
}

void ArmatureAnimation::setAnimationData(AnimationData* data) { wren::assignRetained(animationData_, data); }

void ArmatureAnimation::setUserObject(wren::Ref* userObject) { wren::assignRetained(userObject_, userObject); }

ssize_t ArmatureAnimation::getMovementCount() const { return animationData_ ? animationData_->getMovementCount() : 0; }

void ArmatureAnimation::setMovementEventCallFunc(wren::Ref* target, SEL_MovementEventCallFunc callFunc) {
    // The target is not retained, so it has to outlive its registration; passing null for it ends
    // delivery to this pair.
    movementEventTarget_ = target;
    movementEventCallFunc_ = callFunc;
}

void ArmatureAnimation::setFrameEventCallFunc(wren::Ref* target, SEL_FrameEventCallFunc callFunc) {
    frameEventTarget_ = target;
    frameEventCallFunc_ = callFunc;
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType type, const std::string& movementID) {
    // Without a listener the event is dropped, so a handler set later does not receive it.
    if (hasMovementHandler()) movementEventQueue_.push_back({armature, type, movementID});
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex) {
    if (hasFrameHandler()) frameEventQueue_.push_back({bone, frameEventName, originFrameIndex, currentFrameIndex});
}

void ArmatureAnimation::update(float dt) {
    ProcessBase::update(dt);
    // The base goes first because a completion handled in updateHandler() can start the next list
    // entry and rebuild the tween list. The loop rereads the size on every step, so it tolerates a
    // list that changes.
    for (ssize_t i = 0; i < tweenList_.size(); ++i) tweenList_.at(i)->update(dt);

    // The handlers may drop the last other reference to the armature.
    if ((!frameEventQueue_.empty() || !movementEventQueue_.empty()) && armature_) {
        armature_->retain();
        // Autorelease postpones the matching release, so the armature stays valid past the last
        // handler.
        armature_->autorelease();
    }
    while (!frameEventQueue_.empty()) {
        // The event is moved out and popped before the calls, so a handler can queue more events
        // without disturbing the one in hand. Both kinds of handler run when both are set, the
        // target's method first.
        const FrameEvent event = std::move(frameEventQueue_.front());
        frameEventQueue_.pop_front();
        ignoreFrameEvent_ = true;
        if (frameEventTarget_ && frameEventCallFunc_) {
            (frameEventTarget_->*frameEventCallFunc_)(event.bone, event.frameEventName, event.originFrameIndex,
                                                      event.currentFrameIndex);
        }
        if (frameEventFunction_) {
            frameEventFunction_(event.bone, event.frameEventName, event.originFrameIndex, event.currentFrameIndex);
        }
        ignoreFrameEvent_ = false;
    }
    while (!movementEventQueue_.empty()) {
        const MovementEvent event = std::move(movementEventQueue_.front());
        movementEventQueue_.pop_front();
        if (movementEventTarget_ && movementEventCallFunc_) {
            (movementEventTarget_->*movementEventCallFunc_)(event.armature, event.type, event.movementID);
        }
        if (movementEventFunction_) movementEventFunction_(event.armature, event.type, event.movementID);
    }
}

void ArmatureAnimation::updateHandler() {
    if (currentPercent_ < 1.0f) return;
    switch (loopType_) {
    case LOOP_ONCE_BLENDING:
        loopType_ = LOOP_FINISHING;
        // The overshoot of the blend carries into the pass. At 1.25 with nextFrameIndex_ 8, the
        // frame is 0.25 * 8 = 2, and with a tween duration of 20 the percentage becomes 0.1. An
        // overshoot covering the whole pass leaves it at 1 or more and queues no start event.
        currentFrame_ = (currentPercent_ - 1.0f) * static_cast<float>(nextFrameIndex_);
        currentPercent_ = durationTween_ > 0 ? currentFrame_ / static_cast<float>(durationTween_) : 1.0f;
        if (currentPercent_ < 1.0f) {
            nextFrameIndex_ = durationTween_;
            movementEvent(armature_, MOVEMENT_START, movementID_);
        }
        break;
    case LOOP_FINISHING:
    case LOOP_SINGLE_FRAME:
        currentPercent_ = 1.0f;
        isComplete_ = true;
        isPlaying_ = false;
        // Queued before the list moves on, since play() replaces movementID_ and the event must
        // carry the finished movement's name.
        movementEvent(armature_, MOVEMENT_COMPLETE, movementID_);
        updateMovementList();
        break;
    case LOOP_REPEAT_BLENDING:
        loopType_ = LOOP_REPEAT;
        currentPercent_ = std::fmod(currentPercent_, 1.0f);
        // The zero check matters because fmod by 0 yields NaN. Frame 10 with nextFrameIndex_ 8
        // wraps to 2.
        currentFrame_ = nextFrameIndex_ == 0 ? 0.0f : std::fmod(currentFrame_, static_cast<float>(nextFrameIndex_));
        // At least 1, which gives the wrap in the repeating case a usable divisor.
        nextFrameIndex_ = durationTween_ > 0 ? durationTween_ : 1;
        movementEvent(armature_, MOVEMENT_START, movementID_);
        break;
    default:
        if (nextFrameIndex_ > 0) currentFrame_ = std::fmod(currentFrame_, static_cast<float>(nextFrameIndex_));
        toIndex_ = 0;
        movementEvent(armature_, MOVEMENT_LOOP_COMPLETE, movementID_);
        break;
    }
}

void ArmatureAnimation::updateMovementList() {
    if (!onMovementList_ || movementList_.empty()) return;
    if (movementListLoop_) {
        if (movementIndex_ >= movementList_.size()) movementIndex_ = 0;
        // Loop 0 overrides the movement's own setting: a repeating movement would never complete,
        // and the list would not advance.
        play(movementList_[movementIndex_], movementListDurationTo_, 0);
        // In a list of three, playing entry 2 raises the index to 3, which wraps to 0. Without
        // looping, the index stays at the list's size and nothing more starts.
        if (++movementIndex_ >= movementList_.size()) movementIndex_ = 0;
    } else if (movementIndex_ < movementList_.size()) {
        play(movementList_[movementIndex_], movementListDurationTo_, 0);
        ++movementIndex_;
    }
    // Restores what play() cleared, so the next completion continues the list.
    onMovementList_ = true;
}

}  // namespace wrenkit
