#pragma once

#include <cstdint>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"
#include "src/fight/obj/agents/AgentObject.h"

// A small state object that an agent's update forwards to every tick; behaviours nest,
// a parent starting children and reacting when they finish (result 2). Each class has
// one name, by which a parent tells its children apart.
class Behavior : public virtual kestrel::IBase {
public:
    static constexpr int32_t kFinished = 2;

    // The agent it drives is not held (the agent holds its behaviour); the target is.
    Behavior(AgentObject* agent, AgentObject* target);
    ~Behavior() override;

    virtual void enter() {}
    virtual void exit() {}
    // `state` is the fight state, `seconds` the tick; the result.
    virtual int32_t update(int32_t state, float seconds);
    virtual void setTarget(Behavior*) {}
    virtual const kestrel::HashString& getName() const = 0;

    int32_t result() const { return result_; }
    AgentObject* agent() const { return agent_; }
    AgentObject* target() const { return target_.get(); }

protected:
    AgentObject* agent_;
    int32_t result_ = 1;
    kestrel::ref_ptr<AgentObject> target_;
};
