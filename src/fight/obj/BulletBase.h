#pragma once

#include <cstdint>

#include "Kestrel/src/scene/Effect.h"

// A shot in flight: it lives in the bullet manager's list, is advanced once per fight
// tick after the agents and deals its damage by its own rule; the visible projectile is
// an effect whose end it listens to. This base flies nowhere and finishes when its
// effect ends; the kinds of the fight configuration come with their records.
class BulletBase : public kestrel::Effect::Listener {
public:
    BulletBase() = default;
    ~BulletBase() override = default;

    virtual void update(float dt);
    // The effect ended: the bullet is done.
    void onEffectFinished(kestrel::Effect* effect) override;

    // Dropped by the manager on its next walk.
    uint8_t finished = 0;
};
