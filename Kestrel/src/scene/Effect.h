#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/scene/EffectAffector.h"
#include "Kestrel/src/scene/EffectSource.h"

namespace pugi {
class xml_node;
}

namespace kestrel {

class Node2D;

// One playable instance of a named effect of the effect file: a source animated by
// its affectors, placed at a position (or on a followed node), aimed at a target
// relative to it, optionally after a delay. Finishing starts its triggers where it
// ends, tells its listener and may shake the camera. The effect manager owns every
// instance and advances the playing ones.
class Effect : public virtual IBase {
public:
    // Told once when the effect it listens to finishes (never when it is freed).
    class Listener : public virtual IBase {
    public:
        ~Listener() override = default;
        virtual void onEffectFinished(Effect* effect) = 0;
    };

    explicit Effect(const HashString& name);
    ~Effect() override;

    // Flags, triggers, siblings, the source and the affectors of an effect element;
    // sources and affectors come from the manager's factories.
    void readBody(const pugi::xml_node& element);
    // Same name, lists, flags and delay; copies of the source and the affectors;
    // position, target, rotation and speed as constructed.
    ref_ptr<Effect> clone() const;
    // Before each play: drops the listener and resets everything.
    void restart(float factor);
    // One tick; true while the effect plays.
    bool update(uint32_t ms);
    // Starts the siblings beside this effect.
    void startSiblings();

    // The effect follows the node, which it holds until detached or attached to another.
    void attach(Node2D* node);
    void detach();
    Node2D* attachedNode() const { return mNode.get(); }
    void setPosition(const Vector2F& position) { mPosition = position; }
    const Vector2F& getPosition() const { return mPosition; }
    // Re-aims the affectors that have an end point.
    void setTarget(const Vector2F& target);
    const Vector2F& getTarget() const { return mTarget; }
    void setRotation(float degrees) { mRotation = degrees; }
    float worldRotation() const { return mRotation; }
    void setSpeed(float speed) { mSpeed = speed; }
    float getSpeed() const { return mSpeed; }
    // From the next play on.
    void setDelayTime(uint32_t ms) { mDelay = ms; }
    uint32_t getDelayTime() const { return mDelay; }
    bool getVisibe() const;
    void setVisible(bool visible);
    EffectSource* source() const { return mSource.get(); }
    // Ignored unless the file lets the effect have a listener.
    void setListener(Listener* listener);
    Listener* getListener() const { return mListener.get(); }

    const HashString& getName() const { return mName; }
    const std::vector<HashString>& siblingNames() const { return mSiblings; }
    const std::vector<HashString>& triggerNames() const { return mTriggers; }
    const std::vector<ref_ptr<EffectAffector>>& affectors() const { return mAffectors; }
    bool isFinished() const { return mFinished; }
    bool isListenerEnabled() const { return mEnableListener; }
    bool isInitAtTarget() const { return mInitAtTarget; }
    bool isShake() const { return mShake; }
    bool followsPosition() const { return mTranslate; }
    bool followsRotation() const { return mRotationFlag; }
    int32_t delayLeft() const { return mDelayLeft; }

private:
    friend class EffectMan;

    // Where effects started by this one are placed: the followed node's world
    // position (or the position) plus the source's offset.
    Vector2F anchor() const;
    void finish();

    HashString mName;
    std::vector<HashString> mSiblings;
    std::vector<HashString> mTriggers;
    Vector2F mPosition;
    Vector2F mTarget;
    float mRotation = 0.0f;
    ref_ptr<EffectSource> mSource;
    std::vector<ref_ptr<EffectAffector>> mAffectors;
    // Held: a script that attached a node may let it go without detaching it.
    ref_ptr<Node2D> mNode;
    bool mFinished = false;
    bool mTranslate = true;
    bool mRotationFlag = true;
    bool mEnableListener = false;
    bool mInitAtTarget = false;
    bool mShake = false;
    float mSpeed = 1.0f;
    uint32_t mDelay = 0;
    int32_t mDelayLeft = 0;
    ref_ptr<Listener> mListener;
    // The manager's bookkeeping: whether the effect plays, and its entry in the
    // manager's list of playing or idle effects.
    bool mPlaying = false;
    // The manager's pass that last advanced this instance.
    uint64_t mLastPass = 0;
    std::list<Effect*>::iterator mLink;
};

}  // namespace kestrel
