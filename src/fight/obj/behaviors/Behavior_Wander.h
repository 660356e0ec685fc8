#pragma once

#include <cstdint>

#include "Kestrel/src/common/HashString.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/behaviors/Behavior.h"

class Behavior_MoveToPosition;

// A villager's stroll: walks to random cells of the base, pausing 3 to 5 seconds after
// about two walks in seven; never finishes by itself.
class Behavior_Wander : public Behavior {
public:
    explicit Behavior_Wander(AgentObject* agent);
    ~Behavior_Wander() override;

    // Shows the villager at a random cell and starts the first walk.
    void enter() override;
    // Hides the villager.
    void exit() override;
    int32_t update(int32_t state, float seconds) override;
    const kestrel::HashString& getName() const override { return name(); }
    static const kestrel::HashString& name();

    Behavior_MoveToPosition* child() const;
    bool pausing() const { return pausing_ != 0; }
    float pauseLeft() const { return pauseLeft_; }

    // A random cell of the grid; one under an agent becomes the cell in front of it.
    static XPoint<int> pickCell();

private:
    void nextLeg();

    kestrel::ref_ptr<Behavior> child_;
    uint8_t pausing_ = 0;
    float pauseLeft_ = 0.0f;
};
