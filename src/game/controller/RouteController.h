#pragma once

#include <cstdint>

#include "src/app/StandInCalls.h"

// The battle's air-ship routes, standing in until the routes arrive: the clean-up a
// reconnect asks of it, the troops boarded on the air ship being equipped, the state
// it is put in and its timer's calls are noted (StandInCalls); the ship takes as many
// troops as it has room for (any number unless told otherwise).
class RouteController {
public:
    void cleanUp() { StandInCalls::record("RouteController::cleanUp"); }
    void startState(int32_t state);
    int32_t state() const { return state_; }
    // The battle clock in milliseconds. In states 4 and 5 (the routes flying) only the
    // fight loop's tick moves it, so that a battle replays tick for tick whatever the
    // player touched; it stands still until the routes arrive.
    uint32_t clock() const { return clock_; }
    // The fight loop's tick, and the troop strip's nudge after a taken cell. True:
    // keep calling.
    bool onTimer(uint64_t milliseconds);
    // One troop of the record and level, with the marker its drop carries; false when
    // the ship has no room left.
    bool addTroop(uint32_t recordId, int32_t level, int32_t marker);
    // Room for that many more troops; -1: no limit.
    void setRoom(int32_t troops) { room_ = troops; }
    // Whether every route has flown and dropped all its troops; set by whoever runs
    // the battle until the routes arrive.
    bool isAllRoutesDone() const { return allRoutesDone_; }
    void setAllRoutesDone(bool done) { allRoutesDone_ = done; }

private:
    int32_t room_ = -1;
    int32_t state_ = 0;
    uint32_t clock_ = 0;
    bool allRoutesDone_ = true;
};
