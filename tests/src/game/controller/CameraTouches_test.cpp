/*
 * Checks how the home camera answers fingers and time, and how the scene sorts touches into taps,
 * pans, long touches and drawn routes. The first tests hand ready-made touches straight to
 * camera() and advance it with onTimer or the fixture's clock; the later ones mostly go through
 * down, move and up, as a real finger would. The eye's z is the zoom height, and a larger z is
 * farther out. placeCamera gives a case a known start, so that its result doesn't depend on the
 * one before.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "src/fight/grid/MapTransforms.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "wren/base/Touch.h"
#include "wren/platform/Device.h"

namespace hometest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A touch that moved from one view point to another.
struct Finger {
    // The same id is set twice, start point first, so the touch carries a move for the pinch and
    // pan handlers to measure.
    Finger(int32_t id, wren::Vec2 from, wren::Vec2 to) {
        touch.setTouchInfo(id, from.x, from.y);
        touch.setTouchInfo(id, to.x, to.y);
    }
    wren::Touch touch;
};

float eyeZ() { return sceneCamera()->getEyeZ(); }

// Two fingers `apart` points apart closing (or spreading) by `step` each.
void pinch(float step) {
    // The fingers start 200 points apart, so a step of 25 closes them to 150 and a step of -25
    // spreads them to 250.
    Finger a(0, {500.0f, 300.0f}, {500.0f + step, 300.0f});
    Finger b(1, {700.0f, 300.0f}, {700.0f - step, 300.0f});
    camera()->zoomByTouches({&a.touch, &b.touch});
}

// A pinch past a limit is dropped whole, not cut to the limit. A step of 25 changes the gap by 50
// points and z by 0.5, so 3.2 would become 2.7 and stays 3.2 instead.
TEST_F(HomeTest, PinchesStopAtTheLimitsAndSpringBack) {
    const struct {
        float from;
        float step;  // positive closes (zooms out)
        float expected;
    } rows[] = {
        {19.5f, 25.0f, 19.5f},  // to exactly 20: refused
        {19.0f, 25.0f, 19.5f},
        {3.5f, -25.0f, 3.0f},   // to exactly 3: taken
        {3.2f, -25.0f, 3.2f},   // below 3: refused
    };
    for (const auto& r : rows) {
        placeCamera(0.0f, 0.0f, r.from);
        pinch(r.step);
        EXPECT_FLOAT_EQ(eyeZ(), r.expected) << r.from << " by " << r.step;
    }

    // Released at 3.1 it climbs 0.15 a tick to exactly 4; in the world map to 11.
    for (const auto& [mode, from, limit] : {std::tuple{0, 3.1f, 4.0f}, std::tuple{10, 10.1f, 11.0f}}) {
        controller().setGameMode(mode);
        // Spreading by 40 points lowers z by 0.4, back to the row's start, and leaves a gesture
        // open for endTouches to end. The second placeCamera then sets the height exactly.
        placeCamera(0.0f, 0.0f, from + 0.4f);
        pinch(-20.0f);
        ASSERT_TRUE(camera()->hasGesture());
        placeCamera(0.0f, 0.0f, from);
        Finger a(0, {0, 0}, {0, 0}), b(1, {0, 0}, {0, 0});
        camera()->endTouches({&a.touch, &b.touch});
        EXPECT_TRUE(camera()->isRegaining()) << mode;
        float last = eyeZ();
        int ticks = 0;
        // The tick limit keeps a climb that never ends from hanging the test.
        while (camera()->isRegaining() && ticks < 100) {
            camera()->onTimer(CameraController::kTickMs);
            // The tick that ends the climb is left out, because it may move less than 0.15 in
            // order to land exactly on the limit.
            if (camera()->isRegaining()) {
                EXPECT_NEAR(eyeZ() - last, 0.15f, 1e-4f);
            }
            last = eyeZ();
            ++ticks;
        }
        EXPECT_EQ(eyeZ(), limit) << mode;
    }
}

// The ratio is 1 + (12 - z) / 17, where 17 is the span between the limits 3 and 20. At z = 20 that
// gives 9/17.
TEST_F(HomeTest, ZoomRatioIsOneAtTwelve) {
    for (const auto& [z, ratio] : {std::pair{12.0f, 1.0f}, std::pair{11.0f, 1.0f + 1.0f / 17.0f},
                                   std::pair{20.0f, 1.0f - 8.0f / 17.0f}}) {
        placeCamera(0.0f, 0.0f, z);
        EXPECT_FLOAT_EQ(camera()->zoomRatio(), ratio) << z;
    }
}

TEST_F(HomeTest, AGlideSlowsByATenthATick) {
    camera()->setVelocity({0.1f, 0.0f});
    float speed = 0.1f;
    int ticks = 0;
    while ((camera()->velocity().x != 0.0f) && ticks < 100) {
        const float x = sceneCamera()->getEyeX();
        camera()->onTimer(CameraController::kTickMs);
        if (camera()->velocity().x != 0.0f) {
            // The eye moves against the velocity, so the old x minus the new one is the speed. A
            // tick moves by the present speed first and slows it afterwards.
            EXPECT_NEAR(x - sceneCamera()->getEyeX(), speed, 1e-6f);
            speed *= 0.9f;
            EXPECT_NEAR(camera()->velocity().x, speed, 1e-7f);
        }
        ++ticks;
    }
    // It stopped at the first speed whose square is 0.001 or less.
    EXPECT_LE(speed * speed, 0.001f);
    // Dividing by 0.81, which is 0.9 squared, goes back one tick, to show that the glide didn't
    // stop too early.
    EXPECT_GT(speed * speed / 0.81f, 0.001f);
    // Eleven ticks bring 0.1 down to about 0.0314, whose square is just under 0.001; the twelfth
    // sets the speed to zero.
    EXPECT_EQ(ticks, 12);
}

TEST_F(HomeTest, PansStayInsideThePlayAreaAndOnlyTheFirstFingerPans) {
    Finger other(1, {500, 300}, {560, 300});
    camera()->panByTouch(&other.touch);
    EXPECT_EQ(sceneCamera()->getEyeX(), 0.0f) << "touch 1 never pans";
    Finger first(0, {500, 300}, {560, 300});
    camera()->panByTouch(&first.touch);
    EXPECT_LT(sceneCamera()->getEyeX(), 0.0f);
    // The play area just around the view: a pan leaves it, is undone and stops the glide.
    placeCamera(0.0f, 0.0f, 12.0f);
    kestrel::Vector2F a, b;
    kestrel::Kestrel::sceneMgr()->toScene({0.0f, 0.0f}, a);
    kestrel::Kestrel::sceneMgr()->toScene({float(kFrameWidth), float(kFrameHeight)}, b);
    // Taking the smaller and larger of the two corners gives a proper rectangle whichever way the
    // axes run. The margin of 0.01 lets the view fit, but leaves no room for a pan of 400 points.
    GameWorld::instance().sceneCreator()->setPlayArea(kestrel::RectF(std::min(a.x, b.x) - 0.01f, std::min(a.y, b.y) - 0.01f,
                                                                     std::max(a.x, b.x) + 0.01f, std::max(a.y, b.y) + 0.01f));
    ASSERT_TRUE(camera()->viewInBounds());
    // The glide is started first, so that the zeros below prove the refused pan stopped it.
    camera()->setVelocity({0.5f, 0.5f});
    Finger far(0, {500, 300}, {900, 300});
    camera()->panByTouch(&far.touch);
    EXPECT_EQ(sceneCamera()->getEyeX(), 0.0f) << "refused";
    EXPECT_EQ(camera()->velocity().x, 0.0f);
    EXPECT_EQ(camera()->velocity().y, 0.0f);
}

TEST_F(HomeTest, TheIntroZoomsFromTheTopToTheStartHeight) {
    for (const auto& [tutorial, height] : {std::pair{false, 12.0f}, std::pair{true, 6.0f}}) {
        // Off centre and at a height that is neither the top nor a target, so the checks show that
        // the intro sets both itself.
        placeCamera(5.0f, 5.0f, 9.0f);
        // The argument is the opposite of the row's flag: true leads to 12, false to the
        // tutorial's 6.
        camera()->playIntro(!tutorial);
        EXPECT_EQ(sceneCamera()->getEyeX(), 0.0f);
        EXPECT_EQ(eyeZ(), 20.0f);
        stepSeconds(1.0);
        EXPECT_EQ(eyeZ(), 20.0f) << "a second's pause first";
        stepSeconds(0.85);
        EXPECT_FLOAT_EQ(eyeZ(), height) << tutorial;
    }
}

// The shake swings the camera and leaves it where it was, with what a pan did meanwhile.
TEST_F(HomeTest, TheShakeEndsAtItsDurationWithoutDrift) {
    placeCamera(1.0f, 2.0f, 12.0f);
    camera()->onShakeStart();
    float previous = 0.0f;
    int ticks = 0;
    bool moved = false;
    while (camera()->isShaking() && ticks < 100) {
        // Keeps the time from before the tick. With the two checks below, it shows that the shake
        // ends on the first tick to reach 1.5 seconds.
        previous = camera()->shaker().elapsed;
        camera()->onTimer(CameraController::kTickMs);
        moved = moved || sceneCamera()->getEyeX() != 1.0f;
        // Pans by 1 in the middle of the shake. Ending at 2 and not at 1 shows that the shake
        // takes back its own offsets and doesn't restore a saved position.
        if (ticks == 20) sceneCamera()->setEye(sceneCamera()->getEyeX() + 1.0f, sceneCamera()->getEyeY(), 12.0f);
        ++ticks;
    }
    EXPECT_TRUE(moved);
    EXPECT_LT(previous, 1.5f);
    EXPECT_GE(camera()->shaker().elapsed, 1.5f);
    EXPECT_NEAR(sceneCamera()->getEyeX(), 2.0f, 1e-5f) << "the pan stays, the offsets go";
    EXPECT_NEAR(sceneCamera()->getEyeY(), 2.0f, 1e-5f);
}

TEST_F(HomeTest, CameraFileValuesMustBePositive) {
    writeBundle("datafiles/test/camera.xml",
                "<camera max='-1' min='2' regain='abc' bigmin='9'><scale start='0' freshman_start='7'/></camera>"
                "<shake duration='0' amplitude='0.5'/>");
    // Each value is judged alone: -1, 'abc' and the zeros leave their defaults standing, while the
    // good values beside them are taken and the load still succeeds.
    CameraController fresh;
    EXPECT_TRUE(fresh.load("datafiles/test/camera.xml"));
    EXPECT_EQ(fresh.max, 20.0f);
    EXPECT_EQ(fresh.min, 2.0f);
    EXPECT_EQ(fresh.regain, 4.0f);
    EXPECT_EQ(fresh.bigMin, 9.0f);
    EXPECT_EQ(fresh.start, 12.0f);
    EXPECT_EQ(fresh.freshmanStart, 7.0f);
    EXPECT_EQ(fresh.shaker().duration, 1.5f);
    EXPECT_EQ(fresh.shaker().amplitude, 0.5f);
    // Both values are positive and would pass alone, so this reaches the check of the pair.
    writeBundle("datafiles/test/camera.xml", "<camera max='3' min='5'/>");
    CameraController crossed;
    crossed.load("datafiles/test/camera.xml");
    EXPECT_EQ(crossed.max, 20.0f) << "a max not above min keeps both";
    EXPECT_EQ(crossed.min, 3.0f);
    EXPECT_FALSE(crossed.load("datafiles/test/none.xml"));
}

// ---- the scene's touches -------------------------------------------------------------

TEST_F(HomeTest, TouchesAreToldApartByTheirDistance) {
    // The limit between a tap and a pan is a distance in inches, so the points used below hold
    // only at this density: 6 / 163 = 0.0368 and 8 / 163 = 0.0491.
    ASSERT_EQ(wren::Device::getDPI(), 163) << "a phone at scale 1";
    record({"GharryShopMgr.onClick"});
    const wren::Vec2 start(500.0f, 300.0f);
    down(start);
    move(start + wren::Vec2(6.0f, 0.0f));
    EXPECT_EQ(sceneCamera()->getEyeX(), 0.0f) << "6 points (0.0368 inch) move nothing";
    move(start + wren::Vec2(8.0f, 0.0f));
    EXPECT_NE(sceneCamera()->getEyeX(), 0.0f) << "8 points (0.0491 inch) pan";
    up(start + wren::Vec2(8.0f, 0.0f));
    const std::vector<std::string> told = calls();
    ASSERT_EQ(told.size(), 1u) << "nothing picked, the merchant still hears of the end";
    EXPECT_THAT(told[0], testing::StartsWith("GharryShopMgr.onClick("));
}

TEST_F(HomeTest, ASecondFingerNeverSelects) {
    GameObject* tower = building("Tower", 10, 10);
    // Finger 7 stays down during the first tap, which makes that tap a second finger. Once it is
    // lifted, the same tap selects.
    down({100.0f, 100.0f}, 7);
    tapCell({10, 10, true});
    EXPECT_EQ(drag().selected(), nullptr);
    up({100.0f, 100.0f}, 7);
    tapCell({10, 10, true});
    EXPECT_EQ(drag().selected(), tower);
}

struct LongTouches : LongTouchListener {
    // Keeps the second argument only, the map point, which may have a fraction, as the rows
    // further down check.
    void onLongTouch(const kestrel::Vector2F&, const kestrel::Vector2F& map) override { cells.push_back(map); }
    std::vector<kestrel::Vector2F> cells;
};

TEST_F(HomeTest, TheDefenceHearsShortTapsAndLongTouches) {
    LongTouches listener;
    controller().setLongTouchListener(&listener);
    controller().setGameMode(6);
    const wren::Vec2 at = screenOf(Coord{20, 20, true});
    down(at);
    step(6);
    up(at);
    EXPECT_EQ(listener.cells.size(), 1u) << "a tap under 400 ms";
    down(at);
    // The long touch is reported while the finger is still down, so lifting it afterwards must not
    // count as a tap too.
    stepSeconds(0.55);
    EXPECT_EQ(listener.cells.size(), 2u) << "the long touch";
    up(at);
    EXPECT_EQ(listener.cells.size(), 2u) << "the tap of 550 ms adds nothing";

    listener.cells.clear();
    for (const auto& [cell, heard] : {std::pair{Coord{45, 10, true}, false}, std::pair{Coord{-5, 10, true}, true}}) {
        kestrel::Vector2F screen;
        kestrel::Kestrel::sceneMgr()->toScreen(cell.toScene(), screen);
        const size_t before = listener.cells.size();
        // toScreen and onLongTouch measure y from opposite edges, so it is flipped here.
        controller().onLongTouch(screen.x, static_cast<float>(kFrameHeight) - screen.y);
        EXPECT_EQ(listener.cells.size() > before, heard) << cell.x;
    }

    // The edges of the area (cells -5 to 44) by map point: below 0 a point lies in the
    // cell below it, so -5.5 is cell -6.
    struct Row {
        float x, y;
        bool heard;
    } rows[] = {
        {10.5f, -4.5f, true}, {10.5f, -5.5f, false}, {-4.5f, 10.5f, true}, {-5.5f, 10.5f, false},
        {44.5f, 10.5f, true}, {45.5f, 10.5f, false}, {10.5f, -0.5f, true},
    };
    // The row at -5.5 tells rounding down from cutting off the fraction, which would give cell -5
    // and wrongly let the point in.
    for (const Row& row : rows) {
        // cellToScene(i, j) is the scene point of map point (i + 0.5, j + 0.5).
        kestrel::Vector2F screen;
        kestrel::Kestrel::sceneMgr()->toScreen(cellToScene(row.x - 0.5f, row.y - 0.5f), screen);
        listener.cells.clear();
        controller().onLongTouch(screen.x, static_cast<float>(kFrameHeight) - screen.y);
        EXPECT_EQ(listener.cells.size(), row.heard ? 1u : 0u) << row.x << ", " << row.y;
        if (row.heard && !listener.cells.empty()) {
            EXPECT_NEAR(listener.cells[0].x, row.x, 1e-3) << row.x << ", " << row.y;
            EXPECT_NEAR(listener.cells[0].y, row.y, 1e-3) << row.x << ", " << row.y;
        }
    }
}

// The deployment screen hears the gesture.
class DrawnRoute : public RouteListener {
public:
    void onBeginDraw() override { heard.push_back("begin"); }
    void onEndDraw(const kestrel::Vector2F&) override { heard.push_back("end"); }
    void onRouteLength(float, float) override {}
    void onRouteFlown(int32_t) override {}
    void onReturnTroops(const std::vector<army_t>&) override {}
    void onReturnTroopsWithGuild(const std::vector<army_t>&) override {}
    std::vector<std::string> heard;
};

TEST_F(HomeTest, RouteTouchesDrawInsideTheArea) {
    RouteController& routes = controller().routeController();
    DrawnRoute listener;
    routes.setRouteListener(&listener);
    routes.bindRoute(1, 0);
    // With drawing enabled, a drag that would otherwise pan the map feeds the route instead.
    controller().enableDrawRoute(0);
    dragCells({{10, 10, true}, {12, 10, true}, {14, 10, true}});
    ASSERT_NE(routes.currentRoute(), nullptr);
    EXPECT_GT(routes.currentRoute()->pointCount(), 1) << "the drag is sampled into the route";
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"begin", "end"}));
    // The listener is a local that ends with this test, so it is unhooked before the routes are
    // cleaned up and nothing can call it later.
    routes.setRouteListener(nullptr);
    routes.cleanUp();
    routes.unBindRoute(-1);
}

}  // namespace
}  // namespace hometest
