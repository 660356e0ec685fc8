#pragma once

#include <cstdint>

#include "Kestrel/src/common/HashString.h"
#include "src/fight/grid/Path.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/behaviors/Behavior.h"

// Walks an agent by path to a cell, leg by leg, each leg timed by its length over the
// agent's speed; finished (2) on arrival. A cell the agent cannot reach puts it there
// at once.
class Behavior_MoveToPosition : public Behavior {
public:
    explicit Behavior_MoveToPosition(AgentObject* agent);
    ~Behavior_MoveToPosition() override;

    void enter() override;
    int32_t update(int32_t state, float seconds) override;
    const kestrel::HashString& getName() const override { return name(); }
    static const kestrel::HashString& name();

    // Set by the owner before enter.
    XPoint<int> destination{0, 0};

    const XPoint<float>& waypoint() const { return waypoint_; }
    const Path* path() const { return path_.get(); }

    // The agent's scene object where the agent stands, walking in its facing.
    static void showWalk(AgentObject* agent);

private:
    // The next cell of the path as the waypoint, with the leg's velocity and time.
    void startLeg(XPoint<int> cell);
    void headForWaypoint();

    XPoint<float> waypoint_;
    XPoint<float> velocity_;
    PathPtr path_;
    float legTime_ = 0.0f;
};
