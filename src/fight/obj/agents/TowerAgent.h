#pragma once

#include <cstdint>

#include "src/fight/obj/agents/AgentObject.h"

// The agent of a defence: while no battle runs it turns idly now and then; in a running
// battle its targeting system picks targets and fires. A tower being built or upgraded
// does neither. A tower of the class "TheSoulOfNature" starts hidden and shows itself
// to the first enemy in its reach.
class TowerAgent : public AgentObject {
public:
    // Its footprint and hit points from the object (which count toward the defence's
    // total), its targeting system; the first idle turn is drawn from the platform's
    // random numbers, which battles never read.
    explicit TowerAgent(GameObject* object);

    // A tower does not move.
    void activate(int32_t state) override;
    void update(int32_t state, float dt) override;
    // Takes the angle, normalised into [0, 360], as its facing and shows it: a body of
    // direction frames turns to it; turrets play their idle list once (direction 5), or
    // their attack list in the facing's direction, looping, when attacking.
    void setFacing(bool attacking, float angle);
    // Aims at `agent` when it may and is in reach: the old target loses the tower's
    // fire mark and `agent` gets it.
    virtual void aimAt(AgentObject* agent);

    // Seconds since the last idle turn.
    float idleTimer = 0.0f;
    // Seconds until the next, from 3 up to 8.
    float idleDelay = 0.0f;
    // Degrees, in [0, 360].
    float turnAngle = 0.0f;
};
