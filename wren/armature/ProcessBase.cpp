/*
 * Turns elapsed time into a percent of the current phase, which updateHandler then acts on. The
 * clock moves only after play has cleared the pause and complete flags and while rawDuration_ is
 * above zero.
 */
#include "wren/armature/ProcessBase.h"

#include <cmath>

#include "wren/layout-readers/BinaryLayoutLoader.h"

namespace wrenkit {

void ProcessBase::play(int durationTo, int, int, int tweenEasing) {
    isComplete_ = false;
    isPause_ = false;
    isPlaying_ = true;
    currentFrame_ = 0.0f;
    // The first phase lasts `durationTo` frames.
    nextFrameIndex_ = durationTo;
    tweenEasing_ = tweenEasing;
}

void ProcessBase::pause() {
    isPause_ = true;
    isPlaying_ = false;
}

void ProcessBase::resume() {
    isPause_ = false;
    isPlaying_ = true;
}

void ProcessBase::stop() {
    isComplete_ = true;
    isPlaying_ = false;
}

void ProcessBase::update(float dt) {
    if (isComplete_ || isPause_ || rawDuration_ <= 0 || dt > 1.0f) return;
    if (nextFrameIndex_ <= 0) {
        currentPercent_ = 1.0f;
        currentFrame_ = 0.0f;
    } else {
        currentFrame_ += processScale_ * (dt / animationInternal_);
        // Taken before the wrap so the handler can see the phase end: frame 8 of 10 plus 3 gives
        // percent 1.1, then frame 1.
        currentPercent_ = currentFrame_ / static_cast<float>(nextFrameIndex_);
        currentFrame_ = std::fmod(currentFrame_, static_cast<float>(nextFrameIndex_));
    }
    updateHandler();
}

int ProcessBase::getCurrentFrameIndex() {
    // With 11 frames, percent 0.5 gives index 5 and percent 1 gives 10, the last.
    curFrameIndex_ = truncateToInt(currentPercent_ * (static_cast<float>(rawDuration_) - 1.0f));
    return curFrameIndex_;
}

void ProcessBase::gotoFrame(int frameIndex) {
    if (loopType_ == LOOP_ONCE_BLENDING) {
        loopType_ = LOOP_FINISHING;
    } else if (loopType_ == LOOP_REPEAT_BLENDING) {
        loopType_ = LOOP_REPEAT;
    }
    curFrameIndex_ = frameIndex;
    nextFrameIndex_ = durationTween_;
}

}  // namespace wrenkit
