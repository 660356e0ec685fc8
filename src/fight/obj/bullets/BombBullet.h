#pragma once

#include "src/fight/obj/bullets/BulletBase.h"

// A bomb: it flies and lands on its target like a single bullet. Its blast (`hit`)
// would reach every enemy within `blastRadius` of where it is; the flight does not set
// it off.
class BombBullet : public BulletBase {
public:
    BombBullet(AgentObject* shooter, AgentObject* target, const BulletData& record);

    // Every enemy within the blast radius of the bullet's point that the shot may hurt
    // (all of them for the god's shots) takes the damage; a catapult's shakes the
    // camera.
    void hit() override;

    float blastRadius = 0.0f;
};
