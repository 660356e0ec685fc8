/*
 * Drives the building bar and its information window as a player would, against small tables whose
 * numbers the tests can work out by hand. A test places a building, brings up its button, passes
 * the click to the bar's unit set, then reads the window's widgets by name and the script calls
 * the fixture recorded. The window, game world, guide, tips and scripts are shared by the cases of
 * a test, so loops restore what they changed and close the window before the next case. Calls are
 * drained just before the action under test, so that what is read afterwards belongs to that
 * action. Time moves only through the stepping helpers, which is how slides, staggered buttons and
 * the live store rows are timed.
 */
#include "src/state/home/BuildingWindows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>


#include "src/app/AppGame.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/MoatController.h"
#include "src/game/controller/operations/ContrllUnitSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "tests/support/GuideOverlay.h"
#include "tests/support/WindowScreens.h"
#include "wren/extension/TableViewCell.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace windowtest {
namespace {

using hometest::bar;
using hometest::building;
using hometest::controller;
using hometest::key;

// Records the windows tell apart; levels go down the continuation rows.
const char* const kWindowBuildings =
    "Name,Class,Size,MaxLevel,BuildingCost,BuildingExp,BuildingResouce,TownHallLevel,HitPoint,MaxStoredCrystal,"
    "MaxStoredArmy,ReductionPercentage,NameTID,AttackRange\n"
    "String,String,Vector2F,int,int,int,String,int,int,int,int,Float,String,Float\n"
    "TownHall,TownHall,4x4,5,0,0,crystal,,1000,,,,TID_TOWN_HALL,\n"
    ",,,,500,50,,,1100,,,,,\n"
    ",,,,900,90,,,1200,,,,,\n"
    ",,,,1000,90,,,1300,,,,,\n"
    ",,,,1100,90,,,1400,,,,,\n"
    "Tower,Defenses,3x3,5,100,10,crystal,,400,,,,,1.5\n"
    ",,,,200,20,,,500,,,,,\n"
    ",,,,300,30,,5,600,,,,,\n"
    "Mine,Resource,3x3,5,20,,crystal,,200,,,,,\n"
    ",,,,25,,,,250,,,,,\n"
    ",,,,30,,,4,300,,,,,\n"
    "Wall,Barrier,1x1,5,10,,crystal,,100,,,,,\n"
    ",,,,20,,,,300,,,,,\n"
    ",,,,30,,,,500,,,,,\n"
    ",,,,40,,,,,,,,,\n"
    ",,,,50,,,,800,,,,,\n"
    "CrystalStorage,Resource,3x3,2,10,,crystal,,300,10,,,,\n"
    ",,,,20,,,,400,1000,,,,\n"
    "EmptyStore,Resource,2x2,2,10,,crystal,,300,0,,,,\n"
    ",,,,20,,,,400,0,,,,\n"
    "MilitaryCamp,Army,4x4,2,10,,crystal,,300,,20,,,\n"
    ",,,,20,,,,400,,30,,,\n"
    "Hut,Resource,2x2,,10,,crystal,,300,,,,,\n"
    ",,,,20,,,,400,,,,,\n"
    "Moat,Defenses,1x1,3,40,4,crystal,1,,,,,,\n"
    ",,,,50,5,,1,,,,,,\n"
    ",,,,60,6,,3,,,,,,\n"
    "ShipYard,Army,3x3,2,10,,crystal,,300,,,,,\n"
    ",,,,20,,,,400,,,,,\n"
    "Gate,Barrier,1x1,2,10,,crystal,,100,,,,,\n"
    ",,,,20,,,,50,,,,,\n"
    "Statue,Decorations,2x2,1,,,,,,,,,,\n"
    "WorkerHut,Resource,2x2,1,,,,,,,,,,\n"
    "DefenseOfTheStone,Defenses,2x2,2,10,,crystal,,300,,,,,\n"
    ",,,,20,,,,400,,,,,\n";
// Level 0 allows 17 moats and a tower; level 1 two towers and, new, a mine.
const char* const kWindowLimits =
    "Name,Moat,Tower,Mine\n"
    "String,int,int,int\n"
    "Limits,17,1,\n"
    ",,2,1\n";

// Names the panel both in the button table's trigger and in the screen layout; the two have to
// agree for a click to find the window's panel.
const char* const kInfoPanel = "infoPanel";

// Fixture that adds the information window's panel to the bar's screen and wraps opening, closing
// and reading it. The helpers work on one window object, so only one building is shown at a time.
class InfoWindowTest : public hometest::HomeTest {
public:
    // The tables and texts are assigned before the base set-up runs, since that is what builds the
    // game from them. Setting them afterwards would leave the tests with the fixture's defaults.
    void SetUp() override {
        buildingsCsv = kWindowBuildings;
        limitsCsv = kWindowLimits;
        moreTexts = skyfort::test::windowTexts();
        HomeTest::SetUp();
        // A fatal failure or a skip in the base returns only from the base's function, so it has
        // to be checked here before its results are used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Names the script functions whose calls the tests want to see. Exact comparisons of the
        // recorded list depend on this set, so adding a name can change what they find.
        record({"ResouceMgr.getResouceWithId", "TroopMgr.getCurDropSet", "TroopMgr.getMaxDropSetByMap",
                "TroopMgr.setIsFirstSet", "TroopMgr.setDropSet", "TroopMgr.numArmy", "OtherPlayerInfo.numArmy",
                "TroopMgr.troopStoreCapsAtCompsite", "TaskCenter.moatUpgradeByRow", "TaskCenter.isBoostUping"});
        // The cast gives null both when no window has the id and when the window under it is of
        // another type; the assertion below stops the test in either case.
        info_ = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
        ASSERT_NE(info_, nullptr);
        ASSERT_NE(info_->panel(), nullptr);
        // Drops the calls made while setting up, so that a test starts with an empty record.
        calls();
    }

    // The bar's buttons, the information window on the info and upgrade buttons.
    void writeButtonTable() override {
        // Builds one entry per bar button. The information and upgrade codes also carry a trigger
        // naming the panel, which is why a click on collect, remove or boost opens no window in
        // these tests.
        std::string xml = "<Buttons>";
        for (const hometest::BarButton& b : hometest::barButtons()) {
            const std::string code = b.code;
            // The hall has an upgrade code of its own, so it must be listed beside the ordinary
            // building upgrade or its button would open nothing.
            const bool info = code == "OP_INFO" || code == "OP_UPGRADE_BUILDING" || code == "OP_UPGRADE_TOWNHALL";
            xml += std::string("<b id='") + b.widget + "' code='" + b.code + "' name='" + b.code + "'>";
            if (info) xml += std::string("<TriggerWinodw type='1' id='") + kInfoPanel + "'/>";
            xml += "</b>";
        }
        writeBundle(GameController::kButtonFile, xml + "</Buttons>");
    }
    void writeBarLayout() override {
        skyfort::test::FixtureLayout rows;
        float x = 60.0f;
        for (const hometest::BarButton& b : hometest::barButtons()) {
            // Places the buttons at x = 60, 70, 80 and so on. These are only the positions in the
            // layout; the bar arranges the shown ones itself, as the centring test checks.
            rows.push_back({b.widget, hometest::Kind::Button, "", x, 60.0f, kButtonWidth, kButtonHeight, {40, 120, 220}});
            x += 10.0f;
        }
        // The cover stands under the window's panel.
        rows.push_back({"MainCover", hometest::Kind::Panel, "", 0.0f, 0.0f, 1136.0f, 640.0f, {0, 0, 0}, "", false});
        // The window's widgets go into the same screen file as the bar, after the cover, so one
        // layout load provides both.
        for (const auto& row : skyfort::test::infoWindowRows(kInfoPanel)) rows.push_back(row);
        writeScreen(BuildingOperateSet::kLayoutFile, rows, {0, 0, 0}, false);
    }

    // The window opened for the building from its bar button.
    // The row shows the operation's button whatever the building offers.
    void showButton(GameObject* object, int32_t code) {
        // Shows the building's own row first, then adds the wanted button if the row lacks it.
        // This lets a test click an operation the building would not offer in its present state.
        bar().setVisible(true);
        bar().showButtons(object, object->database());
        ContrllUnitSet& units = bar().unitSet();
        wren::ui::Widget* button = bar().button(code);
        ASSERT_NE(button, nullptr);
        // The visible units are indexes into the full unit list, so each is looked up before its
        // button is compared. A button already in the row is left alone and not shown a second
        // time.
        for (size_t index : units.visibleUnits()) {
            if (units.units()[index].button == button) return;
        }
        units.showUnit(object, object->database(), button, code);
    }
    void openFromBar(GameObject* object, int32_t code) {
        // The click goes straight to the unit set and not through a touch on the screen, so it
        // works while the buttons are still sliding in or overlap.
        showButton(object, code);
        bar().unitSet().onButtonClicked(bar().button(code));
    }
    // Closed and slid out.
    void closeWindow() {
        info_->close();
        // Steps 0.05 s past the slide's length, because the panel is hidden only when the slide
        // has ended. Opening again earlier would mix two slides.
        stepSeconds(BuildingPopWindow::kSlideSeconds + 0.05);
    }
    // Searches below the window's panel only, so a widget of the bar with the same name is not
    // picked up.
    wren::ui::Widget* widget(const char* name) const { return wren::ui::findWidgetByName(info_->panel(), name); }
    wren::ui::Widget* upgradeChild(const char* name) const {
        // Texts such as the cost and the hint are looked up inside the upgrade button, which keeps
        // them apart from widgets of the same name elsewhere in the panel.
        return wren::ui::findWidgetByName(widget("upgrade"), name);
    }
    // Drawn in grey, as a refused button is.
    static bool greyed(wren::ui::Widget* w) {
        // Compares pointers, which works because the state fetched by program name is shared by
        // the nodes that use it and not made anew for each.
        return w->getVirtualRenderer()->getGLProgramState() ==
               wren::GLProgramState::getOrCreateWithGLProgramName(wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_GRAY);
    }
    static std::string textOf(const wren::ui::Widget* w) {
        // A null widget and one that is not a text both give "(none)", so a missing label shows up
        // as a failed comparison and not as a crash.
        auto* label = dynamic_cast<const wren::ui::Text*>(w);
        return label ? label->getString() : "(none)";
    }
    // Row "attribute<index>": its text and its two bars' percentages (-1 when hidden).
    struct Row {
        std::string text;
        // Percentage with its fraction dropped, so 37.5 reads 37. A visible row without a loading
        // bar gives -2, which tells it from a hidden row.
        int value;
        // Also -1 when the row has no second bar or that bar is hidden, as it is outside upgrades.
        int next;
    };
    Row row(int index) const {
        wren::ui::Widget* r = widget(("attribute" + std::to_string(index)).c_str());
        // Asks only for the row's own visible flag and not its parents', so a row can still be
        // read after the panel around it has been hidden.
        if (!r || !r->isVisible()) return {"(hidden)", -1, -1};
        auto* value = dynamic_cast<wren::ui::LoadingBar*>(wren::ui::findWidgetByName(r, "valueBar"));
        auto* next = dynamic_cast<wren::ui::LoadingBar*>(wren::ui::findWidgetByName(r, "nextValueBar"));
        return {textOf(wren::ui::findWidgetByName(r, "text")), value ? int(value->getPercent()) : -2,
                next && next->isVisible() ? int(next->getPercent()) : -1};
    }

    // Borrowed from the window registry in the set-up; the fixture does not delete it.
    InfoWindow* info_ = nullptr;
};

// ---- the bar -------------------------------------------------------------------------

TEST_F(InfoWindowTest, TheSetMakesItsWindowsOnceWithTheirIds) {
    // The ids run from 1 to 8 with 2 left out, and the gap is checked as well.
    for (int32_t id : {1, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(id);
        ASSERT_NE(BuildingPopWindow::findWindow(id), nullptr);
    }
    EXPECT_EQ(BuildingPopWindow::findWindow(2), nullptr);
    BuildingPopWindow* info = BuildingPopWindow::findWindow(1);
    // Loading the buttons a second time must reuse the registered window, since pointers such as
    // the fixture's own would otherwise go stale, and must still leave it with a panel.
    bar().loadButtons(GameController::kButtonFile);
    EXPECT_EQ(BuildingPopWindow::findWindow(1), info) << "a new layout keeps the windows";
    EXPECT_NE(info->panel(), nullptr);
}

// Each button of the row starts 0.05 s after the one before it.
TEST_F(InfoWindowTest, TheRowsButtonsSetOffOneAfterAnother) {
    GameObject* hall = building("TownHall", 20, 20);
    bar().setVisible(true);
    bar().showButtons(hall, nullptr);
    const std::vector<size_t> shown = bar().unitSet().visibleUnits();
    // The size is asserted first because the lambda below indexes three entries without checking.
    ASSERT_EQ(shown.size(), 3u);
    const auto y = [&](size_t k) { return bar().unitSet().units()[shown[k]].button->getPositionY(); };
    // One button height below the screen's lower edge is where a button waits before its turn.
    const float start = -kButtonHeight;
    // The clock reads 0.03, 0.08 and 0.13 s after the three steps, while the buttons set off at 0,
    // 0.05 and 0.10 s. Each step therefore catches exactly one more button under way.
    stepSeconds(0.03);
    EXPECT_GT(y(0), start);
    EXPECT_FLOAT_EQ(y(1), start);
    EXPECT_FLOAT_EQ(y(2), start);
    stepSeconds(0.05);
    EXPECT_GT(y(1), start);
    EXPECT_FLOAT_EQ(y(2), start);
    stepSeconds(0.05);
    EXPECT_GT(y(2), start);
}

// The wall offers only removal, so its row holds one button, which must end at half the frame's
// width. Half a second is enough for the slide to finish before the position is read.
TEST_F(InfoWindowTest, ASingleButtonIsCentred) {
    GameObject* wall = building("Wall", 10, 10);
    bar().setVisible(true);
    bar().showButtons(wall, nullptr);
    stepSeconds(0.5);
    ASSERT_EQ(bar().unitSet().visibleUnits().size(), 1u);
    EXPECT_NEAR(bar().button(OP_REMOVE)->getPosition().x, kFrameWidth / 2.0f, 0.01f);
}

// What a tap on a bar button does, and whether the row stays up.
TEST_F(InfoWindowTest, BarButtonsRunTheirOperationsOrAreRefused) {
    Tips* tips = Tips::instance();
    const struct {
        const char* name;
        const char* record;
        int32_t code;
        bool tutorial;
        bool waitDefense;
        // Script text for the answer to the boost question, hence a string and not a bool.
        const char* boosting;
        // True for refused operations and also for collect and remove, which do their work without
        // taking the row down; only the upgrade that opens the window hides it.
        bool buttonsStay;
        bool windowOpens;
        // Null means that the click must add no tip at all.
        const char* tip;
    } rows[] = {
        {"boost in the tutorial", "Mine", OP_BOOST, true, false, "false", true, false, nullptr},
        {"upgrade awaiting a defence", "Tower", OP_UPGRADE_BUILDING, false, true, "false", true, false, "TID_FIGHT"},
        {"boost already running", "Mine", OP_BOOST, false, false, "true", true, false, nullptr},
        {"collect", "Mine", OP_COLLECT, false, false, "false", true, false, nullptr},
        {"remove", "Wall", OP_REMOVE, false, false, "false", true, false, nullptr},
        {"all repaired", "Mine", OP_RESETED_ALL, false, false, "false", true, false, "TID_RESTED_ALL_TIPS"},
        {"upgrade opens the window", "Tower", OP_UPGRADE_BUILDING, false, false, "false", false, true, nullptr},
    };
    // The conditions are set before the click and undone at the end of the pass. Without that a
    // running tutorial or a pending defence would refuse the operations of the rows that follow.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        FirstGuide::instance()->setRunning(r.tutorial);
        GameWorld::instance().battleCenter()->setWaitDefense(r.waitDefense);
        answer("TaskCenter.isBoostUping", r.boosting);
        GameObject* b = building(r.record, 10, 10);
        ASSERT_NE(b, nullptr);
        // Goes through the helper because a button such as "all repaired" may not be in the
        // building's row by itself.
        showButton(b, r.code);
        wren::ui::Widget* button = bar().button(r.code);
        // Tips pile up over the passes, so the count is compared with the one before the click and
        // only the newest line is read.
        const size_t tipsBefore = tips->lines().size();
        calls();
        bar().unitSet().onButtonClicked(button);
        EXPECT_EQ(button->isVisible(), r.buttonsStay);
        EXPECT_EQ(info_->panel()->isVisible(), r.windowOpens);
        if (r.tip) {
            ASSERT_EQ(tips->lines().size(), tipsBefore + 1);
            EXPECT_EQ(tipLines().back().text, r.tip);
        } else {
            EXPECT_EQ(tips->lines().size(), tipsBefore);
        }
        // A refused operation runs nothing: the boost check is all the scripts hear.
        const std::vector<std::string> made = calls();
        // The tutorial and the awaited defence refuse the click before the boost question is even
        // asked, so the record must be empty.
        if (r.tutorial || r.waitDefense) {
            EXPECT_TRUE(made.empty()) << made.front();
        }
        if (std::string(r.boosting) == "true") {
            ASSERT_EQ(made.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix and leaves the arguments open.
            EXPECT_EQ(made[0].rfind("TaskCenter.isBoostUping(", 0), 0u);
        }
        closeWindow();
        FirstGuide::instance()->setRunning(false);
        GameWorld::instance().battleCenter()->setWaitDefense(false);
        // Clears the building away, as the next row places its own on the same cells.
        GameWorld::instance().clearScene();
    }
}

// A moat piece in a row with totals upgrades the row through the scripts, no window.
TEST_F(InfoWindowTest, UpgradingAMoatInARowUpgradesTheRow) {
    for (int32_t x = 10; x <= 12; ++x) building("Moat", x, 5);
    // The grid gives the id of whatever stands on the cell, and the world turns that id into the
    // object, so this is the piece at the row's left end.
    GameObject* first = GameWorld::instance().buildingById(hometest::grid().objectAt(10, 5));
    ASSERT_NE(first, nullptr);
    MoatController* moats = controller().moatController();
    // The row counts as one only after it has been selected; the size check makes sure all three
    // neighbours were gathered before the click.
    moats->selectLine(first);
    ASSERT_EQ(moats->line().size(), 3u);
    showButton(first, OP_UPGRADE_BUILDING);
    calls();
    // The scripts may keep the list past the call.
    answer("TaskCenter.moatUpgradeByRow", "function(pieces) keptRow = pieces end");
    bar().unitSet().onButtonClicked(bar().button(OP_UPGRADE_BUILDING));
    const std::vector<std::string> made = calls();
    // Other recorded calls may come along with the click, so only those to the row upgrade are
    // counted, and there must be exactly one.
    ASSERT_EQ(std::count_if(made.begin(), made.end(),
                            [](const std::string& c) { return c.rfind("TaskCenter.moatUpgradeByRow(", 0) == 0; }),
              1);
    // The script stored its argument in a global, so reading it here shows that the list outlives
    // the call that passed it.
    EXPECT_EQ(evalLua("keptRow:size()"), "3");
    EXPECT_EQ(evalLua("keptRow[0]:ID() == " + std::to_string(first->ID())), "true");
    // Worked from the moat's second table row, cost 50 and experience 5, for three pieces: 3 x 50
    // = 150 and 3 x 5 = 15. The closing 3 is the record's MaxLevel and is not multiplied.
    for (const std::string& c : made) {
        if (c.rfind("TaskCenter.moatUpgradeByRow(", 0) == 0) {
            // The pieces as a list, then the row's cost, experience and top level.
            EXPECT_THAT(c, testing::EndsWith(", 150, 15, 3)"));
        }
    }
    EXPECT_FALSE(info_->panel()->isVisible());
    EXPECT_FALSE(bar().button(OP_UPGRADE_BUILDING)->isVisible()) << "handled: the row goes";
    // The selection is dropped before one of its pieces is destroyed, so the controller's line
    // does not name a piece that is gone.
    moats->clearLine();
    // A piece destroyed later is gone from the kept list too.
    GameWorld::instance().destroyObject(first);
    // The protected call returns false and the message, and the second value is picked out. Using
    // the destroyed piece must raise a script error, while the list keeps its three places.
    EXPECT_THAT(evalLua("select(2, pcall(function() return keptRow[0]:ID() end))"),
                testing::HasSubstr("error in function 'GameObject:ID'"));
    EXPECT_EQ(evalLua("keptRow:size()"), "3");
}

// In the tutorial only the guided upgrades open their window, and the guide hears of
// them and of the confirmed upgrade.
TEST_F(InfoWindowTest, TheTutorialHearsOfItsUpgrades) {
    FirstGuide* guide = FirstGuide::instance();
    FirstGuideState* overlay = skyfort::test::runGuideOverOverlay(*this);
    ASSERT_NE(overlay, nullptr);
    GameObject* tower = building("Tower", 10, 10);
    GameObject* hall = building("TownHall", 20, 20);
    GameObject* stone = building("DefenseOfTheStone", 30, 30);
    ASSERT_NE(stone, nullptr);
    stone->setStatus(STATUS_IDLE);
    // Added to the recorded names only now, after the guide has been started, as the test is about
    // the steps that follow.
    record({"FirstGuide.nextStep"});
    // The steps that wait for the upgrades: the stone's (which lets the bar's building
    // upgrade through) and the hall's; each ends when its button is pressed.
    const auto stoneStep = [guide] { guide->onReceiveGuideArrowDefenseOfStone(); };
    const auto hallStep = [guide] { guide->onReceiveGuideArrowTownHall(); };
    // Covers both kinds of step: the stone's is over when its flag is off, the hall's when the
    // guide has no target left. Both conditions must hold after either click.
    const auto stepEnded = [guide] { return !guide->isStoneUpgradeGuided() && guide->getTargetType() == 0; };
    const struct {
        const char* name;
        GameObject* object;
        int32_t code;
        // Empty for the unguided case, which leaves the guide as it was and expects the click to
        // be refused.
        std::function<void()> step;
        bool opens;
    } rows[] = {
        {"a building's upgrade, not guided", tower, OP_UPGRADE_BUILDING, nullptr, false},
        {"a building's upgrade, guided", tower, OP_UPGRADE_BUILDING, stoneStep, true},
        {"the hall's upgrade", hall, OP_UPGRADE_TOWNHALL, hallStep, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.step) r.step();
        // Only the stone's step raises this flag, so it is expected for the guided building
        // upgrade and not for the hall's, although that one has a step as well.
        EXPECT_EQ(guide->isStoneUpgradeGuided(), r.step == nullptr ? false : r.code == OP_UPGRADE_BUILDING);
        // Parks the arrow at a spot of the test's choosing before the click. A refused click must
        // leave it there, and a window that opens must move it.
        const wren::Vec2 aside(300.0f, 200.0f);
        guide->showArrow(aside, 0.0f);
        openFromBar(r.object, r.code);
        EXPECT_EQ(info_->panel()->isVisible(), r.opens);
        if (r.step) {
            EXPECT_TRUE(stepEnded()) << "the guide heard of the pressed button";
        }
        if (!r.opens) {
            EXPECT_EQ(overlay->arrow()->getPosition(), aside);
            // Nothing was opened, so there is no window to confirm or to wait for.
            continue;
        }
        // The open window points the arrow at its upgrade button (where the button stood
        // the first time, before the window slid in).
        EXPECT_TRUE(overlay->isArrowOnOverlay());
        EXPECT_NE(overlay->arrow()->getPosition(), aside);
        // Only the x is compared: the window slides vertically, so the height may differ from
        // where the button is now, but the column does not.
        EXPECT_FLOAT_EQ(overlay->arrow()->getPositionX(), widget("upgrade")->getWorldPosition().x);
        // Confirmed: the upgrade runs, the window closes, the guide hears of it.
        calls();
        bar().unitSet().onButtonClicked(widget("upgrade"));
        // Exactly one call is wanted: a second one would carry the guide past a step.
        EXPECT_THAT(calls(), testing::Contains(testing::StartsWith("FirstGuide.nextStep(")).Times(1));
        stepSeconds(BuildingPopWindow::kSlideSeconds + 0.05);
        EXPECT_FALSE(info_->panel()->isVisible());
    }
}

// A handled touch hides the row unless its tag is one that leaves it.
TEST_F(InfoWindowTest, HandledTouchesHideTheRowUnlessTheirTagKeepsIt) {
    GameObject* tower = building("Tower", 10, 10);
    // Each is handled: -1 closes, -2 goes back, any other runs the upgrade.
    for (int32_t tag : {-1, -10000, -60, -2, 5}) {
        // The operation is opened afresh for each tag because the touch closes the window
        // whichever tag is used.
        SCOPED_TRACE(tag);
        openFromBar(tower, OP_UPGRADE_BUILDING);
        ASSERT_TRUE(info_->panel()->isVisible());
        wren::ui::Widget* upgrade = bar().button(OP_UPGRADE_BUILDING);
        // Opening the window has already hidden the row. The button is shown again so that its
        // state after the next touch tells what that touch did.
        upgrade->setVisible(true);
        // The window's close button, tagged as the row: -1 and -2 are the window's own.
        wren::ui::Widget* close = widget("close");
        // The widget belongs to the window and is used again by later passes, so its own tag is
        // put back after the check.
        const int32_t own = close->getTag();
        close->setTag(tag);
        bar().unitSet().onButtonClicked(close);
        // The tags -1, -10000 and -60 leave the row up; -2 and the ordinary tag 5 are handled just
        // the same but take it down.
        EXPECT_EQ(upgrade->isVisible(), tag == -1 || tag == -10000 || tag == -60);
        stepSeconds(BuildingPopWindow::kSlideSeconds + 0.05);
        EXPECT_FALSE(info_->panel()->isVisible());
        close->setTag(own);
        closeWindow();
    }
}

// ---- the information window ------------------------------------------------------------

TEST_F(InfoWindowTest, TheUpgradePanelTellsWhyNot) {
    // The player's hall is the one filed under the hall's key.
    MapSeralizer::instance().newBuilding(1, key("TownHall"), key("TownHall"), 3, 30, 30, false);
    // Level checks look the hall up under this key, so the cases below would compare with no hall
    // if it were filed elsewhere. The tower's third row asks for hall level 5 and the mine's for
    // 4; the hall placed here is enough for the mine but not for the tower.
    ASSERT_NE(GameWorld::instance().buildingById(DataKeys::TownHall), nullptr);
    const struct {
        const char* name;
        const char* record;
        // Counted from 0, so 4 is the last level of the wall's MaxLevel 5, and level 1 upgrades to
        // the record's third row.
        int32_t level;
        // Picks the wording of the hall hint: 1 and 2 give different texts for the same missing
        // level.
        int race;
        bool allowed;
        const char* hint;
    } rows[] = {
        {"at the last level", "Wall", 4, 1, false, "TID_LEVEL_MAX"},
        {"hall too low", "Tower", 1, 1, false, "TID_SHOP_BUILDING_TIPS 5"},
        {"hall too low, orcs", "Tower", 1, 2, false, "TID_SHOP_ORC_BUILDING_TIPS 5"},
        {"hall high enough", "Mine", 1, 1, true, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        GameWorld::instance().setRace(r.race);
        GameObject* b = building(r.record, 10, 10, r.level);
        ASSERT_NE(b, nullptr);
        openFromBar(b, OP_UPGRADE_BUILDING);
        ASSERT_TRUE(info_->panel()->isVisible());
        wren::ui::Widget* hint = upgradeChild("hintTownhall");
        wren::ui::Widget* upgrade = widget("upgrade");
        EXPECT_EQ(hint->isVisible(), !r.allowed);
        // The hint's tag carries the verdict as well, 1 when the upgrade may go ahead and 0 when
        // it is refused, and must agree with its visibility.
        EXPECT_EQ(hint->getTag(), r.allowed ? 1 : 0);
        EXPECT_EQ(greyed(upgrade), !r.allowed);
        if (!r.allowed) {
            EXPECT_EQ(textOf(hint), r.hint);
            // The touch only tips why.
            const size_t tipsBefore = Tips::instance()->lines().size();
            calls();
            bar().unitSet().onButtonClicked(upgrade);
            ASSERT_EQ(Tips::instance()->lines().size(), tipsBefore + 1);
            EXPECT_EQ(tipLines().back().text, r.hint);
            // A refused touch must leave the window open, so the player can read the reason beside
            // the greyed button.
            EXPECT_TRUE(info_->panel()->isVisible());
        }
        closeWindow();
        // Frees the cells at 10, 10 for the next row's building; closing the window first means it
        // no longer shows the one being destroyed.
        GameWorld::instance().destroyObject(b);
    }
    GameWorld::instance().setRace(1);
}

// A tower at level 0 upgrades to the row that costs 200. Owning 199 paints the cost red and owning
// exactly 200 leaves it white, so the comparison must count equality as enough.
TEST_F(InfoWindowTest, TheCostIsRedWhenCrystalsAreShort) {
    GameObject* tower = building("Tower", 10, 10, 0);
    for (const auto& [crystals, colour] :
         {std::pair{199, wren::Color3B{255, 0, 0}}, std::pair{200, wren::Color3B{255, 255, 255}}}) {
        SCOPED_TRACE(crystals);
        // The answer is changed before the window opens, and the window is opened anew for both
        // amounts, because the colour is checked as it stands on opening.
        answer("ResouceMgr.getResouceWithId", std::to_string(crystals));
        openFromBar(tower, OP_UPGRADE_BUILDING);
        EXPECT_EQ(textOf(upgradeChild("resNum")), "200");
        EXPECT_EQ(upgradeChild("resNum")->getColor(), colour);
        closeWindow();
    }
}

// Going from hall level 0 to 1 raises towers from 1 to 2 and brings in the first mine, while the
// moat column is blank at level 1. That leaves two entries: the tower reads X2, its new total and
// not the one added, and the mine reads as new.
TEST_F(InfoWindowTest, TheHallsUnlockTableMarksNewTypes) {
    GameObject* hall = building("TownHall", 30, 30, 0);
    openFromBar(hall, OP_UPGRADE_TOWNHALL);
    ASSERT_NE(info_->shownList(), nullptr);
    const std::vector<ObjectStore>& list = *info_->shownList();
    ASSERT_EQ(list.size(), 2u);
    ASSERT_NE(info_->tableView(), nullptr);
    for (size_t i = 0; i < list.size(); ++i) {
        wren::extension::TableViewCell* cell = info_->tableView()->cellAtIndex(static_cast<ssize_t>(i));
        ASSERT_NE(cell, nullptr);
        // The cell itself is only a holder; the widgets with the texts hang below the child with
        // this tag.
        auto* content = dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(InfoWindow::kCellContentTag));
        ASSERT_NE(content, nullptr);
        const std::string num = textOf(wren::ui::findWidgetByName(content, "num"));
        EXPECT_EQ(num, list[i].id == key("Mine") ? "TID_NEW" : "X2") << "a mine is new at level 1";
    }
}

// With no troops the window must still hold a list, only an empty one: a null list would mean that
// no table is shown. The title is expected all the same.
TEST_F(InfoWindowTest, ACampWithoutTroopsShowsAnEmptyTable) {
    GameObject* camp = building("MilitaryCamp", 10, 10);
    openFromBar(camp, OP_INFO);
    ASSERT_NE(info_->shownList(), nullptr);
    EXPECT_TRUE(info_->shownList()->empty());
    EXPECT_EQ(info_->numberOfCellsInTableView(info_->tableView()), 0);
    EXPECT_EQ(textOf(widget("titleName")), "TID_ALL_TROOPS");
}

TEST_F(InfoWindowTest, TheDropSetCountsWithinItsRangeAndIsSavedOnClose) {
    // A script global backs both the getter and the setter, so the count saved on closing is what
    // the window reads when it is opened again.
    runLua("DROP_SET = 1");
    answer("TroopMgr.getCurDropSet", "function() return DROP_SET end");
    answer("TroopMgr.setDropSet", "function(n) DROP_SET = n end");
    answer("TroopMgr.getMaxDropSetByMap", "3");
    GameObject* yard = building("ShipYard", 10, 10);
    openFromBar(yard, OP_INFO);
    ASSERT_TRUE(widget("DropSetPanel")->isVisible());
    EXPECT_EQ(info_->maxDropSet(), 3);
    calls();
    // The count starts at 1, the lowest allowed, so taking one away changes neither the number nor
    // the text.
    tap(widget("btnSub"));
    EXPECT_EQ(info_->curDropSet(), 1);
    EXPECT_EQ(textOf(widget("textRenkou")), "TID_XXRENKOU 1");
    // The full record is compared: a tap notes that the player has touched the setting, but the
    // count itself is not handed over until the window closes.
    EXPECT_EQ(calls(), std::vector<std::string>{"TroopMgr.setIsFirstSet(false)"});
    // Five taps from 1 would reach 6, but the map's limit of 3 stops the count there.
    for (int i = 0; i < 5; ++i) tap(widget("btnAdd"));
    EXPECT_EQ(info_->curDropSet(), 3);
    EXPECT_EQ(textOf(widget("textRenkou")), "TID_XXRENKOU 3");
    calls();
    // Empties the settings file first, so that the entry found below can only have been written by
    // this closing.
    ASSERT_TRUE(folders_.writeWritable(".settings", ""));
    closeWindow();
    EXPECT_THAT(calls(), testing::Contains("TroopMgr.setDropSet(3)"));
    EXPECT_NE(folders_.readWritable(".settings").find("<dropsetNum value=\"3\""), std::string::npos)
        << folders_.readWritable(".settings");
    // Not offered in an upgrade: its closing hands nothing over.
    openFromBar(yard, OP_UPGRADE_BUILDING);
    EXPECT_FALSE(widget("DropSetPanel")->isVisible());
    calls();
    closeWindow();
    EXPECT_THAT(calls(), testing::Not(testing::Contains("TroopMgr.setDropSet(3)")));
}

// ---- the attribute rows ------------------------------------------------------------------

TEST_F(InfoWindowTest, AttributeRowsShowValuesAndBarsAgainstTheLastLevel) {
    // The wall at level 1 has 300 hit points, 500 after the upgrade and 800 at its last level: 300
    // / 800 is 37.5 and 500 / 800 is 62.5, read as 37 and 62. The gate falls from 100 to 50 with
    // 50 as its last value, so its first bar would be 200 % and is held at 100.
    const struct {
        const char* name;
        const char* record;
        int32_t level;
        int32_t code;
        Row first;
    } rows[] = {
        {"wall", "Wall", 1, OP_INFO, {"TID_LIFE_VALUE_FMT 300", 100, -1}},
        {"wall upgrade", "Wall", 1, OP_UPGRADE_BUILDING, {"TID_LIFE_VALUE_ADD_FMT 300 200", 37, 62}},
        // The row after the hit points: its store against the last level's.
        {"crystal storage upgrade", "CrystalStorage", 0, OP_UPGRADE_BUILDING, {"", 0, 0}},
        // Without "MaxLevel" there is no last level: bars of 0.
        {"no last level", "Hut", 0, OP_UPGRADE_BUILDING, {"TID_LIFE_VALUE_ADD_FMT 300 100", 0, -1}},
        // Values above the last level's fill the bar, no more.
        {"above the last level", "Gate", 0, OP_UPGRADE_BUILDING, {"TID_LIFE_VALUE_ADD_FMT 100 -50", 100, 100}},
        // A level past the record's rows reads as missing.
        {"past the rows", "Wall", 7, OP_INFO, {"TID_LIFE_VALUE_FMT 0", 100, -1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        GameObject* b = building(r.record, 10, 10, r.level);
        ASSERT_NE(b, nullptr);
        // The window is opened directly here, without a click to set the operation, so it has to
        // be set first. It decides between the plain text and the one with the added amount, and
        // whether a second bar appears.
        info_->setOperation(r.code);
        info_->open(b, b->database());
        // Its checked row is the second one, after the hit points, so the table's own values for
        // this case are placeholders that are not compared.
        if (std::string(r.record) == "CrystalStorage") {
            const Row store = row(2);
            // The store grows from 10 to 1000, hence the added 990. Against the last level's 1000
            // the present 10 is 1 %, which is raised to 5 to stay visible, while the next value
            // fills its bar.
            EXPECT_EQ(store.text, "TID_MAX_STORE_ADD_FMT 10 990");
            EXPECT_EQ(store.value, 5) << "1 % still shows a sliver";
            EXPECT_EQ(store.next, 100);
        } else {
            const Row got = row(1);
            EXPECT_EQ(got.text, r.first.text);
            EXPECT_EQ(got.value, r.first.value);
            EXPECT_EQ(got.next, r.first.next);
        }
        closeWindow();
        GameWorld::instance().destroyObject(b);
    }
}

// Bars divide by values that may be 0 or missing: they show 0, and never leave 0..100.
TEST_F(InfoWindowTest, BarsOfMissingOrZeroWholesShowZero) {
    // The moat's record leaves hit points, stores and reduction blank, so its first row has
    // nothing to show and nothing to divide by.
    GameObject* moat = building("Moat", 10, 10, 0);
    info_->setOperation(OP_UPGRADE_BUILDING);
    info_->open(moat, moat->database());
    const Row slow = row(1);
    EXPECT_EQ(slow.value, 0);
    EXPECT_EQ(slow.next, -1) << "a next of 0 hides its bar";
    closeWindow();
}

TEST_F(InfoWindowTest, TheCampCountsTheArmyOfTheShownBase) {
    // The two armies are given different sizes, 4 and 7, so the text shows which of them was
    // asked.
    answer("TroopMgr.numArmy", "4");
    answer("OtherPlayerInfo.numArmy", "7");
    answer("TroopMgr.troopStoreCapsAtCompsite", "20");
    GameObject* camp = building("MilitaryCamp", 10, 10);
    const struct {
        int32_t mode;
        // Mode 0 counts the player's own army and modes 1 and 15 the other player's; mode 10
        // counts neither and shows 0. The capacity is 20 in all four.
        const char* text;
    } rows[] = {{0, "TID_TOTAL_TROOPS_FMT 4 20"}, {1, "TID_TOTAL_TROOPS_FMT 7 20"},
                {15, "TID_TOTAL_TROOPS_FMT 7 20"}, {10, "TID_TOTAL_TROOPS_FMT 0 20"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        controller().setGameMode(r.mode);
        info_->setOperation(OP_INFO);
        info_->open(camp, camp->database());
        EXPECT_EQ(row(2).text, r.text);
        closeWindow();
    }
    // Goes back to mode 0 at the end, the one the first case used.
    controller().setGameMode(0);
}

// A store's row reads the store every 0.6 s while the window shows; a store without
// room shows full.
TEST_F(InfoWindowTest, LiveStoreRowsFollowTheStoreUntilTheWindowCloses) {
    GameObject* store = building("CrystalStorage", 10, 10, 1);
    GameObject* empty = building("EmptyStore", 20, 20, 0);
    ASSERT_FALSE(store->stores().empty());
    // Sets the stored amount and does not add to it: after 100 and then 300 the row reads 300, not
    // 400.
    store->updateResouceStored(DataKeys::crystal, 100, false);
    openFromBar(store, OP_INFO);
    EXPECT_EQ(info_->liveRowCount(), 1u);
    // One step lets the row read the store for the first time. The amount 100 of 1000 gives a bar
    // of 10.
    step();
    EXPECT_EQ(row(2).text, "TID_MAX_STORE_FMT_EX 100 1000");
    EXPECT_EQ(row(2).value, 10);
    store->updateResouceStored(DataKeys::crystal, 300, false);
    stepSeconds(0.3);
    EXPECT_EQ(row(2).text, "TID_MAX_STORE_FMT_EX 100 1000") << "not yet read again";
    // Together with the 0.3 s before, this makes 0.65 s and passes the 0.6 s mark once.
    stepSeconds(0.35);
    EXPECT_EQ(row(2).text, "TID_MAX_STORE_FMT_EX 300 1000");
    store->updateResouceStored(DataKeys::crystal, 600, false);
    stepSeconds(0.6);
    EXPECT_EQ(row(2).text, "TID_MAX_STORE_FMT_EX 600 1000");
    closeWindow();
    EXPECT_EQ(info_->liveRowCount(), 0u);
    store->updateResouceStored(DataKeys::crystal, 900, false);
    // Two full periods, long enough for a row still being updated to pick up the 900.
    stepSeconds(1.2);
    EXPECT_EQ(row(2).text, "TID_MAX_STORE_FMT_EX 600 1000") << "stopped with the window";

    // This record gives its room as 0 and not as a blank, so the building still has a store. Its
    // row reads 0 of 0 with a full bar, unlike the attribute bars, which show 0 when their whole
    // is 0.
    ASSERT_FALSE(empty->stores().empty());
    openFromBar(empty, OP_INFO);
    step();
    EXPECT_EQ(row(2).text, "TID_MAX_STORE_FMT_EX 0 0");
    EXPECT_EQ(row(2).value, 100);
    closeWindow();
}

// Distances in cells: the plural "s" only in English, and only above one cell.
TEST_F(InfoWindowTest, DefenceDistancesSayCells) {
    // The other language's file gets the English texts with the window's own appended, so the same
    // text ids resolve in both languages and the two cases differ only in the plural ending.
    skyfort::test::LanguageTexts all = skyfort::test::englishTexts();
    const skyfort::test::LanguageTexts texts = skyfort::test::windowTexts();
    all.insert(all.end(), texts.begin(), texts.end());
    writeBundle("datafiles/language/ZHO.mlt", skyfort::test::languageFile(all));
    GameObject* tower = building("Tower", 10, 10);
    const struct {
        int language;
        const char* value;
    } rows[] = {{0, "TID_CELL 1.5s"}, {1, "TID_CELL 1.5"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.language);
        app_->setLanguage(r.language);
        // The operation and the window are set anew for each language, as the texts are looked up
        // while the window is being filled.
        info_->setOperation(OP_INFO);
        info_->open(tower, tower->database());
        wren::ui::Widget* defence = widget("defense_attributes");
        ASSERT_TRUE(defence->isVisible());
        wren::ui::Widget* first = wren::ui::findWidgetByName(defence, "attr1");
        EXPECT_EQ(textOf(wren::ui::findWidgetByName(first, "key")), "TID_ATTACK_RADIUS");
        EXPECT_EQ(textOf(wren::ui::findWidgetByName(first, "value")), r.value);
        // The tower's record fills in only its attack range, so the second attribute has nothing
        // to show and must be hidden.
        EXPECT_FALSE(wren::ui::findWidgetByName(defence, "attr2")->isVisible());
        closeWindow();
    }
    app_->setLanguage(0);
}

// ---- the child window ----------------------------------------------------------------------

class StandInParentWindow : public BuildingPopWindow {
public:
    // Its id 60 lies outside the ids 1 to 8 that the bar's windows use, so it does not clash with
    // them in the registry.
    StandInParentWindow() : BuildingPopWindow(60) {}
    // Has no panel to slide out and only takes itself off the back key's listeners.
    void close() override { KeyBackController::instance()->removeListener(this); }
    // Notes each request in order instead of acting on it, so the test can check both the values
    // and how often they came.
    void setShown(bool shown) override { shownCalls.push_back(shown); }
    void setup(wren::ui::Widget*, const TouchCallback&) override {}
    void setTouchEnabled(bool enabled) override { touchCalls.push_back(enabled); }
    std::vector<bool> shownCalls;
    std::vector<bool> touchCalls;
};

TEST_F(InfoWindowTest, AChildInformationWindowStandsInPlaceAndGoesBack) {
    auto* parent = new StandInParentWindow();
    const IDatabaseObject* tower = GameWorld::instance().dateCenter()->data(key("Tower"));
    ASSERT_NE(tower, nullptr);
    // Opens the information by key and record alone, with no placed building behind it, as a
    // parent window does for something that is only listed.
    parent->openUnitInfo(key("Tower"), tower);
    EXPECT_EQ(info_->parentWindow(), parent);
    EXPECT_TRUE(info_->panel()->isVisible());
    // The position is read before any step and once more after three: the first shows that the
    // panel starts in place, the second that no slide was left queued to move it.
    EXPECT_EQ(info_->panel()->getPosition(), info_->restPosition()) << "no slide";
    step(3);
    EXPECT_EQ(info_->panel()->getPosition(), info_->restPosition()) << "nor later";
    // Opening the child hides the parent and turns off its touches, once each.
    EXPECT_THAT(parent->shownCalls, testing::ElementsAre(false));
    EXPECT_THAT(parent->touchCalls, testing::ElementsAre(false));
    wren::ui::Widget* back = widget("back");
    ASSERT_TRUE(back->isVisible());

    // The first click already goes back to the parent, and the close handler is then called for
    // the same widget. The parent must be shown and enabled only once, so the lists below grow by
    // a single true.
    bar().unitSet().onButtonClicked(back);
    info_->onCloseTouched(back);
    EXPECT_FALSE(info_->panel()->isVisible());
    // The link has to be cleared here, since the parent is released at the end of the test and the
    // information window outlives it.
    EXPECT_EQ(info_->parentWindow(), nullptr);
    EXPECT_THAT(parent->shownCalls, testing::ElementsAre(false, true));
    EXPECT_THAT(parent->touchCalls, testing::ElementsAre(false, true));
    // Gives up the reference that came with creating the object.
    parent->release();
}

}  // namespace
}  // namespace windowtest
