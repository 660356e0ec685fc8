#pragma once

#include "src/fight/obj/traps/TrapAgent.h"

// Oil ("OilTrap"): once a walker has stepped on it, it burns the walkers on its cells
// within its radius (the ground move body deals the burn) until its time runs out.
class OilTrap : public TrapAgent {
public:
    explicit OilTrap(GameObject* object);

    // Once set off: the scripts told, the time runs down; at its end the trap is
    // removed, which ends the burning.
    void update(int32_t state, float dt) override;

    // Seconds of burning left.
    float remaining = 0.0f;
    // Per second.
    float damage = 0.0f;
    float radiusSq = 0.0f;
};
