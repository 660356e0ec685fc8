#pragma once

#include <cstdint>

#include "src/fight/obj/agents/AgentObject.h"

// The agent of a building that does not fight: it has its hit points (which count
// toward the defence's total) and stills its work animations once a battle world is
// built.
class BuildingAgent : public AgentObject {
public:
    explicit BuildingAgent(GameObject* object);

    // Outside the home scene: collectors stop their work animation and hide their
    // collect and boost marks; training and defence buildings hide their work and
    // boost marks.
    void onFightStateChanged(int32_t state) override;
};
