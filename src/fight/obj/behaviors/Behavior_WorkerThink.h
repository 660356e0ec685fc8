#pragma once

#include <cstdint>

#include "Kestrel/src/common/HashString.h"
#include "src/fight/grid/XPoint.h"
#include "src/fight/obj/behaviors/Behavior.h"

class Worker;

// A worker's thinking: it walks to the building it is sent to and builds there while
// the building is under work, then walks back to its hut, where it disappears. While a
// battle runs it drops what it does and heads for the hut.
class Behavior_WorkerThink : public Behavior {
public:
    explicit Behavior_WorkerThink(Worker* worker);
    ~Behavior_WorkerThink() override;

    // Leaves what the worker does and walks to the agent (remembering its cell).
    void goTo(AgentObject* target);
    int32_t update(int32_t state, float seconds) override;
    // The child becomes the given behaviour.
    void setTarget(Behavior* child) override;
    const kestrel::HashString& getName() const override { return name(); }
    static const kestrel::HashString& name();

    Behavior* child() const { return child_.get(); }

private:
    Worker* worker() const;
    // The hut's agent, or null when the worker has no hut standing.
    AgentObject* hutAgent() const;
    void dropChild();

    kestrel::ref_ptr<Behavior> child_;
    XPoint<int> walkTarget_{-1, -1};
};
