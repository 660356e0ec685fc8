#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/XPoint.h"
#include "src/fight/obj/AgentObject.h"

class Behavior;
class GameObject;

// The base of the battle's walking units. For now it carries what the worker and its
// behaviours use: a velocity and speed in cells per second, the active flag that
// target searches read, and the behaviour its update runs.
class SoldierBase : public AgentObject {
public:
    explicit SoldierBase(GameObject* object);
    ~SoldierBase() override;

    virtual void activate() { active = 1; }
    virtual void onFightStateChanged(int32_t) {}
    virtual void showHealEffect() {}
    virtual void hideHealEffect() {}
    // One fight tick: `state` is the fight state, `seconds` the tick's length.
    virtual void update(int32_t state, float seconds);
    virtual void takeDamage(float) {}
    virtual void deactivate() { active = 0; }

    Behavior* behavior() const { return behavior_.get(); }

    XPoint<float> velocity;
    float speed = 1.0f;
    // Target searches skip inactive agents.
    uint8_t active = 0;

protected:
    kestrel::ref_ptr<Behavior> behavior_;
};
