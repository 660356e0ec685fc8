#pragma once

#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/obj/buffs/BuffBase.h"

class AgentObject;

// The strengthen spell ("StrengthenSpell"): every "AttackSpeed" the defender's raises
// the maximum hit points of the defence's agents within "AttackRange" of the drop that
// no strengthen raised yet by "IncreasesMaximumLife" (their hit points rise by as
// much); when it ends it lowers those it raised, and only those, once, never to 0.
// The mark stays on them. The attacker's changes no agent.
class StrengthenBuff : public BuffBase {
public:
    StrengthenBuff(const IDatabaseObject* record, int32_t level, int32_t side, float x, float y);

    void update(float dt) override;
    // The attacker's: every attacking unit raised and marked.
    void apply() override;
    // Those it raised lowered again and unmarked.
    void remove() override;

    float factor = 0.0f;

    const std::vector<kestrel::ref_ptr<AgentObject>>& raised() const { return raised_; }

private:
    void raise(AgentObject& agent);
    // Every agent it raised lowered again, once.
    void restore();

    std::vector<kestrel::ref_ptr<AgentObject>> raised_;
};
