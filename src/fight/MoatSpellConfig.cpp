/*
 * Loads the moat spells' per-level lists from a data record and answers lookups by moat level. The
 * shared instance loads itself on first use, once the world has its data, and the four lists are
 * filled together so that they have equal length. Lookups outside the lists fall back to fixed
 * values instead of failing.
 */
#include "src/fight/MoatSpellConfig.h"

#include <algorithm>

#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"

namespace {

// The sign is tested before the cast, as a negative index would turn into a huge size. Lists count
// from 0: with six levels loaded, 5 is the last that answers and 6 gives the fallback.
float entryOr(const std::vector<float>& list, int32_t index, float fallback) {
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : fallback;
}

}  // namespace

MoatSpellConfig& MoatSpellConfig::instance() {
    static MoatSpellConfig config;
    if (!config.loaded) {
        if (const DataCenter* data = GameWorld::instance().dateCenter()) config.load(data->data(DataKeys::Moat));
    }
    return config;
}

void MoatSpellConfig::load(const IDatabaseObject* record) {
    using namespace record;
    // Set before the null check, so a missing record also counts as loaded and instance() does not
    // ask again; the lists are then empty and the cooldowns keep their values.
    loaded = 1;
    reduction.clear();
    duration.clear();
    trapDuration.clear();
    damage.clear();
    if (!record) return;
    // Both cooldowns are stored in thousandths: 4500 becomes 4.5 seconds.
    freezeCooldown = static_cast<float>(toInt(record, DataKeys::FrozenTime, 0)) / 1000.0f;
    burnCooldown = toFloat(record, DataKeys::AttackSpeedDecreasePercentage, 0) / 1000.0f;
    // "MaxLevel" comes from a table that can be updated by download: no more levels
    // than the record has rows of these columns.
    int32_t rows = 0;
    for (uint32_t column : {DataKeys::ReductionPercentage, DataKeys::Duration, DataKeys::TrapDuration, DataKeys::Damage}) {
        rows = std::max(rows, levelCount(record, column));
    }
    rows = std::min<int32_t>(rows, static_cast<int32_t>(std::min<size_t>(record->values().size(), 1u << 16)));
    // With MaxLevel 10, a longest column of 6 and 24 values in the record, 6 levels are read. A
    // negative MaxLevel gives none, and rows is never below 0, which clamp needs.
    const int32_t levels = std::clamp(toInt(record, DataKeys::MaxLevel, 0), 0, rows);
    for (int32_t l = 0; l < levels; ++l) {
        reduction.push_back(toFloat(record, DataKeys::ReductionPercentage, l));
        duration.push_back(static_cast<float>(toInt(record, DataKeys::Duration, l)));
        trapDuration.push_back(toFloat(record, DataKeys::TrapDuration, l));
        damage.push_back(toFloat(record, DataKeys::Damage, l));
    }
}

void MoatSpellConfig::resetTimers() {
    freezeCooling = 0;
    burnCooling = 0;
    running = 0;
    total = 0.0f;
    freezeElapsed = 0.0f;
    burnElapsed = 0.0f;
}

float MoatSpellConfig::reductionAt(int32_t moatLevel) const { return entryOr(reduction, moatLevel, 1.0f); }

float MoatSpellConfig::durationAt(int32_t moatLevel) const { return entryOr(duration, moatLevel, 0.0f); }

float MoatSpellConfig::trapDurationAt(int32_t moatLevel) const { return entryOr(trapDuration, moatLevel, 0.0f); }

float MoatSpellConfig::damageAt(int32_t moatLevel) const { return entryOr(damage, moatLevel, 1.0f); }
