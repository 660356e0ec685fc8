/*
 * Runs the clock shared by the animators, reports the end of a period and creates the concrete
 * kinds. advance adds a tick, then either wraps or stops and tells the native listener before the
 * script one. Script listeners are names, called through one caller shared by all animators and
 * only while the script era they were set in lasts.
 */
#include "Kestrel/src/scene/Animator.h"

#include "Kestrel/src/scene/ColorAnimator.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/ScaleAnimator.h"
#include "Kestrel/src/scene/ShaderChangedAnimator.h"
#include "Kestrel/src/script/LuaSupport.h"

namespace kestrel {
namespace {

IAnimatorScriptCaller* s_animatorScriptCaller = nullptr;

}  // namespace

Animator::~Animator() { forgetScriptOwnership(this); }

void Animator::setScriptCaller(IAnimatorScriptCaller* caller) { s_animatorScriptCaller = caller; }

IAnimatorScriptCaller* Animator::scriptCaller() { return s_animatorScriptCaller; }

void Animator::setScriptListener(const std::string& function) {
    scriptListener_ = function;
    scriptListenerEra_ = scriptEra();
}

ref_ptr<Animator> Animator::create(const pugi::xml_node& element, Node2D* node) {
    // Unlike the two creators below, this does not call setAnimator on the node; the returned
    // reference is the new animator's only one made here.
    ref_ptr<Animator> animator(new ScaleAnimator());
    if (!animator->load(element, node)) return {};
    return animator;
}

namespace {

ref_ptr<Animator> attached(Animator* animator, Node2D* node) {
    // Held before the node sees it, so the animator outlives whatever setAnimator does with its
    // own reference.
    ref_ptr<Animator> held(animator);
    if (node) node->setAnimator(animator);
    animator->setNode(node);
    return held;
}

}  // namespace

ref_ptr<Animator> Animator::createColorAnimator(Node2D* node) { return attached(new ColorAnimator(), node); }

ref_ptr<Animator> Animator::createShaderChangedAnimator(Node2D* node) {
    return attached(new ShaderChangedAnimator(), node);
}

bool Animator::advance(uint32_t ms, bool mayLoop) {
    // Added in 64 bits and capped, so a huge tick cannot wrap the clock back to a small value.
    const uint64_t elapsed = uint64_t(elapsed_) + ms;
    elapsed_ = elapsed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(elapsed);
    if (elapsed_ < period_) return false;
    if (mayLoop && loop_) {
        // The overshoot is kept for an even rhythm: period 100, elapsed 90 and a tick of 30 leave
        // 20.
        elapsed_ -= period_;
        return false;
    }
    // Settled before the listeners run, so one that starts the animator again is not overwritten
    // afterwards.
    playing_ = false;
    elapsed_ = period_;
    // Kept alive through the listeners, which may drop the node's reference; the caller
    // holds it for what it does after (see Node2D::update).
    ref_ptr<Animator> keep(getRefCount() > 0 ? this : nullptr);
    if (listener_) listener_->onAnimatorEnd(this);
    if (scriptListener_.empty() || !s_animatorScriptCaller) return true;
    if (scriptListenerEra_ != scriptEra()) {
        // Set by scripts whose state has closed since.
        scriptListener_.clear();
        return true;
    }
    // A copy: the listener may name another one.
    const std::string function = scriptListener_;
    s_animatorScriptCaller->callAnimatorListener(function, this);
    return true;
}

float Animator::progress() const {
    return period_ == 0 ? 1.0f : static_cast<float>(elapsed_) / static_cast<float>(period_);
}

}  // namespace kestrel
