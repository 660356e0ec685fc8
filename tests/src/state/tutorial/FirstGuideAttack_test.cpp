/*
 * Drives the guide through the battle part of the tutorial and checks what comes out: recorded
 * script calls, the world paused or running, the arrow, the building marks, the hand and the
 * points of the drawn routes. The fixture puts up a base with two buildings and arms the guide,
 * then a test answers the scripts with building ids, reports an event and reads the effects. The
 * guide is one shared instance, so its state carries over between steps. Table tests therefore arm
 * it again for each row, and the recorded calls and notes are emptied before they are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Kestrel/src/scene/SplineNode.h"
#include "src/app/UserEventCodes.h"
#include "src/game/controller/routes/SplineRoute.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "wren/actions/ActionManager.h"
#include "wren/base/Director.h"
#include "wren/ui/Layout.h"

// The attack part of the tutorial over a small home base standing in for the opponent:
// the scripts name the check buildings through a fixture script, the battle
// preparation and the campaign are recording stand-ins.
namespace guideattacktest {

using hometest::building;
using hometest::controller;
using skyfort::test::FixtureLayout;
using Kind = skyfort::test::FixtureWidget::Kind;

// The battle preparation as the tutorial sees it: fixed points, switches noted.
struct RecordingWar : FirstGuide::WarListener {
    // The points handed out here differ from each other, so the arrow's position alone tells which
    // one the guide asked for. The troop stops are recognised by (100, 50) and the OK button by
    // (900, 60).
    wren::Vec2 getArmyCellPosition() override { return {100.0f, 50.0f}; }
    wren::Vec2 getSecondArmyCellPosition() override { return {150.0f, 50.0f}; }
    wren::Vec2 getWarTeamButtonPosition() override { return {}; }
    wren::ui::Widget* getFlagOkButton() override { return flagOk; }
    wren::Vec2 getOkButtonPosition() override { return {900.0f, 60.0f}; }
    void setTroopTableTouchEnabled(bool on) override { notes.push_back(on ? "table on" : "table off"); }
    void setWarTeamButtonTouchEnabled(bool on) override { notes.push_back(on ? "team on" : "team off"); }
    bool isFlagButtonVisible() override { return flagVisible; }
    // Holds the switches in the order they came, so a test can compare the whole list and also
    // notice an unexpected or repeated one. arm() empties it.
    std::vector<std::string> notes;
    // Null until a test puts a real widget into the scene, and set back to null at the end of that
    // test. The pointer is only borrowed.
    wren::ui::Widget* flagOk = nullptr;
    bool flagVisible = false;
};

// Gives the guide two kinds of target: a fixed point for the first level, and for the second a
// widget that the arrow is attached to as a child.
struct RecordingCampaign : FirstGuide::SingleBattleStateListener {
    wren::ui::Widget* getSecondLevelAttackButton() override { return second; }
    wren::Vec2 getFirstLevelPosition() override { return {300.0f, 400.0f}; }
    wren::ui::Widget* second = nullptr;
};

// What the overlay looks up; the hand is a small orange square.
FixtureLayout overlayRows() {
    // Sizes matter where a test computes with them: the arrow's height of 60 gives the range of
    // the marks' bobbing, 60 / 8 = 7.5.
    FixtureLayout rows;
    for (const char* side : {"dialog_left", "dialog_right"}) rows.push_back({side, Kind::Image, "", 300, 200, 40, 40});
    rows.push_back({"cover", Kind::Panel, "", 0, 0, 10, 10, {20, 20, 20}});
    rows.push_back({"arrow", Kind::Image, "", 500, 300, 40, 60, {250, 250, 0}});
    rows.push_back({"arrow_bias", Kind::Image, "", 600, 300, 40, 60, {0, 250, 250}});
    rows.push_back({"nickname", Kind::Panel, "", 368, 220, 40, 20, {80, 80, 80}});
    rows.push_back({"nickname_ok", Kind::Button, "nickname", 20, 10, 12, 4, {0, 200, 0}});
    rows.push_back({"hander", Kind::Image, "", 0, 0, 40, 40, {255, 128, 0}});
    rows.push_back({"shade", Kind::Panel, "", 0, 0, 10, 10, {0, 0, 0}});
    for (const char* line : {"say1", "say2", "say3"}) rows.push_back({line, Kind::Label, "shade", 5, 5, 6, 3});
    return rows;
}

// The check buildings: a tower and a mine, far apart.
constexpr Coord kFirstAt{10, 10, true};
// Sixteen cells from the first on both axes. Nearness reaches two cells, so no position can be
// near both buildings at once.
constexpr Coord kSecondAt{26, 26, true};

// Each test begins with both buildings standing, the overlay open and the guide armed. The
// buildings only matter to the guide once name() has made the scripts answer with their ids.
class AttackGuideTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before the fixture goes on without a home.
        if (IsSkipped() || HasFatalFailure()) return;
        // The screen layout has to be written before the init event below, because the overlay is
        // expected to exist as soon as that event has been handled.
        writeScreen("FirstGuideState.ejson", overlayRows(), {0, 0, 0}, false);
        // Only the calls recorded here show up in calls(). The two building queries are also the
        // ones name() gives answers to.
        record({"FirstGuide.nextStep", "FirstGuide.getDrawCheckBuilding1", "FirstGuide.getDrawCheckBuilding2"});
        first_ = building("Tower", kFirstAt.x, kFirstAt.y);
        second_ = building("Mine", kSecondAt.x, kSecondAt.y);
        ASSERT_NE(first_, nullptr);
        ASSERT_NE(second_, nullptr);
        kestrel::XEvent start;
        start.m_type = kestrel::EVT_USER;
        start.m_data.m_user = {USER_EVT_FIRST_GUIDE_INIT, 0, 0, 0};
        guide()->onUserEvent(&start);
        ASSERT_NE(guide()->overlay(), nullptr);
        arm();
    }

    static FirstGuide* guide() { return FirstGuide::instance(); }
    FirstGuideState* overlay() const { return guide()->overlay(); }

    // The battle part from its start: the step state put back, the test's screens bound.
    void arm() {
        // The reset comes first so that it cannot undo the settings after it. Game mode 4 is one
        // in which the troop reports count. Notes and recorded calls are emptied last, so whatever
        // arming itself causes is not counted by the test.
        FirstGuide* g = guide();
        g->reset();
        g->setRunning(true);
        g->onReceiveGuideBattleSearch();
        g->setBattleListenersForTest(&war_, &campaign_);
        controller().setGameMode(4);
        war_.notes.clear();
        calls();
    }

    // 0 names no building; anything else is the id the scripts answer.
    void name(uint32_t firstId, uint32_t secondId) {
        // The scripts answer in text, so the id is passed as its decimal digits. An id such as
        // 0xDEADBEEF is a name that leads to no building, which the guide treats differently from
        // 0.
        answer("FirstGuide.getDrawCheckBuilding1", std::to_string(firstId));
        answer("FirstGuide.getDrawCheckBuilding2", std::to_string(secondId));
    }
    // Reading the calls empties the record, so the result covers only the time since the last
    // calls() or nextSteps(), and asking twice in a row gives 0 the second time. The prefix
    // includes the bracket, so the arguments do not matter and a longer function name does not
    // match.
    int nextSteps() {
        const std::vector<std::string> made = calls();
        return static_cast<int>(std::count_if(made.begin(), made.end(), [](const std::string& call) {
            return call.rfind("FirstGuide.nextStep(", 0) == 0;
        }));
    }
    // The guide's arrow is up, on the overlay, at the point.
    bool arrowAt(const wren::Vec2& point) const {
        // The position is relative to the arrow's parent, so the same numbers on a button would be
        // another place. That is why being on the overlay is checked too.
        const wren::ui::Widget* arrow = overlay()->arrow();
        return arrow->isVisible() && overlay()->isArrowOnOverlay() && arrow->getPosition() == point;
    }
    // The arrow put up at a point no step uses, to see whether a report moves or hides it.
    static wren::Vec2 aside() { return wren::Vec2(1.0f, 2.0f); }
    void arrowAside() { guide()->showArrow(aside(), 0.0f); }
    static kestrel::Vector2F sceneOf(const Coord& cell) { return cell.toScene(); }
    // The scene point under the hand (y down for the scene manager).
    static kestrel::Vector2F handScene(const wren::ui::Widget* hand) {
        // Widgets count y from the bottom and the scene manager from the top, so y is turned over
        // with the frame height before the conversion.
        kestrel::Vector2F scene;
        kestrel::Kestrel::sceneMgr()->toScene(
            kestrel::Vector2F(hand->getPositionX(), static_cast<float>(kFrameHeight) - hand->getPositionY()), scene);
        return scene;
    }
    // The screen point of a cell's centre, y up.
    static wren::Vec2 screenPointOf(const Coord& cell) {
        kestrel::Vector2F screen;
        controller().toScreen(cell.toScene(), screen);
        return wren::Vec2(screen.x, screen.y);
    }

    GameObject* first_ = nullptr;
    GameObject* second_ = nullptr;
    RecordingWar war_;
    RecordingCampaign campaign_;
};

// Moves a cell by whole cells: at(kFirstAt, -2, 1) is the cell (8, 11).
Coord at(const Coord& base, int32_t dx, int32_t dy) { return Coord{base.x + dx, base.y + dy, true}; }

// ---- the route check -----------------------------------------------------------------------

TEST_F(AttackGuideTest, DrawnRoutesAreCheckedAgainstTheNamedBuildings) {
    // The tables below give routes as cells, but the guide receives scene points. If a cell did
    // not survive the way there and back, the offsets of 2 and 3 would prove nothing.
    ASSERT_EQ(GameObject::cellUnder(sceneOf(at(kFirstAt, -2, 1))), at(kFirstAt, -2, 1)) << "a point is its cell";
    const uint32_t b1 = first_->ID(), b2 = second_->ID();
    // These offsets stay within 2 cells on both axes and include a corner, (2, -2), so nearness is
    // tested as a square rather than a circle.
    const std::vector<Coord> nearFirst{at(kFirstAt, -2, 0), at(kFirstAt, 0, 2), at(kFirstAt, 1, 1), at(kFirstAt, 2, -2)};
    const std::vector<Coord> nearSecond{at(kSecondAt, 2, 2), at(kSecondAt, -1, 0), at(kSecondAt, 0, -2),
                                        at(kSecondAt, -2, 1)};
    // Eight points at (13, 10), one cell outside the square around the first building. Put before
    // good points, they show that a bad start neither counts nor spoils the route.
    const std::vector<Coord> offFirst(8, at(kFirstAt, 3, 0));
    // Takes the first list by value, so the shared lists stay as they are, and appends only the
    // first few points of the second.
    const auto join = [](std::vector<Coord> a, const std::vector<Coord>& b, size_t take) {
        a.insert(a.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(take));
        return a;
    };
    // A passesAt of 0 means the route passes before a single point is drawn, which is what happens
    // when there is no first building to check.
    struct Row {
        const char* what;
        uint32_t first, second;
        std::vector<Coord> points;
        int passesAt;  // points drawn when it first passes; -1 never
    };
    // Four near points are needed for each building named. With b1 only, the eight far points add
    // nothing and the fourth near one is point 8 + 4 = 12. With both, 4 + 4 = 8 passes in either
    // order, while 4 + 3 does not.
    const Row rows[] = {
        {"no b1", 0, b2, nearSecond, 0},
        {"b1 only: the fourth point near it", b1, 0, join(offFirst, nearFirst, 4), 12},
        {"points 3 cells off never count", b1, 0, offFirst, -1},
        {"b1 and b2: 4 near b1, then 4 near b2", b1, b2, join(nearFirst, nearSecond, 4), 8},
        {"b1 and b2: 4 near b2, then 4 near b1", b1, b2, join(nearSecond, nearFirst, 4), 8},
        {"b1 and b2: 4 and 3", b1, b2, join(nearFirst, nearSecond, 3), -1},
        {"b1 naming no building", 0xDEADBEEFu, b2, offFirst, 0},
        {"b2 naming no building counts as none", b1, 0xDEADBEEFu, nearFirst, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        name(row.first, row.second);
        // The ref_ptr holds the node for the length of the row, while the route gets the plain
        // pointer. A new node for each row means no points are left over from the row before.
        kestrel::ref_ptr<kestrel::SplineNode> spline = new kestrel::SplineNode();
        SplineRoute route(nullptr, spline.get(), 1);
        // Asked once with no points, then after each added point, stopping at the first pass. The
        // number therefore shows the exact point at which the check turns, not merely that it
        // passes in the end.
        int passed = guide()->checkDrawnRoute(route) ? 0 : -1;
        for (size_t i = 0; i < row.points.size() && passed < 0; ++i) {
            spline->addVertex(sceneOf(row.points[i]));
            if (guide()->checkDrawnRoute(route)) passed = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(passed, row.passesAt);
    }
    // Without a current route the player's drawing passes.
    name(b1, b2);
    // Both names lead to real buildings here, so the pass can only come from the missing route.
    controller().routeController().cleanUp();
    EXPECT_TRUE(guide()->checkDrawnRoute());
}

// ---- the air ship's stops and the drops ----------------------------------------------------

TEST_F(AttackGuideTest, TheAirShipStopsAtTheCheckBuildings) {
    const uint32_t b1 = first_->ID(), b2 = second_->ID();
    // One reported position and what it must cause by itself: a pause, script steps, the arrow on
    // the troops and the troop table switched on.
    struct Move {
        Coord cell;
        bool paused;
        int nextSteps;
        bool arrowAtTroops;
        bool tableOn;
    };
    // At least 6 cells from either building on one axis, so it has to be passed over without a
    // stop.
    const Coord far{20, 3, true};
    struct Row {
        const char* what;
        uint32_t first, second;
        int32_t mode;
        std::vector<Move> moves;
    };
    // With one building the stop calls nextStep. With two, the first stop sends the arrow to the
    // troops if it is at b1 but calls nextStep if it is at b2, and the second stop, in either
    // order, also switches the table on. Once a building has had its stop, flying over it again
    // does nothing.
    const Row rows[] = {
        {"b1 only: the first position near it",
         b1,
         0,
         2,
         {{far, false, 0, false, false}, {at(kFirstAt, 2, 2), true, 1, false, false},
          {at(kFirstAt, 0, 0), false, 0, false, false}}},
        {"b1 and b2: near b1, then near b2",
         b1,
         b2,
         2,
         {{at(kFirstAt, -2, 0), true, 0, true, false},
          {at(kFirstAt, 0, 0), false, 0, false, false},
          {at(kSecondAt, 1, -2), true, 0, true, true},
          {at(kSecondAt, 0, 0), false, 0, false, false},
          {at(kFirstAt, 0, 0), false, 0, false, false}}},
        {"b1 and b2: near b2 first",
         b1,
         b2,
         2,
         {{at(kSecondAt, 0, 0), true, 1, false, false}, {at(kFirstAt, 1, 1), true, 0, true, true}}},
        {"b1 naming no building", 0xDEADBEEFu, b2, 2, {{at(kSecondAt, 0, 0), false, 0, false, false}}},
        {"outside the battle part", b1, 0, 1, {{at(kFirstAt, 0, 0), false, 0, false, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        arm();
        // Set after arm(), so the row's value is the one in force when the moves are reported.
        guide()->guideMode = row.mode;
        name(row.first, row.second);
        for (size_t i = 0; i < row.moves.size(); ++i) {
            const Move& move = row.moves[i];
            SCOPED_TRACE(i);
            // Undoes the pause of the previous move, and the lines after it clear the calls, the
            // arrow and the notes. Each expectation then speaks of this move alone, while the
            // guide still remembers which stops it has made.
            guide()->resumeWorld();
            calls();
            arrowAside();
            war_.notes.clear();
            guide()->onAirShipMoved(sceneOf(move.cell));
            EXPECT_EQ(!guide()->isWorldRunning(), move.paused);
            EXPECT_EQ(nextSteps(), move.nextSteps);
            EXPECT_EQ(arrowAt(wren::Vec2(100.0f, 50.0f)), move.arrowAtTroops);
            // Compares the whole list, so a stray switch of the team button or the table going off
            // would fail as well.
            EXPECT_EQ(war_.notes, move.tableOn ? std::vector<std::string>{"table on"} : std::vector<std::string>{});
        }
    }
}

TEST_F(AttackGuideTest, TroopsDroppedLetTheBattleGoOn) {
    const uint32_t b1 = first_->ID(), b2 = second_->ID();
    // Two stops: at the first the player drops until at most 10 are left, at the second
    // until none is.
    name(b1, b2);
    guide()->onAirShipMoved(sceneOf(kFirstAt));
    ASSERT_FALSE(guide()->isWorldRunning());
    // Eleven is the last count that still holds the world at the first stop, and ten the first
    // that lets it go. The table is switched off at that same moment, not before.
    guide()->notifyTroopsLeft(11);
    EXPECT_FALSE(guide()->isWorldRunning());
    EXPECT_TRUE(war_.notes.empty());
    guide()->notifyTroopsLeft(10);
    EXPECT_TRUE(guide()->isWorldRunning());
    EXPECT_EQ(war_.notes, std::vector<std::string>{"table off"});
    guide()->onAirShipMoved(sceneOf(kSecondAt));
    // With the second stop counted the limit falls from 10 to 0, so a single troop left keeps the
    // world paused.
    ASSERT_EQ(guide()->checkStops(), 2);
    guide()->notifyTroopsLeft(1);
    EXPECT_FALSE(guide()->isWorldRunning());
    guide()->notifyTroopsLeft(0);
    EXPECT_TRUE(guide()->isWorldRunning());

    struct Row {
        const char* what;
        uint32_t first, second;
        int32_t mode;
        bool flagVisible;
        int32_t remaining;
        bool goesOn, arrowHidden;
    };
    // Modes 4 and 11 count as attack scenes and 6 does not. No stop has been made in these rows,
    // and the world goes on when no troops are left, whether or not buildings are named. A visible
    // flag button keeps the arrow up although the world goes on.
    const Row rows[] = {
        {"no b1, none left", 0, 0, 4, false, 0, true, true},
        {"no b1, none left, the flag up: the arrow stays", 0, 0, 11, true, 0, true, false},
        {"no b1, one left", 0, 0, 4, false, 1, false, false},
        {"b1 only, none left", b1, 0, 4, false, 0, true, true},
        {"b1 only, one left", b1, 0, 4, false, 1, false, false},
        {"b1 and b2 before any stop, none left", b1, b2, 4, false, 0, true, true},
        {"not an attack scene", 0, 0, 6, false, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        arm();
        controller().setGameMode(row.mode);
        name(row.first, row.second);
        // Set for every row, since arm() does not put it back.
        war_.flagVisible = row.flagVisible;
        // The world is paused and the arrow shown beforehand, so a change in either can only come
        // from the report.
        guide()->pauseWorld();
        arrowAside();
        guide()->notifyTroopsLeft(row.remaining);
        EXPECT_EQ(guide()->isWorldRunning(), row.goesOn);
        EXPECT_EQ(overlay()->arrow()->isVisible(), !row.arrowHidden);
    }
    war_.flagVisible = false;
}

// ---- the notifications of the campaign and the battle preparation ---------------------------

TEST_F(AttackGuideTest, ScreensReportsMoveTheTutorialOnce) {
    // The war team: once.
    guide()->notifyTeamChosen();
    // The repeated report must add nothing: the count after both is 1.
    guide()->notifyTeamChosen();
    EXPECT_EQ(nextSteps(), 1);
    EXPECT_TRUE(controller().touchEnabled);
    EXPECT_TRUE(controller().moveEnabled);

    // Air ships placed: the second points at the OK button, the third does nothing.
    const wren::Vec2 okArrow(900.0f, 60.0f);
    arrowAside();
    guide()->notifyAirShipPlaced();
    EXPECT_FALSE(overlay()->arrow()->isVisible()) << "the first: the arrow goes";
    guide()->notifyAirShipPlaced();
    EXPECT_TRUE(arrowAt(okArrow)) << "the second";
    // The arrow goes back to the neutral point first. Finding it still there shows that the third
    // report neither moved nor hid it.
    arrowAside();
    guide()->notifyAirShipPlaced();
    EXPECT_TRUE(arrowAt(aside())) << "the third";

    // The campaign: the first level's point, the second level's attack button.
    arrowAside();
    guide()->notifyEvtGuideLevel();
    EXPECT_TRUE(arrowAt(wren::Vec2(300.0f, 400.0f)));
    auto* attack = wren::ui::Layout::create();
    attack->setContentSize(wren::Size(80.0f, 40.0f));
    app_->getScene()->addChild(attack);
    campaign_.second = attack;
    guide()->pointAtSecondLevel();
    wren::ui::Widget* arrow = overlay()->arrow();
    EXPECT_EQ(arrow->getParent(), attack);
    // Measured inside the 80 by 40 button: half its width is 40, and 28 is 0.7 of its height.
    EXPECT_EQ(arrow->getPosition(), wren::Vec2(40.0f, 28.0f));
    EXPECT_EQ(arrow->getLocalZOrder(), 10000);
    guide()->guideMode = 1;
    // Brings the arrow back to the overlay first. Otherwise it would still hang on the button from
    // the earlier call, and the check could not tell that the second call did nothing.
    overlay()->notifyArrowShow(wren::Vec2(), 0.0f);
    guide()->pointAtSecondLevel();
    EXPECT_NE(arrow->getParent(), attack) << "outside the battle part";
    guide()->guideMode = 2;

    // The battle confirmed.
    calls();
    guide()->notifyBattleStarting();
    EXPECT_EQ(nextSteps(), 1);
    campaign_.second = nullptr;
}

TEST_F(AttackGuideTest, TheAttackMarksTheCheckBuildingsAndTheMarksFollowTheCamera) {
    // Only the first id leads to a building, so one mark and one stored id are expected rather
    // than two.
    name(first_->ID(), 0xDEADBEEFu);
    guide()->notifyEvtAttackSingle();
    EXPECT_EQ(nextSteps(), 1);
    EXPECT_EQ(war_.notes, std::vector<std::string>{"team off"});
    // The steps of 1.4 and 0.2 seconds bracket the delay: no marks at 1.4 s, and they are there by
    // 1.6 s.
    stepSeconds(1.4);
    EXPECT_TRUE(overlay()->arrowCopies().empty());
    stepSeconds(0.2);
    // A name without a building gets no mark.
    ASSERT_EQ(overlay()->arrowCopies().size(), 1u);
    EXPECT_EQ(guide()->checkBuildings(), std::vector<uint32_t>{first_->ID()});
    wren::ui::Widget* mark = overlay()->arrowCopies()[0];
    const wren::Vec2 expected = screenPointOf(at(kFirstAt, 1, 1));
    // It bobs up by an eighth of the arrow's height.
    EXPECT_NEAR(mark->getPositionX(), expected.x, 0.01f);
    // The mark is already moving when it is measured, so y may be off by the full bob of 7.5,
    // while x has to match.
    EXPECT_NEAR(mark->getPositionY(), expected.y, 60.0f / 8.0f + 0.01f);
    // By now, 2.1 s after the attack, the team button has been switched off a second time.
    stepSeconds(0.5);
    EXPECT_EQ(war_.notes, (std::vector<std::string>{"team off", "team off"}));

    // The camera moves: the mark stays on the building.
    hometest::placeCamera(2.0f, 1.0f, 12.0f);
    // No frame passes between this call and the checks, so the call itself has to put the mark in
    // its new place, which is why y is now held to 0.01 as well.
    EXPECT_TRUE(guide()->updateArrowPositions());
    const wren::Vec2 moved = screenPointOf(at(kFirstAt, 1, 1));
    // Makes sure the camera really shifted the building on screen. Without it, a mark that stayed
    // still could pass.
    ASSERT_GT(std::abs(moved.x - expected.x), 10.0f);
    EXPECT_NEAR(mark->getPositionX(), moved.x, 0.01f);
    EXPECT_NEAR(mark->getPositionY(), moved.y, 0.01f);

    // The route taken: the arrow on the flag's confirm button, the marks gone.
    auto* flagOk = wren::ui::Layout::create();
    flagOk->setContentSize(wren::Size(50.0f, 100.0f));
    app_->getScene()->addChild(flagOk);
    war_.flagOk = flagOk;
    guide()->notifyRouteAccepted();
    EXPECT_EQ(overlay()->arrow()->getParent(), flagOk);
    // Half the width of 50, and 80 of the height of 100, again in the button's own coordinates.
    EXPECT_EQ(overlay()->arrow()->getPosition(), wren::Vec2(25.0f, 80.0f));
    EXPECT_TRUE(overlay()->arrowCopies().empty());
    EXPECT_TRUE(guide()->checkBuildings().empty());
    EXPECT_FALSE(hometest::camera()->isTouchEnabled());
    war_.flagOk = nullptr;
}

// ---- the demonstrations --------------------------------------------------------------------

TEST_F(AttackGuideTest, TheNormalDemonstrationDrawsThePlayersRouteUntilATouch) {
    RouteController& routes = controller().routeController();
    // The normal demonstration draws into the player's current route, so one has to be bound and
    // opened for drawing before it starts.
    ASSERT_EQ(routes.bindRoute(1, 0), 0);
    controller().enableDrawRoute(0);
    ASSERT_NE(routes.currentRoute(), nullptr);
    wren::ui::Widget* hand = overlay()->getHander();
    guide()->onReceiveGuideDrawAirShipNormal();
    EXPECT_TRUE(guide()->isRouteDemoRunning());
    EXPECT_EQ(hand->getPosition(), wren::Vec2(795.2f, 320.0f));
    // The hand starts at y 320 and is at 115.2 one frame later. The streak's first point is
    // compared only after this frame.
    step(1);
    EXPECT_NEAR(hand->getPositionX(), 795.2f, 0.01f);
    EXPECT_NEAR(hand->getPositionY(), 115.2f, 0.01f);
    EXPECT_TRUE(hand->isVisible());
    // The streak starts under the hand and follows it, a point handed over each frame.
    SplineRoute* drawn = routes.currentRoute();
    ASSERT_EQ(drawn->pointCount(), 1);
    // Compared by cell, so small rounding between screen and scene does not matter.
    EXPECT_EQ(GameObject::cellUnder(drawn->firstPoint()), GameObject::cellUnder(handScene(hand)));
    // With the frame above this makes 75 frames, which at 60 a second is 1.25 s.
    step(74);
    EXPECT_GT(drawn->pointCount(), 10);
    // 1.25 s after the start, on the first curve.
    EXPECT_NEAR(hand->getPositionX(), 525.4f, 2.0f);
    EXPECT_NEAR(hand->getPositionY(), 305.6f, 4.0f);

    // A touch on the scene stops the hand and leaves the route to the player.
    const wren::Vec2 touch(100.0f, 100.0f);
    down(touch);
    up(touch);
    EXPECT_FALSE(guide()->isRouteDemoRunning());
    EXPECT_FALSE(hand->isVisible());
    // Hiding the hand would not end its movement, so the actions are counted too.
    EXPECT_EQ(wren::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(hand), 0);
    // Fetched again from the controller, so the check does not rely on the route held before the
    // touch still being the current one.
    EXPECT_EQ(routes.currentRoute()->pointCount(), 0);
    routes.cleanUp();
}

TEST_F(AttackGuideTest, TheStoneDemonstrationKeepsDrawingItsGuideRoute) {
    // Without its buildings a demonstration shows nothing.
    name(first_->ID(), 0);
    // This demonstration needs both buildings, and the second is named 0.
    guide()->onReceiveGuideDrawAirShipStoneAndTower();
    EXPECT_FALSE(guide()->isRouteDemoRunning());
    EXPECT_EQ(guide()->guideRoute(), nullptr);

    wren::ui::Widget* hand = overlay()->getHander();
    // The same names are still in force: one building is enough for this demonstration, which
    // draws into a guide route of its own instead of the player's.
    guide()->onReceiveGuideDrawAirShipStone();
    ASSERT_NE(guide()->guideRoute(), nullptr);
    EXPECT_TRUE(controller().touchEnabled);
    stepSeconds(1.0);
    const int32_t drawn = guide()->guideRoute()->pointCount();
    EXPECT_GT(drawn, 0);

    // A touch only clears the hand: the guide route goes on under the player's.
    guide()->stopRouteDemo();
    // The demonstration counts as stopped, yet the hand stays visible with opacity 0. It keeps
    // moving unseen, and the guide route keeps growing with it.
    EXPECT_FALSE(guide()->isRouteDemoRunning());
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getOpacity(), 0);
    stepSeconds(0.5);
    EXPECT_GT(guide()->guideRoute()->pointCount(), drawn);

    // The player's route taken: the guide route, its hand and the marks go.
    overlay()->notifyCloneArrowShow(wren::Vec2(10.0f, 10.0f));
    // A mark was put up just before, so the empty list below shows that accepting the route
    // removed it.
    guide()->notifyRouteAccepted();
    EXPECT_EQ(guide()->guideRoute(), nullptr);
    EXPECT_FALSE(hand->isVisible());
    // The hand must get its full opacity back, or a later demonstration using the same widget
    // would show nothing.
    EXPECT_EQ(hand->getOpacity(), 255);
    EXPECT_EQ(wren::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(hand), 0);
    EXPECT_TRUE(overlay()->arrowCopies().empty());
}

}  // namespace guideattacktest
