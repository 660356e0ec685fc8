/*
 * Maps spell class keys to buff kinds and keeps a buff's clock. The constructor turns the record's
 * milliseconds into seconds, so 2500 gives 2.5, and update adds up time until that is reached.
 */
#include "src/fight/obj/BuffBase.h"

#include "src/data/DataKeys.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/world/RecordValues.h"

int32_t BuffBase::kindOfSpell(uint32_t classKey) {
    if (classKey == DataKeys::FireBallSpell) return kFire;
    if (classKey == DataKeys::HealingSpell) return kHeal;
    if (classKey == DataKeys::StrengthenSpell) return kStrengthen;
    if (classKey == DataKeys::BerserkSpell) return kBerserk;
    if (classKey == DataKeys::IceSpell) return kFreeze;
    return 0;
}

BuffBase::BuffBase(int32_t kind, const IDatabaseObject* record, int32_t level, int32_t dropSide, float x, float y)
    : buffType(kind), dropPoint{x, y}, side(dropSide) {
    // Level 0 is the record's first level, so only the freeze's duration varies with the spell's
    // level.
    const int32_t durationLevel = kind == kFreeze ? level : 0;
    duration = static_cast<float>(record::toInt(record, DataKeys::Duration, durationLevel)) / 1000.0f;
}

BuffBase::~BuffBase() = default;

void BuffBase::update(float dt) {
    elapsed += dt;
    // The elapsed time is not reset here, so a further update reports the buff finished again.
    if (elapsed >= duration) SpellEffectMgr::instance().finish(this);
}

void BuffBase::apply() {}

void BuffBase::remove() {}
