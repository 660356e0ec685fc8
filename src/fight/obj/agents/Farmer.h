#pragma once

#include <cstdint>

#include "src/fight/obj/agents/SoldierBase.h"

class HomeMoveBody;

// A villager that strolls from building to building, rests in the town hall, and runs
// to the town hall's door once when an attack on the base starts, where it stays.
class Farmer : public SoldierBase {
public:
    explicit Farmer(GameObject* object);
    ~Farmer() override;

    // Makes the walking body on the first update; runs to the town hall once a battle
    // runs. The body itself is stepped by its group.
    void update(int32_t state, float dt) override;
    // Walks to the agent on the cell, shown; `flag` turns it to face the scene there.
    void walkTo(int32_t x, int32_t y, int32_t flag) override;

    HomeMoveBody* homeBody() { return homeMoveBody(); }

    // Set once the farmer has started running to the town hall.
    uint8_t fled = 0;
};
