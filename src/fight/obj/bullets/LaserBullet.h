#pragma once

#include "src/fight/obj/bullets/BulletBase.h"

// A laser: a line that sweeps along the shot's direction, hurting every enemy it passes
// within `reach` (the sweep's half-width) on the tick it passes, until it has swept
// `length`. One that does not move and has no effect ends by its flight time.
class LaserBullet : public BulletBase {
public:
    LaserBullet(AgentObject* shooter, AgentObject* target, const BulletData& record);

    void update(float dt) override;

    // The distance the sweep still travels.
    float length = 0.0f;
};
