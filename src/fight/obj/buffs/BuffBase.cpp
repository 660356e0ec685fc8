/*
 * Holds what the buff kinds share: matching a spell's class key to a kind, reading its numbers,
 * keeping time and testing the distance from the drop point. make turns the key into a kind and
 * builds the matching subclass, whose constructor fills in the duration, steps and factors.
 * Updates then add up the elapsed time until the buff reports itself to the spell-effect manager.
 */
#include "src/fight/obj/buffs/BuffBase.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/src/common/MathUtil.h"
#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/obj/buffs/FireBuff.h"
#include "src/fight/obj/buffs/FrozenBuff.h"
#include "src/fight/obj/buffs/StrengthenBuff.h"
#include "src/fight/obj/buffs/TreatBuff.h"
#include "src/fight/obj/buffs/WildBuff.h"
#include "src/world/RecordValues.h"

float spellValue(const IDatabaseObject* record, uint32_t column, int32_t level) {
    const float value = record::toFloat(record, column, level);
    return std::isfinite(value) ? value : 0.0f;
}

float reversibleFactor(float factor) { return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f; }

int32_t BuffBase::kindOfSpell(uint32_t classKey) {
    if (classKey == DataKeys::FireBallSpell) return kFire;
    if (classKey == DataKeys::HealingSpell) return kHeal;
    if (classKey == DataKeys::StrengthenSpell) return kStrengthen;
    if (classKey == DataKeys::BerserkSpell) return kBerserk;
    if (classKey == DataKeys::IceSpell) return kFreeze;
    return 0;
}

std::unique_ptr<BuffBase> BuffBase::make(uint32_t classKey, const IDatabaseObject* record, int32_t level,
                                         int32_t side, float x, float y) {
    switch (kindOfSpell(classKey)) {
    case kFire: return std::make_unique<FireBuff>(record, level, side, x, y);
    case kHeal: return std::make_unique<TreatBuff>(record, level, side, x, y);
    case kStrengthen: return std::make_unique<StrengthenBuff>(record, level, side, x, y);
    case kBerserk: return std::make_unique<WildBuff>(record, level, side, x, y);
    case kFreeze: return std::make_unique<FrozenBuff>(record, level, side, x, y);
    default: return nullptr;
    }
}

BuffBase::BuffBase(int32_t kind, int32_t dropSide, float x, float y)
    : buffType(kind), dropPoint{x, y}, side(dropSide) {}

BuffBase::~BuffBase() = default;

void BuffBase::update(float dt) {
    if (reported_) return;
    elapsed += dt;
    if (elapsed >= duration) reportFinished();
}

void BuffBase::apply() {}

void BuffBase::remove() {}

void BuffBase::reportFinished() {
    if (reported_) return;
    // Set before the manager is told, so that a call back into this buff during finish cannot
    // report it again.
    reported_ = true;
    SpellEffectMgr::instance().finish(this);
}

const AgentList& BuffBase::attackers() { return AgentRegistry::instance().attackerUnits(); }

const AgentList& BuffBase::defence() { return AgentRegistry::instance().attackTargets(); }

// Compares squares and counts the border as inside: with a drop at (10, 10) and radiusSq 25, an
// agent at (13, 14) gives 9 + 16 = 25 and is in.
bool BuffBase::inArea(const XPoint<float>& position) const {
    const float dx = position.x - dropPoint.x;
    const float dy = position.y - dropPoint.y;
    return dx * dx + dy * dy <= radiusSq;
}

void BuffBase::readPeriodic(const IDatabaseObject* record, int32_t level) {
    modulus = spellValue(record, DataKeys::PreferredModulus, level);
    total = spellValue(record, DataKeys::TotalValue, level);
    const int32_t length = record::toInt(record, DataKeys::Duration, 0);
    const int32_t every = record::toInt(record, DataKeys::AttackSpeed, 0);
    duration = static_cast<float>(length) / 1000.0f;
    // The first test also keeps the division from dividing by 0; the second keeps ticks at 1 or
    // more, which perTick relies on.
    if (every > 0 && every <= length) {
        ticks = length / every;
        interval = static_cast<float>(every) / 1000.0f;
    } else {
        ticks = 1;
        interval = std::max(duration, 0.0f);
    }
    perTick = total / static_cast<float>(ticks);
}
