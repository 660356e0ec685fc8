#include "src/game/controller/RouteController.h"

#include <string>

bool RouteController::addTroop(uint32_t recordId, int32_t level, int32_t marker) {
    StandInCalls::record("RouteController::addTroop " + std::to_string(recordId) + " " + std::to_string(level) + " " +
                         std::to_string(marker));
    if (room_ == 0) return false;
    if (room_ > 0) --room_;
    return true;
}

void RouteController::startState(int32_t state) {
    state_ = state;
    StandInCalls::record("RouteController::startState " + std::to_string(state));
}

bool RouteController::onTimer(uint64_t milliseconds) {
    StandInCalls::record("RouteController::onTimer " + std::to_string(milliseconds));
    return true;
}
