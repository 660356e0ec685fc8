/*
 * Alternates between two shader names by calling the scripts, starting with shaderto and ending
 * with shader. Both the object's destruction and the end of the lifetime go through stop, so the
 * scripts get the closing shader before the target is cleared.
 */
#include "src/world/animations/ShaderChangeAnimation.h"

#include "src/world/ScriptObjects.h"
#include "src/world/objects/GameObject.h"

bool ShaderChangedAnimationPrototype::parse(const pugi::xml_node& element) {
    AnimationPrototype::parse(element);
    shader = element.attribute("shader").as_string();
    shaderto = element.attribute("shaderto").as_string();
    frameDelta = element.attribute("frameDelta").as_uint(0);
    life = element.attribute("life").as_uint(0);
    return true;
}

const ShaderChangedAnimationPrototype& ShaderChangeAnimation::shaders() const {
    // The cast relies on start having checked the type before it set prototype_.
    return static_cast<const ShaderChangedAnimationPrototype&>(*prototype_);
}

bool ShaderChangeAnimation::start(GameObject* object, const AnimationPrototype* prototype) {
    if (!object || !dynamic_cast<const ShaderChangedAnimationPrototype*>(prototype)) return false;
    prototype_ = prototype;
    frameTime_ = 0;
    target_ = object;
    setFrame(1);
    return true;
}

void ShaderChangeAnimation::setFrame(int32_t frame) {
    frame_ = frame;
    if (!target_) return;
    const std::string& shader = frame == 1 ? shaders().shaderto : shaders().shader;
    script::callWithObject("GameEntity.drawEdge", target_, 1,
                           [&](kestrel::ScriptSystem& s) { s.pushString(shader.c_str()); });
}

void ShaderChangeAnimation::stop(GameObject*) {
    if (!target_) return;
    // Comes before the target is cleared, since setFrame calls no script without one.
    setFrame(0);
    target_ = nullptr;
}

bool ShaderChangeAnimation::update(uint32_t milliseconds) {
    if (!target_) return false;
    if (target_->getStatus() == STATUS_DESTROYED) {
        stop(target_);
        return false;
    }
    const ShaderChangedAnimationPrototype& p = shaders();
    const uint64_t lived = uint64_t(lifeTime_) + milliseconds;
    lifeTime_ = static_cast<uint32_t>(std::min<uint64_t>(lived, UINT32_MAX));
    // A life of 120 with 60 ms ticks ends on the third tick, at 180, because 120 is not over the
    // limit.
    if (p.life != 0 && lived > p.life) {
        stop(target_);
        return false;
    }
    frameTime_ += milliseconds;
    if (frameTime_ >= p.frameDelta) {
        // The remainder carries over: with a frameDelta of 100 and 60 ms ticks, the switches fall
        // on ticks 2, 4 and 5.
        frameTime_ -= p.frameDelta;
        setFrame(1 - frame_);
    }
    return true;
}
