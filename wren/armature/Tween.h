#pragma once

#include "wren/armature/ProcessBase.h"

namespace wrenkit {

class ArmatureAnimation;
class Bone;
class FrameData;
class MovementBoneData;

// A bone's animator: finds the two key frames around the current time, eases between
// them and writes the pose into the bone's tween data, switching displays and raising
// frame events as it passes key frames.
class Tween : public ProcessBase {
public:
    static Tween* create(Bone* bone);
    ~Tween() override;

    virtual bool init(Bone* bone);

    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    using ProcessBase::play;
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    virtual void setMovementBoneData(MovementBoneData* data) { movementBoneData_ = data; }
    virtual MovementBoneData* getMovementBoneData() const { return movementBoneData_; }
    void setAnimation(ArmatureAnimation* animation) { animation_ = animation; }
    ArmatureAnimation* getAnimation() const { return animation_; }

    const FrameData* getFrom() const { return from_; }
    const FrameData* getBetween() const { return between_; }

protected:
    Tween() = default;

    void updateHandler() override;
    // The eased percent of the current interval, after finding the interval.
    virtual float updateFrameData(float currentPercent);
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    // `node` (the tween data when null) becomes from + percent x between.
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    virtual void arriveKeyFrame(FrameData* keyFrameData);

private:
    MovementBoneData* movementBoneData_ = nullptr;
    FrameData* tweenData_ = nullptr;
    FrameData* from_ = nullptr;
    FrameData* between_ = nullptr;
    Bone* bone_ = nullptr;
    int frameTweenEasing_ = 0;
    int betweenDuration_ = 0;
    int totalDuration_ = 0;
    int fromIndex_ = 0;
    int toIndex_ = 0;
    ArmatureAnimation* animation_ = nullptr;
    bool passLastFrame_ = false;
};

}  // namespace wrenkit
