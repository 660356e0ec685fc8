#pragma once

#include <cstdint>

#include "Kestrel/src/common/HashString.h"
#include "src/fight/grid/Path.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/behaviors/Behavior.h"

class Worker;

// Walks a worker by path, cell by cell at its speed, to the cell in front of an agent,
// showing the walk; finished (result 2) on arrival. A target that moves to another
// cell is walked to again; one the worker cannot reach puts it beside the target at
// once.
class Behavior_MoveToAgent : public Behavior {
public:
    Behavior_MoveToAgent(Worker* worker, AgentObject* target);
    ~Behavior_MoveToAgent() override;

    void enter() override;
    int32_t update(int32_t state, float seconds) override;
    const kestrel::HashString& getName() const override { return name(); }
    static const kestrel::HashString& name();

    const XPoint<float>& waypoint() const { return waypoint_; }
    // The cells still to walk, or null.
    const Path* path() const { return path_.get(); }

private:
    Worker* worker() const;
    // The next cell of the path as the waypoint, and the worker heading for it.
    void stepTo(XPoint<int> cell);

    XPoint<int> targetCell_{-1, -1};
    XPoint<float> waypoint_;
    PathPtr path_;
};
