#pragma once

#include <cstdint>

#include "src/fight/XPoint.h"
#include "src/fight/obj/SoldierBase.h"

// The agent of a builder: a walking unit of kind 10 sent from its hut to the building
// it works on. Its update runs its behaviour only: a builder never joins a fight. For
// now it keeps the cell it is sent to.
class Worker : public SoldierBase {
public:
    explicit Worker(GameObject* object) : SoldierBase(object) {
        kind = 10;
        moveKind = 1;
    }

    void update(int32_t state, float dt) override { AgentObject::update(state, dt); }

    void setTargetCell(int32_t x, int32_t y) { targetCell_ = {x, y}; }
    const XPoint<int>& targetCell() const { return targetCell_; }

private:
    XPoint<int> targetCell_{-1, -1};
};
