#pragma once

#include <cstdint>
#include <vector>

#include "src/fight/obj/traps/TrapAgent.h"

// The teleport trap ("TransferMatrix"): set off by a walker on its cells, it waits its
// delay, then marks the walkers that step on it, and on the tick after takes those
// standing on its cell off the field, small ones only (housing space up to 15), as long
// as they fit its capacity. Then it is removed.
class DeliverTrap : public TrapAgent {
public:
    explicit DeliverTrap(GameObject* object);

    void update(int32_t state, float dt) override;
    // Every attacking unit that holds the trap's serial, in list order.
    void collectVictims();
    void addVictim(AgentObject* agent);
    // Victims of 16 housing spaces or more in all are taken smallest first (a stable
    // order: ties keep the list's order).
    void orderVictims();

    std::vector<kestrel::ref_ptr<AgentObject>> victims;
    int32_t steps = 0;
    // The housing space it can take away.
    int32_t capacity = 0;
    int32_t victimSpace = 0;
    // Seconds.
    float delay = 0.0f;
    uint8_t fired = 0;
};
