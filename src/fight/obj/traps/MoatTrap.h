#pragma once

#include "src/fight/obj/traps/TrapAgent.h"

// A moat piece ("Moat"): it only stands on its cell. The ground move body slows,
// burns and freezes the walkers that cross it under the moat spells; it is not in the
// registry's trap list, never shown or hidden by the fight state, and does nothing of
// its own.
class MoatTrap : public TrapAgent {
public:
    explicit MoatTrap(GameObject* object);

    void onFightStateChanged(int32_t state) override;
};
