/*
 * Animates one bone through the key frames of a movement. play sets up a blend from the current
 * pose or a direct start; each updateHandler call then turns currentPercent_ into a pose, along a
 * sine while blending and through updateFrameData afterwards. setBetween keeps an interval as a
 * start pose in from_ and a difference in between_, and tweenNodeTo writes from_ plus percent
 * times between_ into the bone's tween data. The interval indexes and durations are a cache that
 * play, gotoAndPlay and the end of a blend zero, so the search begins again at the first key
 * frame.
 */
#include "wren/armature/Tween.h"

#include <algorithm>
#include <cmath>

#include "wren/actions/TweenFunction.h"
#include "wren/armature/Armature.h"
#include "wren/armature/ArmatureAnimation.h"
#include "wren/armature/Bone.h"
#include "wren/armature/Datas.h"
#include "wren/armature/DisplayManager.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"

namespace wrenkit {

namespace {

constexpr double kTweenHalfPi = 1.5707963267948966;

}  // namespace

// The result is autoreleased, so a caller that keeps it must retain it.
Tween* Tween::create(Bone* bone) {
    auto* tween = new Tween();
    if (!tween->init(bone)) {
        delete tween;
        return nullptr;
    }
    tween->autorelease();
    return tween;
}

// Only the two working frames are owned; the bone, its tween data and the animation are borrowed.
Tween::~Tween() {
    wren::safeRelease(from_);
    wren::safeRelease(between_);
}

// A null bone still succeeds but leaves tweenData_ null, which makes play return at once.
bool Tween::init(Bone* bone) {
    wren::safeRelease(from_);
    wren::safeRelease(between_);
    from_ = new FrameData();
    between_ = new FrameData();
    bone_ = bone;
    tweenData_ = bone ? bone->getTweenData() : nullptr;
    if (tweenData_) tweenData_->displayIndex = -1;
    Armature* armature = bone ? bone->getArmature() : nullptr;
    animation_ = armature ? armature->getAnimation() : nullptr;
    return true;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing) {
    if (!movementBoneData || movementBoneData->frameList.empty() || !tweenData_) return;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    loopType_ = loop ? LOOP_REPEAT_BLENDING : LOOP_ONCE_BLENDING;
    totalDuration_ = 0;
    betweenDuration_ = 0;
    fromIndex_ = 0;
    toIndex_ = 0;

    // Compared before setMovementBoneData overwrites the old pointer.
    const bool otherMovement = movementBoneData != movementBoneData_;
    setMovementBoneData(movementBoneData);
    rawDuration_ = truncateToInt(movementBoneData->duration);

    FrameData* first = movementBoneData->getFrameData(0);
    // With the first key frame's display index on the tween data, setBetween sees both ends as
    // equally shown or hidden and computes a real blend. arriveKeyFrame also switches to that
    // display as the blend starts.
    tweenData_->displayIndex = first->displayIndex;
    // The tween data holds the pose relative to the rest pose already (the bone
    // composes the rest pose into its world pose only), so the blend starts from it
    // as it is.

    if (rawDuration_ == 0) {
        loopType_ = LOOP_SINGLE_FRAME;
        if (durationTo == 0) {
            setBetween(first, first);
        } else {
            setBetween(tweenData_, first);
        }
        frameTweenEasing_ = wren::tweenfunc::Linear;
    } else if (movementBoneData->frameList.size() > 1) {
        // Each bone stretches the movement by its own scale: 40 frames at scale 0.5 last 20.
        // updateHandler takes this length over once the blend ends.
        durationTween_ = truncateToInt(static_cast<float>(durationTween) * movementBoneData->scale);
        if (loop && movementBoneData->delay != 0.0f) {
            // A delayed bone enters a loop part way in: delay 0.25 blends towards the pose at 0.75
            // of the movement. updateFrameData fills from_ and between_ for that point, then
            // between_ doubles as scratch space for the target pose.
            setBetween(tweenData_, tweenNodeTo(updateFrameData(1.0f - movementBoneData->delay), between_));
        } else if (!otherMovement || durationTo == 0) {
            // Restarting the same movement, or asking for no blend time, goes straight to the
            // first key frame.
            setBetween(first, first);
        } else {
            setBetween(tweenData_, first);
        }
    } else {
        // One key frame: hold it, whatever the previous movement left behind.
        setBetween(first, first);
    }
    // Percent 0 writes the start pose now instead of waiting for the next update.
    tweenNodeTo(0.0f);
}

void Tween::gotoAndPlay(int frameIndex) {
    ProcessBase::gotoFrame(frameIndex);
    totalDuration_ = 0;
    betweenDuration_ = 0;
    fromIndex_ = 0;
    toIndex_ = 0;
    isPlaying_ = true;
    isComplete_ = false;
    isPause_ = false;
    // Dividing by rawDuration_ - 1 mirrors updateFrameData, which multiplies by it. With
    // rawDuration_ 21, frame 5 gives 5 / 20 = 0.25, and a nextFrameIndex_ of 40 puts currentFrame_
    // at 10. Lengths of 0 and 1 would give no usable divisor.
    currentPercent_ = rawDuration_ > 1 ? static_cast<float>(curFrameIndex_) / static_cast<float>(rawDuration_ - 1) : 0.0f;
    currentFrame_ = static_cast<float>(nextFrameIndex_) * currentPercent_;
}

void Tween::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    pause();
}

// Reaching 1 means the current phase is over, so the switch first moves to the next loop type and
// rebases percent; the pose is computed afterwards from the new state.
void Tween::updateHandler() {
    float percent = currentPercent_;
    if (percent >= 1.0f) {
        switch (loopType_) {
        case LOOP_ONCE_BLENDING:
            loopType_ = LOOP_FINISHING;
            if (durationTween_ <= 0) {
                percent = 1.0f;
                isComplete_ = true;
                isPlaying_ = false;
            } else {
                // Time past the blend's end is carried into the movement. Percent 1.2 of a
                // 10-frame blend is 2 frames over, which is 0.1 of a 20-frame movement, so
                // currentFrame_ becomes 2.
                percent = (percent - 1.0f) * static_cast<float>(nextFrameIndex_) / static_cast<float>(durationTween_);
                if (percent >= 1.0f) {
                    percent = 1.0f;
                    isComplete_ = true;
                    isPlaying_ = false;
                } else {
                    nextFrameIndex_ = durationTween_;
                    currentFrame_ = percent * static_cast<float>(durationTween_);
                    totalDuration_ = betweenDuration_ = fromIndex_ = toIndex_ = 0;
                }
            }
            break;
        case LOOP_FINISHING:
        case LOOP_SINGLE_FRAME:
            percent = 1.0f;
            isComplete_ = true;
            isPlaying_ = false;
            break;
        case LOOP_REPEAT_BLENDING: {
            loopType_ = LOOP_REPEAT;
            nextFrameIndex_ = durationTween_ > 0 ? durationTween_ : 1;
            const float delay = movementBoneData_ ? movementBoneData_->delay : 0.0f;
            if (delay != 0.0f) {
                // Matches the entry point play blended towards: delay 0.25 with 40 frames starts
                // at frame 30, percent 0.75.
                currentFrame_ = (1.0f - delay) * static_cast<float>(nextFrameIndex_);
                percent = currentFrame_ / static_cast<float>(nextFrameIndex_);
            } else {
                percent = 0.0f;
                currentFrame_ = 0.0f;
            }
            totalDuration_ = betweenDuration_ = fromIndex_ = toIndex_ = 0;
            break;
        }
        default:
            // Only the frame counter wraps, 42 of 40 becoming 2. percent stays at 1 or more for
            // this update, so without a delay updateFrameData still sees the movement's end and
            // can raise the last key frame's event.
            if (nextFrameIndex_ > 0) currentFrame_ = std::fmod(currentFrame_, static_cast<float>(nextFrameIndex_));
            break;
        }
        currentPercent_ = percent;
    }

    float tweenPercent = percent;
    if (percent < 1.0f && loopType_ < 0) {
        // The blend eases out along a sine.
        currentPercent_ = static_cast<float>(std::sin(percent * kTweenHalfPi));
        tweenPercent = currentPercent_;
    } else if (loopType_ >= 0) {
        tweenPercent = updateFrameData(percent);
    }
    // A key frame whose easing is TWEEN_EASING_MAX leaves the pose as it stands.
    if (frameTweenEasing_ != wren::tweenfunc::TWEEN_EASING_MAX) tweenNodeTo(tweenPercent);
}

// Reuses the cached interval while the time stays inside it. Otherwise it walks the key frames
// from toIndex_, raising events, and loads the new interval through setBetween.
float Tween::updateFrameData(float currentPercent) {
    if (!movementBoneData_ || movementBoneData_->frameList.empty()) return currentPercent_;
    if (currentPercent > 1.0f && movementBoneData_->delay != 0.0f) currentPercent = std::fmod(currentPercent, 1.0f);

    // Time in key frame units: percent 0.5 of rawDuration_ 21 is frame 10.
    const float playedTime = currentPercent * (static_cast<float>(rawDuration_) - 1.0f);
    const wren::Vector<FrameData*>& frames = movementBoneData_->frameList;
    const int length = static_cast<int>(frames.size());

    if (playedTime < static_cast<float>(totalDuration_) ||
        playedTime >= static_cast<float>(totalDuration_) + static_cast<float>(betweenDuration_)) {
        FrameData* firstFrame = frames.at(0);
        FrameData* lastFrame = frames.at(length - 1);
        if (playedTime < static_cast<float>(firstFrame->frameIndex)) {
            setBetween(firstFrame, firstFrame);
            return currentPercent_;
        }
        if (playedTime >= static_cast<float>(lastFrame->frameIndex)) {
            // The first update at or past the last key frame still walks, so that frame's event is
            // raised; later ones just hold its pose until the time drops back below it.
            if (passLastFrame_) {
                setBetween(lastFrame, lastFrame);
                return currentPercent_;
            }
            passLastFrame_ = true;
        } else {
            passLastFrame_ = false;
        }

        // Every key frame passed on the way raises its event, so a long step walks
        // them all. The walk ends within two rounds even for key frames out of order.
        FrameData* from = nullptr;
        FrameData* to = nullptr;
        int steps = 2 * length + 2;
        if (toIndex_ < 0 || toIndex_ >= length) toIndex_ = 0;
        // With key frames at 0, 5 and 10 and time 7, a walk from index 0 passes 0 and stops on 5
        // to 10. totalDuration_ and betweenDuration_ are then both 5, and the percent below is 2 /
        // 5 = 0.4.
        do {
            fromIndex_ = toIndex_;
            from = frames.at(fromIndex_);
            totalDuration_ = from->frameIndex;
            toIndex_ = fromIndex_ + 1 >= length ? 0 : fromIndex_ + 1;
            to = frames.at(toIndex_);
            if (!from->eventName.empty() && animation_ && !animation_->isIgnoreFrameEvent()) {
                animation_->frameEvent(bone_, from->eventName, from->frameIndex, truncateToInt(playedTime));
            }
            // After the last key frame `to` wraps to the first, so the loop condition alone would
            // start another round.
            if (playedTime == static_cast<float>(from->frameIndex) || (passLastFrame_ && fromIndex_ == length - 1)) {
                break;
            }
        } while ((playedTime < static_cast<float>(from->frameIndex) || playedTime >= static_cast<float>(to->frameIndex)) &&
                 --steps > 0);

        betweenDuration_ = clampedDifference(to->frameIndex, from->frameIndex);
        frameTweenEasing_ = from->tweenEasing;
        setBetween(from, to, false);
    }

    float percent = betweenDuration_ != 0
                        ? (playedTime - static_cast<float>(totalDuration_)) / static_cast<float>(betweenDuration_)
                        : 0.0f;
    // The key frame's own easing wins; Linear there falls back to the easing given to play.
    const int easing = frameTweenEasing_ != wren::tweenfunc::Linear ? frameTweenEasing_ : tweenEasing_;
    if (easing != wren::tweenfunc::Linear && easing != wren::tweenfunc::TWEEN_EASING_MAX && !passLastFrame_) {
        // The curves read up to eight parameters; a key frame may carry fewer.
        float params[8] = {};
        const int count = from_->easingParams ? std::min(from_->easingParamCount, 8) : 0;
        for (int i = 0; i < count; ++i) params[i] = from_->easingParams[i];
        percent = wren::tweenfunc::tweenTo(percent, easing, count > 0 ? params : nullptr);
    }
    return percent;
}

// Besides storing the interval, this applies the display, z order and blend function of `from`, so
// calling it counts as arriving at that key frame.
void Tween::setBetween(FrameData* from, FrameData* to, bool limit) {
    // A negative display index means nothing is shown. If either end is hidden, the pose holds at
    // the visible one instead of sliding to or from a pose nobody sees: from -1 to 0 stands at
    // `to` throughout.
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        from_->copy(to);
        between_->subtract(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        from_->copy(from);
        between_->subtract(to, to, limit);
    } else {
        from_->copy(from);
        between_->subtract(from, to, limit);
    }
    if (!from->isTween) {
        // A key frame that does not tween is taken over whole. isTween is then set again because
        // the tween data may be the start of the next blend, and tweenNodeTo would freeze that at
        // percent 0.
        tweenData_->copy(from);
        tweenData_->isTween = true;
    }
    arriveKeyFrame(from);
}

// `node` may be between_ itself, as in play; this works because each field is read before it is
// overwritten.
FrameData* Tween::tweenNodeTo(float percent, FrameData* node) {
    if (!node) node = tweenData_;
    if (!from_->isTween) percent = 0.0f;
    node->x = from_->x + percent * between_->x;
    node->y = from_->y + percent * between_->y;
    node->scaleX = from_->scaleX + percent * between_->scaleX;
    node->scaleY = from_->scaleY + percent * between_->scaleY;
    node->skewX = from_->skewX + percent * between_->skewX;
    node->skewY = from_->skewY + percent * between_->skewY;
    bone_->setTransformDirty(true);
    if (between_->isUseColorInfo) tweenColorTo(percent, node);
    return node;
}

// Differences may be negative: from 200 with between -100 at percent 0.25 gives 175. The bone is
// told once, after all four channels are written.
void Tween::tweenColorTo(float percent, FrameData* node) {
    node->a = truncateToInt(static_cast<float>(from_->a) + static_cast<float>(between_->a) * percent);
    node->r = truncateToInt(static_cast<float>(from_->r) + static_cast<float>(between_->r) * percent);
    node->g = truncateToInt(static_cast<float>(from_->g) + static_cast<float>(between_->g) * percent);
    node->b = truncateToInt(static_cast<float>(from_->b) + static_cast<float>(between_->b) * percent);
    bone_->updateColor();
}

void Tween::arriveKeyFrame(FrameData* keyFrameData) {
    if (!keyFrameData) return;
    DisplayManager* displayManager = bone_->getDisplayManager();
    // A display forced from outside the animation is kept; z order, blend function and child
    // movement still follow the key frame.
    if (!displayManager->isForceChangeDisplay()) displayManager->changeDisplayWithIndex(keyFrameData->displayIndex, false);
    tweenData_->zOrder = keyFrameData->zOrder;
    bone_->updateZOrder();
    bone_->setBlendFunc(keyFrameData->blendFunc);
    Armature* childArmature = bone_->getChildArmature();
    if (childArmature && !keyFrameData->movementName.empty()) {
        childArmature->getAnimation()->play(keyFrameData->movementName, -1, -1);
    }
}

}  // namespace wrenkit
