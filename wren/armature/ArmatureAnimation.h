#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "wren/armature/ProcessBase.h"
#include "wren/base/Vector.h"

namespace wrenkit {

class AnimationData;
class Armature;
class Bone;
class MovementData;
class Tween;

enum MovementEventType {
    MOVEMENT_START = 0,
    MOVEMENT_COMPLETE = 1,
    MOVEMENT_LOOP_COMPLETE = 2,
};

using SEL_MovementEventCallFunc = void (wren::Ref::*)(Armature*, MovementEventType, const std::string&);
using SEL_FrameEventCallFunc = void (wren::Ref::*)(Bone*, const std::string&, int, int);

// Plays an armature's movements: one tween per bone with key frames in the movement,
// a blend into the first frame, then passes played once or repeated; lists of
// movements; movement and frame events, queued while the bones move and delivered
// after all of them have.
class ArmatureAnimation : public ProcessBase {
public:
    using MovementEventFunction = std::function<void(Armature*, MovementEventType, const std::string&)>;
    // (bone, event name, key frame's index, frame played)
    using FrameEventFunction = std::function<void(Bone*, const std::string&, int, int)>;

    static ArmatureAnimation* create(Armature* armature);
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;

    virtual void setAnimationScale(float scale) { setSpeedScale(scale); }
    virtual float getAnimationScale() const { return getSpeedScale(); }
    // Multiplies every movement's own scale; 2 plays twice as fast.
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return speedScale_; }
    // Frames stay 1/60 s long.
    virtual void setAnimationInternal(float) {}

    // durationTo -1 and a loop below 0 take the movement's own; loop 0 plays once.
    // A name the animation does not have is ignored.
    virtual void play(const std::string& movementName, int durationTo = -1, int loop = -1);
    using ProcessBase::play;
    virtual void playByIndex(int index, int durationTo = -1, int loop = -1) { playWithIndex(index, durationTo, loop); }
    virtual void playWithIndex(int index, int durationTo = -1, int loop = -1);
    // Each entry plays once, the next starting when it completes; with `loop` the
    // list starts over.
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
    // Jumps to a frame of the current movement without raising the frame events
    // passed on the way; ignored outside the movement.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return animationData_; }
    virtual wren::Ref* getUserObject() { return userObject_; }
    virtual const wren::Ref* getUserObject() const { return userObject_; }
    virtual void setUserObject(wren::Ref* userObject);

    ssize_t getMovementCount() const;
    const std::string& getCurrentMovementID() const { return movementID_; }
    MovementData* getMovementData() const { return movementData_; }

    void setMovementEventCallFunc(wren::Ref* target, SEL_MovementEventCallFunc callFunc);
    void setFrameEventCallFunc(wren::Ref* target, SEL_FrameEventCallFunc callFunc);
    void setMovementEventCallFunc(MovementEventFunction function) { movementEventFunction_ = std::move(function); }
    void setFrameEventCallFunc(FrameEventFunction function) { frameEventFunction_ = std::move(function); }

    // Queue an event, when someone listens for its kind.
    void movementEvent(Armature* armature, MovementEventType type, const std::string& movementID);
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);
    bool isIgnoreFrameEvent() const { return ignoreFrameEvent_; }

protected:
    ArmatureAnimation() = default;

    void updateHandler() override;
    // Plays the next entry of an active movement list.
    void updateMovementList();

private:
    struct MovementEvent {
        Armature* armature;
        MovementEventType type;
        std::string movementID;
    };
    struct FrameEvent {
        Bone* bone;
        std::string frameEventName;
        int originFrameIndex;
        int currentFrameIndex;
    };

    bool hasMovementHandler() const { return (movementEventTarget_ && movementEventCallFunc_) || movementEventFunction_; }
    bool hasFrameHandler() const { return (frameEventTarget_ && frameEventCallFunc_) || frameEventFunction_; }

    AnimationData* animationData_ = nullptr;
    float speedScale_ = 1.0f;
    MovementData* movementData_ = nullptr;
    Armature* armature_ = nullptr;
    std::string movementID_;
    int toIndex_ = 0;
    wren::Vector<Tween*> tweenList_;
    bool ignoreFrameEvent_ = false;
    std::deque<FrameEvent> frameEventQueue_;
    std::deque<MovementEvent> movementEventQueue_;
    std::vector<std::string> movementList_;
    bool onMovementList_ = false;
    bool movementListLoop_ = false;
    unsigned movementIndex_ = 0;
    int movementListDurationTo_ = -1;
    wren::Ref* userObject_ = nullptr;
    wren::Ref* movementEventTarget_ = nullptr;
    SEL_MovementEventCallFunc movementEventCallFunc_ = nullptr;
    wren::Ref* frameEventTarget_ = nullptr;
    SEL_FrameEventCallFunc frameEventCallFunc_ = nullptr;
    MovementEventFunction movementEventFunction_;
    FrameEventFunction frameEventFunction_;
};

}  // namespace wrenkit
