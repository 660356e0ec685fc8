#pragma once

#include <cstdint>
#include <vector>

#include "src/fight/obj/bullets/BulletBase.h"

// A chain: every tick it gathers enemies hop by hop from its target, each within
// `chainRadius` of the one before, and strikes them all with the full damage. A
// griffin's chain grows by one hop a tick from the target and keeps what it gathered,
// so each struck enemy is struck again on later ticks; other chains gather up to
// `maxHops` hops at once and start again from the target on the next tick. It strikes
// until its effect ends, or, without an effect, until its flight time has run out.
class ChainBullet : public BulletBase {
public:
    ChainBullet(AgentObject* shooter, AgentObject* target, const BulletData& record);

    // Lets go of the chain and empties it; the bullet goes on.
    void finish() override;
    void update(float dt) override;

    const std::vector<kestrel::ref_ptr<AgentObject>>& chain() const { return chain_; }

    float chainRadius = 0.0f;
    // The record's second value; held inside the int range when used.
    float maxHops = 0.0f;

private:
    bool inChain(const AgentObject* agent) const;
    // The first enemy, in list order, not yet in the chain and within the chain radius
    // of `from`; null when there is none.
    AgentObject* nextHop(const AgentObject& from) const;

    std::vector<kestrel::ref_ptr<AgentObject>> chain_;
};
