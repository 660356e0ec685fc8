#include "src/fight/obj/bullets/ChainBullet.h"

#include <algorithm>

#include "Kestrel/src/common/MathUtil.h"
#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/agents/AgentObject.h"

ChainBullet::ChainBullet(AgentObject* shooter, AgentObject* target, const BulletData& record)
    : BulletBase(shooter, target, record), chainRadius(value1 * MapGrid::instance().cellSize()), maxHops(value2) {
    if (target) chain_.emplace_back(target);
}

void ChainBullet::finish() {
    std::vector<kestrel::ref_ptr<AgentObject>> dropped;
    dropped.swap(chain_);
}

bool ChainBullet::inChain(const AgentObject* agent) const {
    return std::any_of(chain_.begin(), chain_.end(), [agent](const auto& link) { return link.get() == agent; });
}

AgentObject* ChainBullet::nextHop(const AgentObject& from) const {
    const float radiusSq = chainRadius * chainRadius;
    // The distance first: most enemies are out of reach, and it is the cheaper test.
    for (const auto& agent : enemies()) {
        if (!agent) continue;
        const float dx = agent->position.x - from.position.x;
        const float dy = agent->position.y - from.position.y;
        if (dx * dx + dy * dy <= radiusSq && !inChain(agent.get())) return agent.get();
    }
    return nullptr;
}

void ChainBullet::update(float dt) {
    // Held for the tick: a struck agent's death may reach the scripts.
    const kestrel::ref_ptr<AgentObject> from = target();
    if (from) {
        if (shooterClass == DataKeys::Griffin) {
            if (AgentObject* hop = nextHop(*from)) chain_.emplace_back(hop);
        } else {
            // Each hop joins the chain, so the walk ends after as many hops as there are
            // enemies, however many the record allows.
            const int32_t hops = kestrel::truncToInt32(maxHops);
            const AgentObject* q = from.get();
            for (int32_t i = 0; i < hops; ++i) {
                AgentObject* hop = nextHop(*q);
                if (!hop) break;
                chain_.emplace_back(hop);
                q = hop;
            }
        }
    }
    // A copy: a death may change the chain through the scripts.
    const std::vector<kestrel::ref_ptr<AgentObject>> struck = chain_;
    for (const auto& agent : struck) {
        if (agent && !agent->dead) agent->takeDamage(nullptr, damage);
    }
    // A griffin's chain stays and grows; the others gather again from the target.
    if (shooterClass != DataKeys::Griffin) finish();
    if (effectBound()) return;
    flightTime -= dt;
    if (flightTime <= 0.0f) {
        finish();
        BulletBase::finish();
    }
}
