#pragma once

#include <cstdint>
#include <vector>

class IDatabaseObject;

// The moat spells' table and timers: per moat level the speed factor on a moat cell,
// how long the burning and the freezing spell last and the burning damage per second,
// read once from the record of the "Moat" class; and the state of the two spell
// buttons' cooldowns and of the running spell, which the fight loop advances.
class MoatSpellConfig {
public:
    // Read from the current race's data on first use (again on later uses while no
    // world is loaded).
    static MoatSpellConfig& instance();

    // Reads the table from the record; the timers keep their state. The level lists
    // hold no more levels than the record does.
    void load(const IDatabaseObject* record);
    // The cooldowns, the running flag and the running time back to their start; the
    // table stays.
    void resetTimers();

    // By moat level; a level outside the lists reads 1 for the factor and the damage
    // and 0 for the durations.
    float reductionAt(int32_t moatLevel) const;
    float durationAt(int32_t moatLevel) const;
    float trapDurationAt(int32_t moatLevel) const;
    float damageAt(int32_t moatLevel) const;

    uint8_t loaded = 0;
    uint8_t freezeCooling = 0;
    uint8_t burnCooling = 0;
    uint8_t running = 0;
    // The level the running spell's duration is read at.
    int32_t level = 6;
    // Seconds the running spell has lasted.
    float total = 0.0f;
    float freezeCooldown = 5.0f;
    float burnCooldown = 5.0f;
    float freezeElapsed = 0.0f;
    float burnElapsed = 0.0f;
    std::vector<float> reduction;
    std::vector<float> duration;
    std::vector<float> trapDuration;
    std::vector<float> damage;

private:
    MoatSpellConfig() = default;
};
