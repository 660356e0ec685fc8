#pragma once

#include <cstdint>
#include <vector>

class IDatabaseObject;

// The live spells of a battle. For now it records the spells cast.
class SpellEffectMgr {
public:
    struct Cast {
        uint32_t type = 0;
        const IDatabaseObject* record = nullptr;
        int32_t level = 0;
        int32_t side = 0;
        int32_t race = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    static SpellEffectMgr& instance();

    // Starts the buff of a spell type at map coordinates (x, y).
    void useSpell(uint32_t type, const IDatabaseObject* record, int32_t level, int32_t side, int32_t race, float x,
                  float y);
    void clear() { casts_.clear(); }
    const std::vector<Cast>& casts() const { return casts_; }

private:
    SpellEffectMgr() = default;

    std::vector<Cast> casts_;
};
