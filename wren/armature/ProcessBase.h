#pragma once

#include "wren/base/Ref.h"

namespace wrenkit {

// Playback states. The negative ones are the blend into a movement's first frame.
enum LoopType {
    // A movement of no frames: the clock never moves it.
    LOOP_SINGLE_FRAME = -4,
    LOOP_ONCE_BLENDING = -3,
    LOOP_REPEAT_BLENDING = -2,
    LOOP_REPEAT_BACK_BLENDING = -1,
    LOOP_REPEAT = 0,
    LOOP_REPEAT_BACK = 1,
    // The only pass of a movement played once.
    LOOP_FINISHING = 2,
};

// The clock shared by an armature's animation and its bones' tweens: frame time,
// counted in frames of 1/60 s scaled by processScale, becomes a percent of the
// current phase (the blend, then one pass), which updateHandler acts on.
class ProcessBase : public wren::Ref {
public:
    ProcessBase() = default;

    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    // Frames longer than a second are dropped, not caught up.
    virtual void update(float dt);
    virtual int getCurrentFrameIndex();

    virtual void setProcessScale(float processScale) { processScale_ = processScale; }
    virtual float getProcessScale() const { return processScale_; }
    virtual void setIsPause(bool pause) { isPause_ = pause; }
    virtual bool isPause() const { return isPause_; }
    virtual void setIsComplete(bool complete) { isComplete_ = complete; }
    virtual bool isComplete() const { return isComplete_; }
    virtual void setIsPlaying(bool playing) { isPlaying_ = playing; }
    virtual bool isPlaying() const { return isPlaying_; }
    virtual float getCurrentPercent() const { return currentPercent_; }
    virtual int getRawDuration() const { return rawDuration_; }

    // Skips the blend.
    virtual void gotoFrame(int frameIndex);

    int getLoopType() const { return loopType_; }
    float getCurrentFrame() const { return currentFrame_; }
    int getNextFrameIndex() const { return nextFrameIndex_; }
    int getDurationTween() const { return durationTween_; }

protected:
    virtual void updateHandler() {}

    float processScale_ = 1.0f;
    bool isPause_ = true;
    bool isComplete_ = true;
    bool isPlaying_ = false;
    float currentPercent_ = 0.0f;
    int rawDuration_ = 0;
    int loopType_ = LOOP_REPEAT_BACK;
    int tweenEasing_ = 0;
    float animationInternal_ = 1.0f / 60.0f;
    int durationTween_ = 0;
    float currentFrame_ = 0.0f;
    int curFrameIndex_ = 0;
    int nextFrameIndex_ = 0;
    bool isLoopBack_ = false;
};

}  // namespace wrenkit
