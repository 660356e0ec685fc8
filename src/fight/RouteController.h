#pragma once

#include <cstdint>

// The battle's air-ship routes, standing in until they arrive: the troops boarded on
// the air ship being equipped are noted (StandInCalls), and the ship takes as many as
// it has room for (any number unless told otherwise).
class RouteController {
public:
    // One troop of the record and level, with the marker its drop carries; false when
    // the ship has no room left.
    bool addTroop(uint32_t recordId, int32_t level, int32_t marker);
    // Room for that many more troops; -1: no limit.
    void setRoom(int32_t troops) { room_ = troops; }

private:
    int32_t room_ = -1;
};
