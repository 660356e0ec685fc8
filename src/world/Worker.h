#pragma once

#include <cstdint>

#include "src/fight/XPoint.h"
#include "src/fight/obj/AgentObject.h"

// The agent of a builder: a walking unit of kind 10 sent from its hut to the building
// it works on. For now it keeps the cell it is sent to.
class Worker : public AgentObject {
public:
    explicit Worker(uint32_t classKey) : AgentObject(classKey) {
        kind = 10;
        moveKind = 1;
    }

    void setTargetCell(int32_t x, int32_t y) { targetCell_ = {x, y}; }
    const XPoint<int>& targetCell() const { return targetCell_; }

private:
    XPoint<int> targetCell_{-1, -1};
};
