#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/agents/SoldierBase.h"

class GameObject;

// The agent of a builder: a small unit sent from its hut to the building it works on,
// where it works and wanders along the building's front while the building is built,
// upgraded or removed, and sent back to the hut when the work ends. Its thinking is a
// Behavior_WorkerThink; its update runs that and nothing else: the soldier's update
// would run the targeting system while a battle runs and send the builder into the
// fight.
class Worker : public SoldierBase {
public:
    explicit Worker(GameObject* object);
    ~Worker() override;

    void update(int32_t state, float seconds) override;
    // Its thinking alone walks it: a battle already sends it to its hut.
    void walkTo(int32_t, int32_t, int32_t) override {}

    // The agent standing on the battle grid's cell becomes the target, and the worker
    // walks to it; an empty cell (or one off the grid) clears the target and sends the
    // worker nowhere.
    void setTargetCell(int32_t x, int32_t y);
    void setTargetAgent(AgentObject* agent);
    AgentObject* targetAgent() const { return target_.get(); }

    // The view of the worker at its position: its scene object put there (cell
    // coordinates less half a cell, in scene units) with its draw order.
    void placeView();
    // Walking: placed, facing its angle, the walk playing.
    void showWalk();
    // Working: placed, the work playing toward the building.
    void showWork();
    // Velocity toward the point at the worker's speed, and the angle it faces.
    void headFor(const XPoint<float>& point);

private:
    kestrel::ref_ptr<AgentObject> target_;
};
