#pragma once

#include <cstdint>

#include "Kestrel/src/common/HashString.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/behaviors/Behavior.h"

class Worker;

// A worker at its building: it works there, and every 8 to 12 seconds (the first time
// after 2) walks to another whole cell along the footprint's front edge, as long as
// the building is being built, upgraded or removed and stays on its cell. It ends
// (result 2) when that no longer holds or a battle runs.
class Behavior_Build : public Behavior {
public:
    static constexpr float kFirstWait = 2.0f;
    static constexpr float kMinWait = 8.0f;
    static constexpr float kMaxWait = 12.0f;

    Behavior_Build(Worker* worker, AgentObject* building);
    ~Behavior_Build() override;

    void enter() override;
    void exit() override;
    int32_t update(int32_t state, float seconds) override;
    const kestrel::HashString& getName() const override { return name(); }
    static const kestrel::HashString& name();

    // A point along the front (low-y) edge of a footprint of side `size` whose centre
    // is at `position` (cell coordinates), chosen by the random number `r`.
    static XPoint<float> wanderPoint(const XPoint<float>& position, int32_t size, int r);

    const XPoint<float>& point() const { return point_; }
    float wait() const { return wait_; }
    bool moving() const { return moving_; }

private:
    Worker* worker() const;
    bool buildingStillWorked() const;

    XPoint<int> cell_{-1, -1};
    XPoint<float> point_;
    float elapsed_ = 0.0f;
    float wait_ = kFirstWait;
    bool moving_ = false;
};
