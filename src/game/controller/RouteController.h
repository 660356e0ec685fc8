#pragma once

#include <cstdint>

#include "Kestrel/src/common/Vector2F.h"
#include "src/app/StandInCalls.h"

// The battle's air-ship routes, standing in until the routes arrive: the clean-up a
// reconnect asks of it, the troops boarded on the air ship being equipped, the state
// it is put in, its timer's calls, and the drawing and launching the scene's touches
// and the route switches ask of it are noted (StandInCalls, "RouteController::name
// args"); the ship takes as many troops as it has room for (any number unless told
// otherwise), and a drawing may start anywhere unless told otherwise.
class RouteController {
public:
    void cleanUp() { StandInCalls::record("RouteController::cleanUp"); }
    // 1 draws the current route, 2 lets it fly.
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

    void selectRoute(int32_t index);
    void translateShips(float speed, int32_t from, int32_t to);
    void stopDrawing() { StandInCalls::record("RouteController::stopDrawing"); }
    void releaseRoutes() { StandInCalls::record("RouteController::releaseRoutes"); }
    // Whether a drawing may start at the scene point.
    bool acceptsStart(const kestrel::Vector2F& point);
    void beginDraw(const kestrel::Vector2F& point) { notePoint("beginDraw", point); }
    void addDrawPoint(const kestrel::Vector2F& point) { notePoint("addDrawPoint", point); }
    void endDraw(const kestrel::Vector2F& point) { notePoint("endDraw", point); }
    void leaveArea() { StandInCalls::record("RouteController::leaveArea"); }
    void setCameraFollow(bool follow) { StandInCalls::record(std::string("RouteController::setCameraFollow ") + (follow ? "1" : "0")); }
    void setAcceptsStart(bool accepts) { acceptsStart_ = accepts; }

private:
    static void notePoint(const char* call, const kestrel::Vector2F& point);

    int32_t room_ = -1;
    int32_t state_ = 0;
    uint32_t clock_ = 0;
    bool allRoutesDone_ = true;
    bool acceptsStart_ = true;
};
