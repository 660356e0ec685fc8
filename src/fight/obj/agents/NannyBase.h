#pragma once

#include <cstdint>

#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/agents/SoldierBase.h"

// The healer troop: it follows wounded friends instead of attacking and heals every
// wounded friend in a circle round the one it aims at. Its record's damage is negative,
// so its hits heal.
class NannyBase : public SoldierBase {
public:
    explicit NannyBase(GameObject* object);

    void update(int32_t state, float dt) override;
    // Whether the friend aimed at needs no more help (full hit points and nobody aiming
    // at it); then the body drops it and idles.
    bool targetSatisfied();
    // Heals the wounded friends in the circle round the last heal point.
    void healAround();
    // The targeting system's target becomes `agent` (when it differs), which starts a
    // new count of heals.
    void retarget(AgentObject* agent);

    // The centre of the heal circle: where the friend healed last stood.
    XPoint<float> healPoint;
    uint8_t hasHealPoint = 0;
    float healRadius = 0.0f;
    // A heal reached at least one friend since the last new target.
    uint8_t healedAny = 0;
    // Seconds since the last heal, at most the interval.
    float healTimer = 0.0f;
};
