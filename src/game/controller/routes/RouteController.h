#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/fight/grid/Coord.h"
#include "src/game/controller/routes/SplineRoute.h"
#include "src/state/tutorial/FirstGuide.h"

namespace pugi {
class xml_node;
}
namespace kestrel {
class ITextureSurface;
class ITransformUnit;
class Node2D;
}  // namespace kestrel
class GameObject;

// The deployment screen hears of the drawing.
class RouteListener {
public:
    virtual void onSpare() {}
    virtual void onBeginDraw() = 0;
    virtual void onEndDraw(const kestrel::Vector2F& lastPoint) = 0;
    virtual void onRouteLength(float length, float maxLength) = 0;
    virtual void onRouteFlown(int32_t state) = 0;
    virtual void onReturnTroops(const std::vector<army_t>& troops) = 0;
    virtual void onReturnTroopsWithGuild(const std::vector<army_t>& troops) = 0;

protected:
    ~RouteListener() = default;
};

// The off-screen arrows hear where the ship of each route index is.
class ArrowAirShipListener {
public:
    virtual void onAirShipPosition(int32_t index, const kestrel::Vector2F& point) = 0;
    virtual void onAirShipGone(int32_t index) = 0;

protected:
    ~ArrowAirShipListener() = default;
};

// The tutorial's judgement of a route drawn while it runs: whether the route passes
// the buildings it names, and its step once a route is taken.
class GuideRouteJudge {
public:
    virtual bool checkDrawnRoute(const SplineRoute& route) = 0;
    virtual void notifyRouteAccepted() = 0;

protected:
    ~GuideRouteJudge() = default;
};

// The air-ship routes of one attack: drawn from the player's touches, previewed while
// troops are boarded, launched in the battle by their delays on one clock that only
// the fight tick moves, their drops turned into troops and spells, and all of them
// written to (and read from) the route text that servers and battle videos carry.
class RouteController : public kestrel::ITimerCallBack,
                        public SplineRoute::Listener,
                        public SplineRoute::PositionListener,
                        public SplineRoute::AirShipPositionListener,
                        public FirstGuide::RouteControllerListener {
public:
    // The spline of a route has room for this many points.
    static constexpr int32_t kSplinePoints = 1024;
    static constexpr int32_t kDrawMin = -5;
    static constexpr int32_t kDrawMax = 44;

    RouteController();
    ~RouteController();
    RouteController(const RouteController&) = delete;
    RouteController& operator=(const RouteController&) = delete;

    // ---- what the tutorial follows ----
    void setAirShipPositionListening(bool on) override;
    wren::Vec2 getGuideTargetPosition() override;

    // ---- what the scripts call ----
    int32_t bindRoute(uint32_t race, uint32_t level);
    // -1: every route.
    void unBindRoute(int32_t index);
    void startState(int32_t state);
    void translateShips(float speed, int32_t count = -1, uint32_t clock = 0);
    void bindRouteAperture(float unused = 0, const char* unusedText = nullptr);
    void costTroop(const char* function);
    // The routes as text; `size` gets S (or `n` back without routes).
    std::string serialize(int32_t n, int32_t& size);
    // The scripts' form: `size` holds n on the way in and S on the way out.
    std::string serialize(uint32_t& size) {
        int32_t written = 0;
        std::string text = serialize(static_cast<int32_t>(size), written);
        size = static_cast<uint32_t>(written);
        return text;
    }
    // Reads routes from a text onto the bound ones, then orders every route by launch
    // delay (routes of one delay keep their order). A text that reads goes to the
    // battle video; a refused one changes nothing.
    bool deSerialize(const std::string& text);
    void cleanUp();
    bool isHaveGuildArmyInRouteController() const;

    // ---- native callers ----
    // Binds the routes a route text was read into (routetext::read) as deSerialize
    // does, and orders every route by launch delay.
    void bindRecords(uint32_t race, const std::vector<RouteRecord>& records);
    void loadRouteLine(const pugi::xml_node& settings);
    void setRouteListener(RouteListener* listener) { routeListener_ = listener; }
    RouteListener* routeListener() const { return routeListener_; }
    void setArrowListener(ArrowAirShipListener* arrows) { arrows_ = arrows; }
    // Without a judge, every route long enough passes while the tutorial runs.
    void setGuideRouteJudge(GuideRouteJudge* judge) { guideJudge_ = judge; }
    void selectRoute(int32_t index);
    void beginDraw();
    void addDrawPoint(const kestrel::Vector2F& point);
    void showTargetMarker();
    void endDraw(const kestrel::Vector2F& point);
    static bool isCellInDrawArea(const Coord& cell);
    bool isNearLastPoint(const kestrel::Vector2F& point) const;
    bool setTroop(uint32_t type, uint32_t level, int32_t tag);
    bool setGuildTroop(uint32_t type, uint32_t level, int32_t tag);
    void setLaunchDelay(int32_t index, uint32_t ms);
    void resetCurrentRoute();
    void hideRoutes();
    void destroyRoutes();
    void setCameraFollow(bool on);
    bool isCurrentRouteEnded() const;
    // The bound routes report their flight's positions to the controller (the camera
    // follows them), or to no one.
    void setFollowAirShips(bool on);
    // The tutorial's demonstration route: not one of the player's routes, hidden, with an
    // air ship of the world's race at level 0. The caller keeps it.
    std::unique_ptr<SplineRoute> newGuideRoute();
    // Every route done, and no other dropper holding the battle open.
    bool isAllRoutesDone() const;
    SplineRoute* currentRoute() const { return current_; }

    // The fight tick: in states 4 and 5 the battle clock moves by the tick and every
    // route flies; in state 2 the preview's route. Always true.
    bool onTimer(uint64_t milliseconds) override;
    // The troop strip's nudge after a taken cell: the preview's route moves on; the
    // battle's clock (states 4 and 5) is the fight tick's alone.
    void nudge(uint64_t milliseconds);

    // Drops made by something other than the routes (a scripted battle) keep the
    // battle open until they are done.
    void setAllRoutesDone(bool done) { othersDone_ = done; }

    int32_t state() const { return state_; }
    uint32_t clock() const { return clock_; }
    float speedFactor() const { return speedFactor_; }
    const std::vector<SplineRoute*>& routes() const { return routes_; }
    size_t freeRouteCount() const { return free_.size(); }
    GameObject* lastDroppedTroop() const { return lastDropped_.get(); }
    int32_t indexOf(const SplineRoute* route) const;
    kestrel::Node2D* targetMarker() const { return marker_.get(); }

    // SplineRoute::Listener
    void onDropTroop(float scale, const kestrel::Vector2F& point, uint32_t race, uint32_t type, uint32_t level,
                     int32_t tag) override;
    void onRouteEnd(SplineRoute* route) override;
    void onReturnTroops(const std::vector<army_t>& troops) override;
    void onReturnTroopsWithGuild(const std::vector<army_t>& troops) override;
    void onRouteLength(float length, float maxLength) override;
    void onSpare() override {}
    // SplineRoute::PositionListener
    void onRoutePosition(const kestrel::Vector2F& point, uint32_t elapsedMs) override;
    // SplineRoute::AirShipPositionListener
    void onAirShipPosition(SplineRoute* route, const kestrel::Vector2F& point) override;
    void onAirShipGone(SplineRoute* route) override;

private:
    SplineRoute* newRoute(uint32_t serial, size_t region);
    std::unique_ptr<SplineRoute> makeRoute(uint32_t serial, size_t region);
    // While the tutorial runs: a route too short or not passing its check goes, with the
    // tip saying why, and drawing starts again on route 0. True when it went.
    bool refuseGuidedRoute();
    void sortByAirShipAppear();
    void joinTicks();
    void leaveTicks();

    kestrel::ref_ptr<GameObject> lastDropped_;
    std::vector<SplineRoute*> routes_;
    std::vector<std::unique_ptr<SplineRoute>> owned_;
    std::vector<SplineRoute*> free_;
    SplineRoute* current_ = nullptr;
    float speedFactor_ = 1.0f;
    int32_t state_ = 0;
    RouteListener* routeListener_ = nullptr;
    kestrel::ref_ptr<kestrel::Node2D> marker_;
    kestrel::ref_ptr<kestrel::ITransformUnit> markerUnit_;
    uint32_t clock_ = 0;
    ArrowAirShipListener* arrows_ = nullptr;
    kestrel::ref_ptr<kestrel::ITextureSurface> texture_;
    std::vector<std::array<float, 4>> regions_;
    bool othersDone_ = true;
    GuideRouteJudge* guideJudge_ = nullptr;
};
