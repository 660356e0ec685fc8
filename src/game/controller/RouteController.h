#pragma once

#include "src/app/StandInCalls.h"

// The battle's air-ship routes, standing in until the routes arrive: the clean-up a
// reconnect asks of it is noted (StandInCalls).
class RouteController {
public:
    void cleanUp() { StandInCalls::record("RouteController::cleanUp"); }
};
