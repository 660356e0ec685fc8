#include "src/game/controller/RouteController.h"

#include <string>

bool RouteController::addTroop(uint32_t recordId, int32_t level, int32_t marker) {
    StandInCalls::record("RouteController::addTroop " + std::to_string(recordId) + " " + std::to_string(level) + " " +
                         std::to_string(marker));
    if (room_ == 0) return false;
    if (room_ > 0) --room_;
    return true;
}
