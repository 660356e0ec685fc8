/*
 * Carries a single play of an effect from restart to end. Restart must come before the first
 * update; each update then counts down the delay, steps the affectors, which write into the
 * source, and hands the source its position and rotation. Once the affectors and the source are
 * done, the triggers are started, the listener told and the camera shaken, in that order. Triggers
 * and siblings are taken from the manager's idle instances, so one is skipped when no instance of
 * it is idle.
 */
#include "Kestrel/src/scene/Effect.h"

#include <pugixml.hpp>

#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/scene/CameraShakerInstance.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/NodeXml.h"
#include "Kestrel/src/script/LuaSupport.h"

namespace kestrel {
namespace {

void readNames(const pugi::xml_node& list, std::vector<HashString>& names) {
    for (const pugi::xml_node& item : list.children()) names.emplace_back(item.attribute("value").value());
}

}  // namespace

Effect::Effect(const HashString& name) : mName(name) {}

// The manager frees its effects when it is emptied: the scripts may still hold one.
Effect::~Effect() { forgetScriptOwnership(this); }

void Effect::attach(Node2D* node) { mNode = node; }

void Effect::detach() { mNode = nullptr; }

void Effect::readBody(const pugi::xml_node& element) {
    readNames(element.child("TriggerArrary"), mTriggers);
    readNames(element.child("SiblingArrary"), mSiblings);
    mTranslate = xml::attrBool(element, "translate", true);
    mRotationFlag = xml::attrBool(element, "rotation", true);
    mEnableListener = xml::attrBool(element, "enableListener", false);
    // unsigned long is 64 bits wide on some platforms; a longer delay is held at the largest
    // 32-bit value.
    const unsigned long delay = xml::attrUnsigned(element, "delay", 0);
    mDelay = delay > UINT32_MAX ? UINT32_MAX : uint32_t(delay);
    mInitAtTarget = xml::attrBool(element, "initAtTarget", false);
    mShake = xml::attrBool(element, "shake", false);

    EffectMan* manager = EffectMan::instance();
    if (const pugi::xml_node sourceElement = element.child("source")) {
        mSource = manager->createEffectSource(sourceElement.attribute("type").value());
        if (mSource) mSource->load(sourceElement);
    }
    for (const pugi::xml_node& affectorElement : element.children("affector")) {
        ref_ptr<EffectAffector> affector = manager->createEffectAffector(affectorElement.attribute("type").value());
        if (!affector) continue;
        affector->load(affectorElement);
        mAffectors.push_back(affector);
    }
}

ref_ptr<Effect> Effect::clone() const {
    ref_ptr<Effect> copy(new Effect(mName));
    copy->mSiblings = mSiblings;
    copy->mTriggers = mTriggers;
    copy->mTranslate = mTranslate;
    copy->mRotationFlag = mRotationFlag;
    copy->mEnableListener = mEnableListener;
    copy->mInitAtTarget = mInitAtTarget;
    copy->mShake = mShake;
    copy->mDelay = mDelay;
    if (mSource) copy->mSource = mSource->clone();
    copy->mAffectors.reserve(mAffectors.size());
    for (const ref_ptr<EffectAffector>& affector : mAffectors) copy->mAffectors.push_back(affector->clone());
    return copy;
}

// Position, target, rotation, speed and the attached node stay as the last play left them. With a
// delay, the source is started by the update in which the delay runs out.
void Effect::restart(float factor) {
    mListener = nullptr;
    mFinished = false;
    mDelayLeft = truncToInt32(double(mDelay));
    if (mSource) mSource->restart(factor);
    for (ref_ptr<EffectAffector>& affector : mAffectors) affector->reset();
    if (mDelay == 0 && mSource) mSource->start();
}

bool Effect::update(uint32_t ms) {
    // Finished (perhaps by the 0 ms step that started it): it does not step again, so
    // its triggers and its listener are told once, until it is played anew.
    if (mFinished) return false;
    if (mDelay != 0 && mDelayLeft >= 1) {
        // With 30 ms left, a tick of 50 gives -20: the source starts and the affectors step by the
        // remaining 20 ms.
        mDelayLeft = truncToInt32(double(mDelayLeft) - double(ms));
        if (mDelayLeft > 0) return true;
        // What is left of the tick after the delay ran out.
        ms = uint32_t(-int64_t(mDelayLeft));
        if (mSource) mSource->start();
    }
    if (mSource) {
        // Finished only when every affector was done before this tick began; each
        // one still steps.
        mFinished = true;
        for (ref_ptr<EffectAffector>& affector : mAffectors) {
            const bool active = affector->step(this, ms);
            // step() still returns true on the tick that completes a track, so the effect ends a
            // tick later at the earliest. With no affectors the source alone decides.
            mFinished = mFinished && !active;
        }
        if (mTranslate) mSource->setPosition(mNode ? mNode->getWorldTransform().origin() : mPosition);
        // Comes after the affectors, since a thrown translate track sets mRotation in its step.
        if (mRotationFlag) mSource->setRotation(mRotation);
        mFinished = mFinished && mSource->isDone();
    }
    if (mFinished) finish();
    return !mFinished;
}

Vector2F Effect::anchor() const {
    const Vector2F base = mNode ? mNode->getWorldTransform().origin() : mPosition;
    return base + (mSource ? mSource->getOffset() : Vector2F());
}

void Effect::finish() {
    EffectMan* manager = EffectMan::instance();
    for (const HashString& name : mTriggers) {
        Effect* next = manager->newEffect(name.id(), 1.0f);
        // From position (100, 50) with a source offset of (20, 0), the next effect starts at (120,
        // 50); if that one is marked initAtTarget and this one's target is (30, 0), it starts at
        // (150, 50).
        if (next) next->setPosition(next->mInitAtTarget ? anchor() + mTarget : anchor());
    }
    if (mListener) {
        // A play's listener never outlives the play; held here through its call.
        ref_ptr<Listener> listener = mListener;
        // Cleared before the call, so that a listener set during the callback for a new play is
        // not wiped afterwards.
        mListener = nullptr;
        listener->onEffectFinished(this);
    }
    if (mShake) {
        if (CameraShakerInstance* shaker = manager->getCameraShaker()) shaker->onShakeStart();
    }
}

void Effect::startSiblings() {
    EffectMan* manager = EffectMan::instance();
    for (const HashString& name : mSiblings) {
        Effect* sibling = manager->newEffect(name.id(), 1.0f);
        if (!sibling) continue;
        sibling->setPosition(anchor());
        // The position has to be set before this 0 ms step, which hands it to the source; a
        // sibling without delays then shows progress 0 at once.
        sibling->update(0);
    }
}

void Effect::setTarget(const Vector2F& target) {
    mTarget = target;
    for (ref_ptr<EffectAffector>& affector : mAffectors) affector->setTarget(target);
}

bool Effect::getVisibe() const { return mSource && mSource->getVisible(); }

void Effect::setVisible(bool visible) {
    if (mSource) mSource->setVisible(visible);
}

void Effect::setListener(Listener* listener) {
    // Restart drops the listener, so it has to be set after the effect is taken from the manager.
    if (mEnableListener) mListener = listener;
}

}  // namespace kestrel
