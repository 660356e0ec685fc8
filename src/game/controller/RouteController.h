#pragma once

#include <cstdint>

#include "src/app/StandInCalls.h"

// The battle's air-ship routes, standing in until the routes arrive: the clean-up a
// reconnect asks of it and the troops boarded on the air ship being equipped are noted
// (StandInCalls); the ship takes as many troops as it has room for (any number unless
// told otherwise).
class RouteController {
public:
    void cleanUp() { StandInCalls::record("RouteController::cleanUp"); }
    // One troop of the record and level, with the marker its drop carries; false when
    // the ship has no room left.
    bool addTroop(uint32_t recordId, int32_t level, int32_t marker);
    // Room for that many more troops; -1: no limit.
    void setRoom(int32_t troops) { room_ = troops; }

private:
    int32_t room_ = -1;
};
