#pragma once

#include <cstdint>

#include "Kestrel/src/common/HashString.h"
#include "src/fight/XPoint.h"
#include "src/fight/obj/Behavior.h"

class Worker;

// Walks a worker straight to the cell in front of an agent at the worker's speed,
// showing the walk; finished (result 2) on arrival. A target that moves to another
// cell is walked to again.
class Behavior_MoveToAgent : public Behavior {
public:
    Behavior_MoveToAgent(Worker* worker, AgentObject* target);
    ~Behavior_MoveToAgent() override;

    void enter() override;
    int32_t update(int32_t state, float seconds) override;
    const kestrel::HashString& getName() const override { return name(); }
    static const kestrel::HashString& name();

    const XPoint<float>& waypoint() const { return waypoint_; }

private:
    Worker* worker() const;

    XPoint<int> targetCell_{-1, -1};
    XPoint<float> waypoint_;
};
