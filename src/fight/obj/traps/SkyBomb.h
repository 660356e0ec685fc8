#pragma once

#include "src/fight/obj/traps/TrapAgent.h"

// The traps against fliers ("LightPillar", "MagicMissile"): a flying attacker within
// the trigger radius sets one off (the air move body checks) and takes its serial. On
// its next update it explodes once: a light pillar hurts every flier within its damage
// radius, a magic missile every unit holding its serial. Then it is removed.
class SkyBomb : public TrapAgent {
public:
    explicit SkyBomb(GameObject* object);

    void update(int32_t state, float dt) override;

    float damage = 0.0f;
    float radiusSq = 0.0f;
    float triggerRadiusSq = 0.0f;
};
