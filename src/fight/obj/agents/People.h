#pragma once

#include <cstdint>

#include "src/fight/obj/agents/SoldierBase.h"

// A villager of the home scene: it strolls about the base with a Behavior_Wander and
// does nothing else; no targeting system or move body runs for it.
class People : public SoldierBase {
public:
    explicit People(GameObject* object);
    ~People() override;

    void update(int32_t state, float dt) override;
    // Starts the stroll (on) or ends it, hiding the villager (off).
    void switchBehavior(bool on);
    // Sent away (the villagers' retreat): it stops strolling and walks by path to the
    // agent on the cell; `flag` turns it to face the scene there.
    void walkTo(int32_t x, int32_t y, int32_t flag) override;
};
