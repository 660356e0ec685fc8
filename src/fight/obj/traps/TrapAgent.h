#pragma once

#include <cstdint>

#include "src/fight/obj/agents/AgentObject.h"

// The agent base of the traps and moat pieces. Traps do not look for their victims:
// the move bodies test the cells and trap ranges a unit crosses and set `activated`;
// the trap's own update then runs its effect. An armed trap (`hold` set) can be set
// off; once it is removed (its cells given back) it never is again. A removed trap is
// not dead: it stays in the registry's trap list for the rest of the battle.
//
// Traps are hidden in battles until they go off, and shown at home.
class TrapAgent : public AgentObject {
public:
    // The next serial number, a targeting system, and the scripts told that the trap
    // is idle (not for moat pieces).
    explicit TrapAgent(GameObject* object);

    // At home (state 1) the trap shows; otherwise it hides unless destroyed.
    void onFightStateChanged(int32_t state) override;
    // Does nothing: the kinds that act override it.
    void update(int32_t state, float dt) override;
    // Once: the trap's cells are given back and the statistics count it.
    void die() override;
    // Once: the scripts hear that the trap went off ("GameEntity.triggerTrap").
    virtual void trigger();

    // Whether a unit may set the trap off now: armed and not yet removed.
    bool armed() const { return hold != 0 && removed == 0; }

    // Taken from a counter of the process that grows by one per trap made, never reset:
    // replay checks name a trap by its registration number instead. Units keep the
    // serials of the traps they set off.
    int32_t serial = 0;
    uint8_t removed = 0;
    uint8_t activated = 0;
    uint8_t triggered = 0;

protected:
    // The trap joins the registry's trap list (oil, bomb, sky and teleport traps).
    void enlist();
};

// The trap of the agent, or null.
TrapAgent* asTrap(AgentObject* agent);
