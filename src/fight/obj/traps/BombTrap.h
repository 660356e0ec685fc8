#pragma once

#include <cstdint>

#include "src/fight/obj/traps/TrapAgent.h"

// The explosive trap ("ExplosiveElf"). On its first update it arms the square of cells
// within its trigger radius; a walker entering one sets it off and the fuse burns. When
// the fuse is out it explodes: the cells within its damage radius leave its trigger
// range and carry its damage for one tick, which every walker standing there on the
// next tick takes once; the update after that the trap is removed. A bomb explodes
// once. Cells of a trigger square wider than the damage square keep their entries,
// which a removed bomb no longer heeds.
class BombTrap : public TrapAgent {
public:
    explicit BombTrap(GameObject* object);

    void update(int32_t state, float dt) override;
    // The trigger square: cells from (x - r, y - r) to (x + r + 1, y + r + 1) of the
    // trap's cell, those on the grid.
    void registerRanges();

    float damage = 0.0f;
    // Seconds left; 0 once exploded.
    float fuse = 0.0f;
    // Cells.
    int32_t triggerRadius = 0;
    int32_t damageRadius = 0;
    // From a second counter of the process: 1 for the first bomb, then 2, ...
    int32_t bombSerial = 0;
    uint8_t rangesSet = 0;
    uint8_t exploded = 0;

private:
    // Calls `visit` with every cell of the square of radius `r` round the trap's cell
    // that lies on the grid.
    template <typename Visit>
    void forEachCell(int32_t r, Visit&& visit);
    void explode();
};
