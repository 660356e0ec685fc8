#pragma once

#include <cstdint>
#include <map>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/obj/agents/AgentObject.h"

// What the battle grid knows of one cell: whether an agent's footprint covers it,
// the walkable strip along that footprint's edge, and the traps that reach it.
struct SCellInfo {
    // The cell lies on that edge of a footprint whose solid part begins inside it; a
    // unit in the cell keeps below (low) or above (high) the matching border.
    uint8_t onLowXEdge = 0;
    uint8_t onHighXEdge = 0;
    uint8_t onLowYEdge = 0;
    uint8_t onHighYEdge = 0;
    // Under the footprint of an agent other than a moat piece.
    uint8_t blocked = 0;
    // The borders below are set: a blocked cell with a border can still be entered.
    uint8_t hasBorder = 0;
    uint8_t hasBombPower = 0;
    uint8_t inTrapRange = 0;
    // Cell coordinates; -1 when unset.
    float lowXBorder = -1.0f;
    float highXBorder = -1.0f;
    float lowYBorder = -1.0f;
    float highYBorder = -1.0f;
    kestrel::ref_ptr<AgentObject> agent;
    // The explosive traps whose blast covers the cell, and the damage each deals here,
    // by the trap's serial number.
    std::map<int32_t, kestrel::ref_ptr<AgentObject>> trapRanges;
    std::map<int32_t, float> bombPowers;

    void resetRangeList(int32_t serial) {
        trapRanges.erase(serial);
        if (trapRanges.empty()) inTrapRange = 0;
    }
    void resetBombPower(int32_t serial) {
        bombPowers.erase(serial);
        if (bombPowers.empty()) hasBombPower = 0;
    }
    // Borders and flags unset, no agent, no traps.
    void reset() { *this = SCellInfo(); }
};
