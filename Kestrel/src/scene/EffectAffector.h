#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"

namespace pugi {
class xml_node;
}

namespace kestrel {

class Effect;

// One timed track of an effect: after its delay it runs for its time (and again
// for each extra loop), writing one property of the effect's source from its
// progress, 0 to 1.
class EffectAffector : public IBase {
public:
    enum State : int32_t { WAITING = 0, RUNNING = 2, DONE = 3 };

    ~EffectAffector() override = default;

    // Advances the track; false when it was already done. The first step after the
    // delay shows the source and applies progress 0; the overshoot past the delay is
    // dropped, the overshoot past a run carries into the next loop.
    bool step(Effect* effect, uint32_t ms);
    virtual void reset();
    virtual ref_ptr<EffectAffector> clone() const = 0;
    // The common keys, then the kind's own.
    virtual bool load(const pugi::xml_node& element);
    virtual void setTarget(const Vector2F&) {}
    virtual void setDelay(int32_t ms) { mDelay = ms; }
    virtual void apply(Effect* effect, float progress) = 0;

    State getState() const { return mState; }
    int32_t getDelay() const { return mDelay; }
    int32_t getTime() const { return mTime; }
    int32_t getElapsed() const { return mElapsed; }
    int32_t getLoop() const { return mLoop; }
    int32_t getLoopsDone() const { return mLoopsDone; }

protected:
    EffectAffector() = default;
    // The common values of a clone: what was read, with the progress of a reset.
    void copyTrackTo(EffectAffector& target) const;

    State mState = WAITING;
    int32_t mDelay = 0;
    int32_t mWait = 0;  // read and copied; playback does not use it
    int32_t mTime = 1000;
    int32_t mElapsed = 0;
    int32_t mLoop = 0;  // extra runs
    int32_t mLoopsDone = 0;
};

}  // namespace kestrel
