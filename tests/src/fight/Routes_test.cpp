/*
 * Checks air ship routes through their whole life: drawn point by point, bound and freed, flown on
 * the battle clock, dropping units, written as text and replayed from a video. RoutesTest holds
 * one RouteController, and routes come either from addPoint, as a player draws them, or from a
 * record through flatRoute. NotedRoute listens to a route or to the controller and keeps what it
 * hears for later checks. Flight tests either call update on a route with their own times, or put
 * the controller in state 4, call translateShips and let FightModel's timer move the clock.
 * Listeners are local to a test while the routes live in the fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/scene/SplineNode.h"
#include "Kestrel/src/scene/StreakNode.h"
#include "src/fight/FightDigest.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/routes/SplineRoute.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/TroopCenter.h"
#include "tests/src/fight/FightFixture.h"
#include "tests/support/TempDir.h"

namespace {

using fighttest::FightTest;
using fighttest::id;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What a route tells its listener, one line per call.
class NotedRoute : public SplineRoute::Listener,
                   public SplineRoute::AirShipPositionListener,
                   public RouteListener {
public:
    void onDropTroop(float scale, const kestrel::Vector2F& point, uint32_t, uint32_t type, uint32_t,
                     int32_t tag) override {
        // Kept in the order of the calls, because several tests check the order of drops within
        // one tick; the unnamed arguments are not looked at.
        drops.push_back({scale, point, type, tag});
    }
    void onRouteEnd(SplineRoute*) override { heard.push_back("end"); }
    void onReturnTroops(const std::vector<army_t>& troops) override {
        heard.push_back("return " + std::to_string(troops.size()));
    }
    void onReturnTroopsWithGuild(const std::vector<army_t>& troops) override {
        heard.push_back("return with guild " + std::to_string(troops.size()));
    }
    void onRouteLength(float length, float) override { lengths.push_back(length); }
    void onSpare() override {}
    void onAirShipPosition(SplineRoute*, const kestrel::Vector2F&) override {}
    // Counted apart from heard, since a downed ship reports this on every update and would swamp
    // the ordered list.
    void onAirShipGone(SplineRoute*) override { ++gone; }
    // RouteListener
    void onBeginDraw() override { heard.push_back("begin"); }
    void onEndDraw(const kestrel::Vector2F&) override { heard.push_back("end draw"); }
    void onRouteFlown(int32_t state) override { heard.push_back("flown " + std::to_string(state)); }

    struct Drop {
        float scale;
        kestrel::Vector2F point;
        uint32_t type;
        int32_t tag;
    };
    std::vector<Drop> drops;
    std::vector<std::string> heard;
    std::vector<float> lengths;
    int gone = 0;
};

// Only the type and the times are set; the other fields of the entry keep what army_t gives them.
// One time stands for one unit, so {100, 250} is two units of the type.
army_t entry(uint32_t type, std::vector<uint32_t> times) {
    army_t a;
    a.type = type;
    a.dropTimes = std::move(times);
    return a;
}

class RoutesTest : public FightTest {
protected:
    void TearDown() override {
        // The routes go before the base fixture is taken down. Leaving this to the destructor of
        // routes_ would be too late, as destructors run after TearDown has finished.
        routes_.destroyRoutes();
        FightTest::TearDown();
    }

    // A route of race 1 whose points run from cell (x0, 20) to (x1, 20), one each 0.4
    // scene units, read as a route text would give it.
    SplineRoute* flatRoute(float x0, float x1, uint32_t delay, std::vector<army_t> troops = {}) {
        RouteRecord r;
        const kestrel::Vector2F a = cellToScene(x0, 20), b = cellToScene(x1, 20);
        const int n = 40;
        // Both ends are included, so 40 steps give 41 points; the route text test counts on that
        // number after reading a route back.
        for (int i = 0; i <= n; ++i) r.points.emplace_back(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n);
        r.troops = std::move(troops);
        r.launchDelay = delay;
        // bindRoute returns the index of the slot it filled, which need not be the last one: a
        // freed route may be taken up again.
        SplineRoute* route = routes_.routes()[size_t(routes_.bindRoute(1, 0))];
        route->readRecord(r);
        return route;
    }

    // A building of the record filed and placed with its centre at the cell.
    GameObject* placed(const char* name, int32_t x, int32_t y) {
        GameObject* made = object(name);
        BuildingCenter* buildings = world_.buildingCenter();
        // EXPECT is used because ASSERT can only stand in a function that returns void. The
        // building is filed with the center before it is placed.
        EXPECT_TRUE(buildings->addBuilding(made));
        EXPECT_TRUE(buildings->placeBuilding(made, {x, y, true}, true));
        return made;
    }

    RouteController routes_;
};

TEST_F(RoutesTest, DrawingSamplesTheTouchesIntoDashes) {
    NotedRoute noted;
    routes_.bindRoute(1, 0);
    routes_.selectRoute(0);
    routes_.startState(1);
    SplineRoute* route = routes_.currentRoute();
    ASSERT_NE(route, nullptr);
    route->setListener(&noted);
    EXPECT_FLOAT_EQ(route->maxLength(), 5.25f) << "no driving distance in the data: 15 x 0.35";
    const kestrel::Vector2F start = cellToScene(20, 20);
    // The return value tells how much of the longest route is used: 0 for the first point, and 1
    // or more once the route is full, which the loop further down uses to stop.
    EXPECT_EQ(route->addPoint(start), 0.0f);
    ASSERT_EQ(route->pointCount(), 1);

    struct Row {
        const char* what;
        kestrel::Vector2F step;
        bool samples;
    } rows[] = {
        {"a squared step of 0.36 adds nothing", {0.6f, 0.0f}, false},
        {"a squared step of 1.2 adds samples", {1.0f, std::sqrt(0.2f)}, true},
        {"a squared step over 1.5 is filled in", {3.0f, 0.0f}, true},
    };
    for (const Row& row : rows) {
        const int before = route->pointCount();
        const size_t reports = noted.lengths.size();
        const kestrel::Vector2F last = route->lastPoint();
        // Each step is measured from the last point the route kept, not from the last touch. The
        // squares are 0.6 x 0.6 = 0.36, 1 + 0.2 = 1.2 and 3 x 3 = 9, one for each way a touch is
        // handled.
        route->addPoint({last.x + row.step.x, last.y + row.step.y});
        EXPECT_EQ(route->pointCount() > before, row.samples) << row.what;
        EXPECT_GT(noted.lengths.size(), reports) << row.what << ": the length is reported";
        EXPECT_FLOAT_EQ(noted.lengths.back(), route->length()) << row.what;
        ASSERT_NE(route->dashes(), nullptr);
        // The first point has no stretch behind it and so adds no vertices: one point gives 0, two
        // points give 6, three give 12.
        EXPECT_EQ(route->dashes()->vertexNum(), 6 * (route->pointCount() - 1)) << row.what << ": six per sample";
    }
    // On to the longest route the ship may fly; then nothing more is taken.
    for (int i = 0; i < 40 && route->addPoint({route->lastPoint().x + 1.0f, route->lastPoint().y}) < 1.0f; ++i) {
    }
    const int full = route->pointCount();
    // The route may stop up to 0.4 short of the limit, at 4.85 or more, because a further sample
    // might not fit.
    EXPECT_GE(route->length(), 5.25f - 0.4f);
    EXPECT_GE(route->addPoint({route->lastPoint().x + 1.0f, route->lastPoint().y}), 1.0f);
    EXPECT_EQ(route->pointCount(), full);
    // The route outlives noted, which goes at the end of this test, so the pointer is taken back
    // before the fixture destroys the routes.
    route->setListener(nullptr);
}

TEST_F(RoutesTest, AFirstPointOnOrBesideABuildingIsRefused) {
    placed("Tower", 20, 20);  // cells 19..21
    routes_.bindRoute(1, 0);
    routes_.selectRoute(0);
    SplineRoute* route = routes_.currentRoute();
    struct Row {
        int32_t x, y;
        bool taken;
    } rows[] = {{20, 20, false}, {22, 20, false}, {23, 23, true}};
    for (const Row& row : rows) {
        // The check under test concerns a first point, so each row must start with an empty route;
        // otherwise the point taken in one row would make the next row's touch a continuation.
        route->clear();
        const std::string log = fighttest::capturedLog([&] { route->addPoint(cellToScene(row.x, row.y)); });
        EXPECT_EQ(route->pointCount(), row.taken ? 1 : 0) << row.x << "," << row.y;
        if (!row.taken) {
            EXPECT_THAT(log, HasSubstr("the cell is not empty while drawing.")) << row.x;
        }
    }
}

TEST_F(RoutesTest, BindingAfterUnbindingReusesTheLastFreedRoute) {
    routes_.bindRoute(1, 0);
    routes_.bindRoute(1, 0);
    SplineRoute* second = routes_.routes()[1];
    // Points and troops are given to the second route so that the later checks can tell a reused
    // route from a fresh one, which would have neither.
    second->readRecord({0, 0, 0, 1.0f, {{1, 1}, {2, 2}}, {entry(7, {100})}});
    routes_.selectRoute(1);
    routes_.unBindRoute(1);
    EXPECT_EQ(routes_.currentRoute(), second) << "unbinding the current route leaves it current";
    // Slot 1 is filled again by the same object, even though the race asked for is now 2. Whoever
    // binds a route and needs it empty has to clear it.
    EXPECT_EQ(routes_.bindRoute(2, 0), 1);
    EXPECT_EQ(routes_.routes()[1], second);
    EXPECT_EQ(second->pointCount(), 2) << "points and troops kept";
    EXPECT_EQ(second->troops().size(), 1u);
    // An index of -1 frees every bound route and, unlike freeing one index, also leaves no current
    // route; both routes then wait to be reused.
    routes_.unBindRoute(-1);
    EXPECT_EQ(routes_.currentRoute(), nullptr);
    EXPECT_EQ(routes_.freeRouteCount(), 2u);
}

// The tutorial's own check of a drawn route, answering as told and counting its calls.
class Judge : public GuideRouteJudge {
public:
    // The answer is fixed for the life of the object, so a row's outcome depends on the route's
    // length and this one value alone.
    explicit Judge(bool passes) : passes_(passes) {}
    bool checkDrawnRoute(const SplineRoute&) override {
        ++checked;
        return passes_;
    }
    void notifyRouteAccepted() override { ++accepted; }
    int checked = 0;
    int accepted = 0;

private:
    bool passes_;
};

// While the tutorial runs, a route shorter than 0.4 of the longest goes before the
// tutorial is asked; one the tutorial's check refuses goes too. Either way the player
// draws route 0 again and the listener hears nothing; a route taken is ended as
// always, and then the tutorial is told. Outside the tutorial nothing is checked.
TEST_F(RoutesTest, WhileTheTutorialRunsARouteMustBeLongEnoughAndPassItsCheck) {
    struct Row {
        const char* what;
        bool tutorial;
        float length;  // as a share of the longest route
        int judge;     // -1 none, 0 refuses, 1 passes
        bool taken;
        int checked;
    } rows[] = {
        {"short", true, 0.3f, 1, false, 0},
        {"long, refused", true, 0.6f, 0, false, 1},
        {"long, passed", true, 0.6f, 1, true, 1},
        {"long, no check", true, 0.6f, -1, true, 0},
        {"short, no tutorial", false, 0.3f, 0, true, 0},
    };
    GameController& game = GameController::instance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NotedRoute noted;
        Judge judge(row.judge == 1);
        routes_.unBindRoute(-1);
        routes_.bindRoute(1, 0);
        routes_.selectRoute(0);
        routes_.startState(1);
        routes_.setRouteListener(&noted);
        routes_.setGuideRouteJudge(row.judge >= 0 ? &judge : nullptr);
        SplineRoute* route = routes_.currentRoute();
        ASSERT_NE(route, nullptr);
        // Rebinding hands back the route of the row before with its points still in it, so without
        // this the length would start from the old drawing.
        route->clear();
        route->addPoint(cellToScene(20, 20));
        for (int i = 0; i < 40 && route->length() < row.length * route->maxLength(); ++i) {
            route->addPoint({route->lastPoint().x + 1.0f, route->lastPoint().y});
        }
        ASSERT_GE(route->length(), row.length * route->maxLength());
        // For a share of 0.6 the length lies between 3.15 and about 3.94, well over 2.1, which is
        // 0.4 of 5.25; the long rows therefore cannot be refused for their length.
        ASSERT_LT(route->length(), (row.length + 0.15f) * route->maxLength());
        // Switched off beforehand, so that finding it on after a refusal shows that endDraw itself
        // let the player draw again.
        game.disableDrawRoute();
        // What was heard while the route was being drawn is dropped, leaving only what endDraw
        // tells the listener.
        noted.heard.clear();
        // FirstGuide is shared by all tests, so it runs just for this one call and is stopped
        // before any check can leave the test early.
        FirstGuide::instance()->setRunning(row.tutorial);
        routes_.endDraw(route->lastPoint());
        FirstGuide::instance()->setRunning(false);

        EXPECT_EQ(judge.checked, row.checked);
        if (row.taken) {
            EXPECT_THAT(noted.heard, ElementsAre("end draw"));
            EXPECT_GT(route->pointCount(), 1);
            // Being told of the accepted route takes both a running tutorial and a judge that
            // passes; the short route outside the tutorial is taken without the judge hearing of
            // it.
            EXPECT_EQ(judge.accepted, row.tutorial && row.judge == 1 ? 1 : 0);
        } else {
            EXPECT_THAT(noted.heard, ::testing::Not(::testing::Contains("end draw")));
            EXPECT_EQ(route->pointCount(), 0) << "the route went";
            EXPECT_EQ(routes_.state(), 1);
            EXPECT_TRUE(game.drawRouteEnabled()) << "drawing again";
            EXPECT_EQ(judge.accepted, 0);
        }
        // The listener belongs to this row, while the controller goes on to the next one and
        // unbinds its routes there.
        routes_.setRouteListener(nullptr);
    }
    routes_.setGuideRouteJudge(nullptr);
}

// Following the ships makes every bound route report its positions to the controller
// (whose camera follows them); the tutorial's route is none of the player's routes and
// starts hidden with a ship of the world's race.
TEST_F(RoutesTest, FollowingShipsAndTheTutorialsRoute) {
    SplineRoute* a = flatRoute(5, 30, 0);
    SplineRoute* b = flatRoute(5, 30, 1000);
    routes_.setFollowAirShips(true);
    EXPECT_EQ(a->positionListener(), &routes_);
    EXPECT_EQ(b->positionListener(), &routes_);
    routes_.setFollowAirShips(false);
    EXPECT_EQ(a->positionListener(), nullptr);
    EXPECT_EQ(b->positionListener(), nullptr);
    // The battle screen's camera follows the first route's ship only; a touch in the
    // fight lets it go.
    routes_.setCameraFollow(true);
    EXPECT_EQ(a->positionListener(), &routes_);
    EXPECT_EQ(b->positionListener(), nullptr);
    routes_.setCameraFollow(false);
    EXPECT_EQ(a->positionListener(), nullptr);

    // The caller owns this route: the controller neither lists it nor finds an index for it, so
    // unbinding the player's routes does not concern it.
    std::unique_ptr<SplineRoute> guide = routes_.newGuideRoute();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(routes_.routes().size(), 2u) << "not one of the player's routes";
    EXPECT_EQ(routes_.indexOf(guide.get()), -1);
    EXPECT_EQ(guide->serial(), 0xFFFFFFFFu);
    EXPECT_FALSE(guide->launched());
    EXPECT_EQ(guide->race(), 1u);
    EXPECT_EQ(guide->shipLevel(), 0u);
    EXPECT_FLOAT_EQ(guide->maxLength(), a->maxLength());
}

// In the battle the clock moves 60 a tick; a route of delay 5000 launches on the first
// tick at which the clock reaches it.
TEST_F(RoutesTest, ARouteLaunchesWhenTheClockReachesItsDelay) {
    FightModel::instance().setState(FightModel::kStateRunning);
    SplineRoute* route = flatRoute(5, 30, 5000);
    routes_.startState(4);
    // State 4 and this call come before the first tick in every test that flies routes through the
    // controller; with them in place the timer can move the route clock.
    routes_.translateShips(1.0f, -1, 0);
    int launchedAt = 0;
    // Stops on the launching tick, so the clock checked below is the clock at launch. After 83
    // ticks it is 4980, still under 5000; the next tick brings 5040.
    for (int tick = 1; tick <= 100 && launchedAt == 0; ++tick) {
        FightModel::instance().onTimer(60);
        if (route->launched()) launchedAt = tick;
    }
    EXPECT_EQ(launchedAt, 84) << "5040 is the first multiple of 60 from 5000 on";
    EXPECT_EQ(routes_.clock(), 5040u);
    EXPECT_NE(route->airShip(), nullptr) << "the ship is made at launch";
}

TEST_F(RoutesTest, ShipsDropTheirUnitsOnTheirTimes) {
    NotedRoute noted;
    struct Row {
        const char* what;
        std::vector<army_t> troops;
        bool downed;
        std::vector<uint32_t> dropped;
        int dropTick;
    } rows[] = {
        {"two units of one time drop on one tick in entry order",
         {entry(id("Infantry"), {120}), entry(id("Archers"), {120})},
         false,
         {id("Infantry"), id("Archers")},
         2},
        {"a downed ship drops all it has left at once",
         {entry(id("Infantry"), {100000, 200000}), entry(id("Archers"), {300000})},
         true,
         {id("Infantry"), id("Infantry"), id("Archers")},
         3},
    };
    for (const Row& row : rows) {
        noted.drops.clear();
        noted.gone = 0;
        SplineRoute* route = flatRoute(5, 30, 0, row.troops);
        route->commit();
        route->setListener(&noted);
        route->setAirShipPositionListener(&noted);
        int dropTick = 0;
        for (int tick = 1; tick <= 6; ++tick) {
            // Set before the update of the same tick, so the drops are expected on tick 3 and not
            // on the one after. The ship already exists by then, as a route of delay 0 launches at
            // once.
            if (row.downed && tick == 3) route->airShip()->setStatus(STATUS_DESTROYED);
            route->update(uint32_t(60 * tick), 60);
            if (!noted.drops.empty() && dropTick == 0) dropTick = tick;
        }
        std::vector<uint32_t> types;
        for (const auto& d : noted.drops) types.push_back(d.type);
        EXPECT_EQ(types, row.dropped) << row.what;
        EXPECT_EQ(dropTick, row.dropTick) << row.what;
        for (const auto& d : noted.drops) {
            // A downed ship hands 0.7 to its units and a whole one 0; the number is the share of
            // hit points lost on landing.
            EXPECT_FLOAT_EQ(d.scale, row.downed ? 0.7f : 0.0f) << row.what;
            EXPECT_EQ(d.tag, 11) << row.what;
        }
        // Ticks 3, 4, 5 and 6 make the four reports; a listener must therefore cope with hearing
        // of the same lost ship more than once.
        EXPECT_EQ(noted.gone, row.downed ? 4 : 0) << row.what << ": gone on every update";
        routes_.cleanUp();
    }
}

TEST_F(RoutesTest, DropsOverABuildingWalkItsOutline) {
    GameObject* vault = placed("CrystalStorage", 20, 20);
    NotedRoute noted;
    // The route stays within half a cell of the building's centre, so all four drops fall over it
    // and have to be moved to its outline. One shared time brings them out together.
    SplineRoute* route = flatRoute(19.5f, 20.5f, 0, {entry(id("Infantry"), {60, 60, 60, 60})});
    route->commit();
    route->setListener(&noted);
    route->update(60, 60);
    route->update(120, 60);
    ASSERT_EQ(noted.drops.size(), 4u);
    for (size_t i = 1; i < noted.drops.size(); ++i) {
        const auto& a = noted.drops[i - 1].point;
        const auto& b = noted.drops[i].point;
        EXPECT_FALSE(a.x == b.x && a.y == b.y) << "drop " << i << " takes the next outline point";
    }
    int32_t x0 = 0, y0 = 0;
    vault->originCell(x0, y0);
    // The outline starts at the outer corner of the origin cell, half a cell before its centre on
    // both axes.
    const kestrel::Vector2F corner = cellToScene(float(x0) - 0.5f, float(y0) - 0.5f);
    EXPECT_NEAR(noted.drops[0].point.x, corner.x, 1e-4);
    EXPECT_NEAR(noted.drops[0].point.y, corner.y, 1e-4);
}

TEST_F(RoutesTest, GuildUnitsDropOneEveryFifthUpdate) {
    // The second round flies the route bound again after the first: it counts afresh.
    for (int round = 1; round <= 2; ++round) {
        NotedRoute noted;
        // With the entry of type 250 ahead of the knights, the drops carry tag 12 and come one at
        // a time, although every time is 0; plain units of one time would fall together.
        SplineRoute* route = flatRoute(5, 30, 0, {entry(250, {0}), entry(id("Knight"), {0, 0, 0, 0})});
        route->commit();
        route->setListener(&noted);
        std::vector<int> ticks;
        for (int tick = 1; tick <= 20; ++tick) {
            const size_t before = noted.drops.size();
            route->update(uint32_t(60 * tick), 60);
            if (noted.drops.size() > before) ticks.push_back(tick);
            // Cut short: the route is let go with its count part way to the next unit.
            if (ticks.size() == 3 && round == 1) break;
        }
        // The first drop comes on tick 7 and the rest five apart, so the next would be on 22, past
        // the 20 flown. A count left over from the first round would bring the second round's
        // first drop early.
        EXPECT_THAT(ticks, ElementsAre(7, 12, 17)) << "round " << round;
        for (const auto& d : noted.drops) EXPECT_EQ(d.tag, 12);
        route->setListener(nullptr);
        routes_.cleanUp();
        routes_.unBindRoute(-1);
    }
}

TEST_F(RoutesTest, ASpellDropCastsTheSpellAndMakesNoTroop) {
    // Replaces the script function with one that writes its arguments to the calls list, making
    // the cast visible to the test.
    kestrel::ScriptSystem::instance().evaluateString(
        "function EffectControl.usingSpell(a, t) calls[#calls + 1] = 'usingSpell ' .. a .. ' ' .. t end");
    calls();
    const size_t troops = world_.troopCenter()->troops().size();
    routes_.onDropTroop(0.0f, cellToScene(20, 20), 1, id("HealingSpell"), 0, 11);
    EXPECT_THAT(calls(), ElementsAre("usingSpell 0 " + std::to_string(id("HealingSpell"))));
    EXPECT_EQ(world_.troopCenter()->troops().size(), troops);
    EXPECT_EQ(routes_.lastDroppedTroop(), nullptr);
    // The first argument is the share of hit points taken: 0.5 leaves 50 of 100, while a drop from
    // a whole ship passes 0 and costs nothing.
    routes_.onDropTroop(0.5f, cellToScene(20, 20), 1, id("Infantry"), 0, 11);
    ASSERT_NE(routes_.lastDroppedTroop(), nullptr);
    AgentObject* agent = routes_.lastDroppedTroop()->agent();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->hp, 50.0f) << "landing takes half its hit points";
}

TEST_F(RoutesTest, TheRouteTextCarriesTheRoutesInDelayOrder) {
    int32_t size = 0;
    EXPECT_EQ(routes_.serialize(33, size), "");
    // The size passed in is left as it was when no route is bound, but becomes 0 when routes are
    // bound and have no points, so an empty text alone does not tell the two apart.
    EXPECT_EQ(size, 33) << "no routes: the number given back";
    routes_.bindRoute(1, 0);
    EXPECT_EQ(routes_.serialize(33, size), "");
    EXPECT_EQ(size, 0) << "routes without points";
    routes_.unBindRoute(-1);

    // The delays are bound as 6000, 0, 6000, so the text has to move the middle route to the front
    // and keep the other two in their order.
    flatRoute(5, 10, 6000, {entry(id("Infantry"), {100, 250})});
    flatRoute(5, 11, 0);
    flatRoute(5, 12, 6000, {entry(id("Archers"), {80})});
    // The speed goes to the route of delay 0, bound second; after reading it must turn up at index
    // 0, which shows that the whole route moved and not just its delay.
    routes_.routes()[1]->setSpeed(1.5f);
    const std::string text = routes_.serialize(0, size);
    ASSERT_FALSE(text.empty());
    // The written routes are let go first, so the three found afterwards can only come from the
    // text.
    routes_.cleanUp();
    routes_.unBindRoute(-1);
    ASSERT_TRUE(routes_.deSerialize(text));
    EXPECT_EQ(VideoMgr::instance().routeText, text);
    ASSERT_EQ(routes_.routes().size(), 3u);
    // Delay order; the two of 6000 in the order they were written.
    EXPECT_EQ(routes_.routes()[0]->launchDelay(), 0u);
    EXPECT_FLOAT_EQ(routes_.routes()[0]->speed(), 1.5f);
    EXPECT_EQ(routes_.routes()[1]->troops()[0].type, id("Infantry"));
    EXPECT_EQ(routes_.routes()[1]->troops()[0].dropTimes, (std::vector<uint32_t>{100, 250}));
    EXPECT_EQ(routes_.routes()[2]->troops()[0].type, id("Archers"));
    EXPECT_EQ(routes_.routes()[2]->pointCount(), 41);
    // A refused text binds nothing, and is not the text the next video carries.
    std::string wrongSize = text;
    // Changed to a digit that surely differs from the one there, so the text keeps its length and
    // is refused for its content.
    wrongSize[16] = wrongSize[16] == '0' ? '1' : '0';
    for (const std::string& refused : {std::string("zz"), text.substr(0, text.size() - 2), text.substr(0, 24), wrongSize}) {
        EXPECT_FALSE(routes_.deSerialize(refused)) << refused;
        // Three is the number from the good text before: a refusal neither drops those routes nor
        // adds the ones it had read so far.
        EXPECT_EQ(routes_.routes().size(), 3u) << refused;
        EXPECT_EQ(VideoMgr::instance().routeText, text) << refused;
    }
    wren::test::TempDir videos;
    VideoMgr::instance().scanVideos(videos.path());
    ASSERT_TRUE(VideoMgr::instance().saveVideo(3, nullptr));
    // Emptied between saving and reading, so that a match below proves the text came from the file
    // and not from memory.
    VideoMgr::instance().routeText.clear();
    VideoMgr::instance().addVideo("3.video");
    ASSERT_TRUE(VideoMgr::instance().readVideo("3.video"));
    EXPECT_EQ(VideoMgr::instance().routeText, text) << "the video was saved with the text that read";
    VideoMgr::instance().scanVideos("");
}

// The troop strip's nudge moves the preview but never the battle's clock.
TEST_F(RoutesTest, OnlyTheFightTickMovesTheBattleClock) {
    flatRoute(5, 30, 0);
    routes_.startState(4);
    routes_.translateShips(1.0f, -1, 0);
    routes_.nudge(50);
    EXPECT_EQ(routes_.clock(), 0u);
    FightModel::instance().setState(FightModel::kStateRunning);
    // One tick gives 60 and not 110: the nudge of 50 is not held back and added later. A preview
    // that moved this clock would shift every launch in the battle.
    FightModel::instance().onTimer(60);
    EXPECT_EQ(routes_.clock(), 60u);
}


// A battle of drawn routes (the later one bound first, two of one delay) saved as a
// video and replayed from the file: the same state tick for tick, and the replay stops
// on the tick its clock reaches the recorded length.
TEST_F(RoutesTest, ABattleOfRoutesReplaysTickForTick) {
    wren::test::TempDir videos;
    VideoMgr& video = VideoMgr::instance();
    video.scanVideos(videos.path());
    constexpr int kTicks = 150;
    // The same buildings in the same order for both battles; a difference here would make the
    // digests differ for reasons that have nothing to do with the routes.
    const auto base = [this] {
        building("TownHall", 20, 20);
        building("Tower", 14, 22);
        building("CrystalStorage", 25, 16);
    };
    const auto run = [](int ticks) {
        std::vector<uint64_t> digests;
        // The hook holds a reference to the local list, so it is removed again before the function
        // returns; a later tick would otherwise write to a list that is gone.
        FightModel::instance().setTickEndHook([&digests] { digests.push_back(fightDigest()); });
        for (int i = 0; i < ticks; ++i) FightModel::instance().onTimer(60);
        FightModel::instance().setTickEndHook(nullptr);
        return digests;
    };

    FightModel::instance().setState(FightModel::kStateRunning);
    video.startRecording();
    base();
    // The text lists routes by delay, so on replay this one comes last although it was bound
    // first. The live battle must therefore not let the order of binding affect the outcome.
    flatRoute(30, 8, 1200, {entry(id("Archers"), {300, 300, 900})});
    flatRoute(6, 30, 0, {entry(id("Infantry"), {200, 400, 600}), entry(id("Griffin"), {400})});
    flatRoute(8, 28, 0, {entry(id("Infantry"), {100, 100})});
    routes_.startState(4);
    routes_.translateShips(1.0f, -1, 0);
    const std::vector<uint64_t> live = run(kTicks);
    EXPECT_GE(FightResult::instance().attackers.size(), 3u) << "the routes dropped their kinds of units";
    ASSERT_EQ(video.clock, 60 * kTicks);
    ASSERT_TRUE(video.saveVideo(1, nullptr));
    // Saving has put the flown routes into routeText; the copy is kept to compare with what
    // reading the file brings back.
    const std::string flown = video.routeText;
    EXPECT_FALSE(flown.empty()) << "the routes the battle flew";

    // A new scene: nothing of the live battle left.
    routes_.cleanUp();
    routes_.unBindRoute(-1);
    fighttest::resetBattle();
    objects_.clear();
    world_.troopCenter()->clear(true);
    // The buildings are not taken from the video here, so they are set up again before the replay
    // starts.
    base();
    video.addVideo("1.video");
    ASSERT_TRUE(video.readVideo("1.video"));
    EXPECT_EQ(video.routeText, flown);
    FightModel::instance().setState(FightModel::kStateRunning);
    video.playing = 1;
    ASSERT_TRUE(routes_.deSerialize(video.routeText));
    routes_.startState(4);
    routes_.translateShips(1.0f, -1, 0);
    video.clock = 0;
    // The video has to hear the ticks to move its own clock, set to 0 just before, and to end the
    // replay at 60 x 150 = 9000.
    FightModel::instance().addTickListener(&video);
    const std::vector<uint64_t> replayed = run(kTicks);
    ASSERT_EQ(replayed.size(), live.size());
    // The last tick is left out because the replay ends the battle on it, which the live battle
    // did not do. Stopping at the first difference names the tick where the two part.
    for (int i = 0; i + 1 < kTicks; ++i) ASSERT_EQ(replayed[size_t(i)], live[size_t(i)]) << "tick " << i + 1;
    EXPECT_EQ(FightModel::instance().getState(), FightModel::kStateOver) << "stopped at the recorded length";
    video.stopPlayVideo();
    video.scanVideos("");
}

}  // namespace
