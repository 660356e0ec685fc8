/*
 * Writes the requests made of it to StandInCalls as lines of text and answers from a few fields
 * its callers can set; no route is computed or moved here.
 */
#include "src/game/controller/RouteController.h"

#include <cstdio>
#include <string>

bool RouteController::addTroop(uint32_t recordId, int32_t level, int32_t marker) {
    StandInCalls::record("RouteController::addTroop " + std::to_string(recordId) + " " + std::to_string(level) + " " +
                         std::to_string(marker));
    // With room for 2, three calls give true, true, false. A negative room is never counted down,
    // so it sets no limit. A refused troop has been recorded all the same.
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

void RouteController::selectRoute(int32_t index) {
    StandInCalls::record("RouteController::selectRoute " + std::to_string(index));
}

void RouteController::translateShips(float speed, int32_t from, int32_t to) {
    char line[96];
    std::snprintf(line, sizeof line, "RouteController::translateShips %.1f %d %d", static_cast<double>(speed), from, to);
    StandInCalls::record(line);
}

bool RouteController::acceptsStart(const kestrel::Vector2F& point) {
    notePoint("acceptsStart", point);
    return acceptsStart_;
}

void RouteController::notePoint(const char* call, const kestrel::Vector2F& point) {
    char line[96];
    // The point (3, 4.5) is noted as 3.00 4.50; a line too long for the buffer is cut short but
    // still terminated.
    std::snprintf(line, sizeof line, "RouteController::%s %.2f %.2f", call, static_cast<double>(point.x),
                  static_cast<double>(point.y));
    StandInCalls::record(line);
}
