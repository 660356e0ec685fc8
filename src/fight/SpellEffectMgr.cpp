#include "src/fight/SpellEffectMgr.h"

SpellEffectMgr& SpellEffectMgr::instance() {
    static SpellEffectMgr manager;
    return manager;
}

void SpellEffectMgr::useSpell(uint32_t type, const IDatabaseObject* record, int32_t level, int32_t side, int32_t race,
                              float x, float y) {
    if (casts_.size() >= 64) casts_.erase(casts_.begin());
    casts_.push_back({type, record, level, side, race, x, y});
}
