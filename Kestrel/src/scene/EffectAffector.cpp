/*
 * Turns elapsed milliseconds into a track's progress, going from waiting through running to done
 * and handing each value to the kind's own apply().
 */
#include "Kestrel/src/scene/EffectAffector.h"

#include <pugixml.hpp>

#include "Kestrel/src/scene/Effect.h"
#include "Kestrel/src/scene/NodeXml.h"

namespace kestrel {

bool EffectAffector::step(Effect* effect, uint32_t ms) {
    if (mState == DONE) return false;
    mElapsed = truncToInt32(double(mElapsed) + double(ms));
    if (mState == WAITING) {
        if (mElapsed >= mDelay) {
            mElapsed = 0;
            mState = RUNNING;
            effect->setVisible(true);
        }
        // Waiting ticks apply progress 0 too, so the source already holds the start values when it
        // is shown.
        apply(effect, 0.0f);
        return true;
    }
    // A run without length completes at once; nothing could divide by it.
    if (mTime <= 0) {
        mState = DONE;
        mElapsed = 0;
        apply(effect, 1.0f);
        return true;
    }
    if (mElapsed > mTime) {
        // With time 100 and loop 1, 90 ms plus a tick of 30 gives 120: the second run begins at
        // 20, progress 0.2. The next overrun ends the track. A loop of 0 or less gives a single
        // run.
        if (mLoop != 0 && mLoopsDone < mLoop) {
            ++mLoopsDone;
            mElapsed -= mTime;
        } else {
            mState = DONE;
            mElapsed = mTime;
        }
    }
    // A tick longer than a whole run would carry past the end of the next one.
    const float progress = float(mElapsed) / float(mTime);
    apply(effect, progress < 1.0f ? progress : 1.0f);
    return true;
}

void EffectAffector::reset() {
    mState = WAITING;
    mElapsed = 0;
    mLoopsDone = 0;
}

bool EffectAffector::load(const pugi::xml_node& element) {
    mDelay = xml::attrInt32(element, "delay", 0);
    mWait = xml::attrInt32(element, "wait", 0);
    mTime = xml::attrInt32(element, "time", 0);
    mLoop = xml::attrInt32(element, "loop", 0);
    return true;
}

void EffectAffector::copyTrackTo(EffectAffector& target) const {
    target.mDelay = mDelay;
    target.mWait = mWait;
    target.mTime = mTime;
    target.mLoop = mLoop;
    target.reset();
}

}  // namespace kestrel
