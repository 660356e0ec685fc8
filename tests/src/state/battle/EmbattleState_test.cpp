#include "src/state/battle/EmbattleState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/GameController.h"
#include "src/state/battle/EmbattleEffect.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/FormatHelpers.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "tests/support/GuideOverlay.h"
#include "tests/support/ShellScreens.h"
#include "wren/actions/ActionManager.h"
#include "wren/base/Director.h"
#include "wren/extension/TableView.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace hometest {
namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::Rgb;
using Kind = skyfort::test::FixtureWidget::Kind;
using testing::Contains;
using testing::Not;
using Widget = wren::ui::Widget;

// Builds the widget tree the screen looks its parts up in, so a name here has to match the one the
// screen asks for. A row gives name, kind, parent name (empty at the top level), position, size
// and colour. Some sizes matter to tests: Image_loading is 200 wide, which is the farthest a delay
// knob may travel.
FixtureLayout warLayout() {
    const Rgb panel{40, 40, 70};
    const Rgb b{60, 140, 60};
    const Rgb t{255, 255, 255};
    FixtureLayout rows = {
        {"Button_Search", Kind::Button, "", 1000, 100, 120, 60, b},
        {"Label_Search", Kind::Label, "Button_Search", 60, 30, 0, 0, t, "-"},
        {"cost_coin", Kind::Label, "", 1000, 40, 0, 0, t, "-"},
        {"Button_Cancel", Kind::Button, "", 80, 60, 120, 60, b},
        {"Label_Go_Home", Kind::Label, "Button_Cancel", 60, 30, 0, 0, t, "-"},
        {"Button_OK", Kind::Button, "", 1050, 160, 120, 60, {200, 60, 60}},
        {"Label_Go_Fighting", Kind::Label, "Button_OK", 60, 30, 0, 0, t, "-"},
        {"Button_flag", Kind::Panel, "", 0, 0, 100, 50, panel},
        {"Button_flag_ok", Kind::Button, "Button_flag", 75, 25, 50, 50, {250, 250, 0}},
        {"Button_flag_cancel", Kind::Button, "Button_flag", 25, 25, 50, 50, {250, 0, 250}},
        {"Slider_team_bg", Kind::Panel, "", 700, 250, 220, 30, panel},
        {"Image_loading", Kind::Panel, "Slider_team_bg", 10, 5, 200, 20, {20, 20, 20}},
        {"time", Kind::Label, "Image_loading", 0, 30, 0, 0, t, "-"},
        {"ArmyStoredTemp", Kind::Panel, "", 200, 0, 600, 100, panel},
        {"ArmyCellTemp", Kind::Image, "", 32, 40, 64, 80, {90, 90, 200}},
        {"Image_Army_Type", Kind::Image, "ArmyCellTemp", 32, 40, 40, 40, t},
        {"num", Kind::Label, "ArmyCellTemp", 32, 70, 0, 0, t, "-"},
        {"level", Kind::Label, "ArmyCellTemp", 32, 10, 0, 0, t, "-"},
        {"CurCellFlag", Kind::Image, "", 0, 0, 64, 80, t},
        {"label_DropSet", Kind::Label, "", 500, 120, 0, 0, t, "-"},
        {"Label_Tips", Kind::Label, "", 568, 300, 0, 0, t, "-"},
        {"Image_airship_selected", Kind::Image, "", 0, 0, 20, 20, t},
        {"Image_Countdown", Kind::Image, "", 568, 320, 100, 100, t},
        {"LvName", Kind::Label, "", 568, 600, 0, 0, t, "-"},
        {"enemyinfo", Kind::Panel, "", 20, 400, 300, 150, panel},
        {"enemy_magicspring", Kind::Label, "enemyinfo", 50, 120, 0, 0, t, "-"},
        {"enemy_crystal", Kind::Label, "enemyinfo", 50, 90, 0, 0, t, "-"},
        {"win", Kind::Label, "enemyinfo", 50, 60, 0, 0, t, "-"},
        {"faild", Kind::Label, "enemyinfo", 50, 30, 0, 0, t, "-"},
        {"enemy_name", Kind::Label, "", 100, 600, 0, 0, t, "-"},
        {"ImageView_head", Kind::Image, "", 100, 570, 60, 40, t},
        {"guild_name", Kind::Label, "ImageView_head", 30, 0, 0, 0, t, "-"},
        {"playerinfo", Kind::Panel, "", 800, 500, 300, 120, panel},
        {"tip", Kind::Label, "", 200, 560, 0, 0, t, "-"},
        {"faild_tips", Kind::Label, "", 200, 530, 0, 0, t, "-"},
    };
    // The names box, say and pos occur once per side, so they tell nothing apart unless they are
    // searched for under dialog_left or dialog_right.
    for (const char* side : {"dialog_left", "dialog_right"}) {
        const std::string s(side);
        rows.push_back({s, Kind::Panel, "", 0, 300, 400, 200, panel, "", false});
        rows.push_back({"box", Kind::Panel, s, 100, 100, 200, 80, {10, 10, 10}});
        rows.push_back({"say", Kind::Label, "box", 100, 40, 0, 0, t, "-"});
        rows.push_back({"pos", Kind::Panel, s, 20, 0, 10, 10, {10, 10, 10}});
    }
    // Gives both resources the same set of widgets under bg_me_ plus the resource name; crystal
    // sits at y 0 and magicspring at y 60 so that the two panels do not overlap.
    for (const char* kind : {"magicspring", "crystal"}) {
        const std::string k(kind), bg = "bg_me_" + k;
        rows.push_back({bg, Kind::Panel, "playerinfo", 0, k == "crystal" ? 0.0f : 60.0f, 300, 60, panel});
        rows.push_back({"me_" + k, Kind::Label, bg, 50, 30, 0, 0, t, "-"});
        rows.push_back({"maxCapacity_" + k, Kind::Label, bg, 200, 30, 0, 0, t, "-"});
        rows.push_back({"LoadingBar_me_" + k, Kind::Bar, bg, 150, 10, 200, 10, {0, 200, 0}});
    }
    // The widget names count teams from 1, while EmbattleState::teamButton counts from 0. The
    // buttons stand at x 400, 500 and 600, and the knobs all start at x 0 of Image_loading.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i), team = "Button_WarTeam" + n;
        rows.push_back({team, Kind::Button, "", 300.0f + 100.0f * i, 150, 80, 80, {40, 120, 220}});
        rows.push_back({"ProgressBar_airship_warteam" + n, Kind::Bar, team, 40, 10, 70, 10, {0, 250, 0}});
        rows.push_back({"airship", Kind::Image, team, 40, 45, 40, 40, t});
        rows.push_back({"Label_WarTeam" + n, Kind::Label, team, 40, 70, 0, 0, t, "-"});
        rows.push_back({"img_warTeam" + n, Kind::Image, "Image_loading", 0, 10, 20, 20, {250, 120, 0}});
    }
    // Starts at a spot that belongs to no team slot, so when a test finds it at a team button's
    // position, the screen must have moved it there.
    rows.push_back({"Button_Add_Warteam", Kind::Button, "", 300, 250, 80, 80, {250, 250, 250}});
    return rows;
}

// Script functions whose calls are logged for the tests. A call to a function left out of this
// list does not get recorded by SetUp, so an expectation on it needs its own record(), as the
// tutorial test does for FirstGuide.nextStep.
const std::vector<const char*> kWarScripts = {
    "TroopMgr.setIsUsedGuildArmy", "TroopMgr.getCurDropSet",      "BigMapMgr.getTownHallLevel",
    "BattleSearch.setTownhall",    "BattleEmbattle.initShip",     "BattleSearch.trySearch",
    "BattleSingle.attack",         "BattleSingle.visitTrophies",  "BattleSingle.visitForeword",
    "BattleSearch.sureRevengeProtocol", "BattleSearch.loadBigMapTownData", "BattleSearch.search",
    "BattleEmbattle.sendDeployed", "BattleSearch.getBattleMode",  "BigMapProtocol.getTownsInfo",
    "Energy.message",              "BigMapMgr.getPreMode",        "LuaEntry.buildHomeload",
    "TroopMgr.restoreSoliders",    "TroopMgr.visitSoldier",       "TroopMgr.visitSpell",
    "TroopMgr.getGuildTroopNum",   "TroopMgr.visitGuildSoldier",  "GuildManage.getMeGuildId",
};

// Fixture for the screen on top of the home fixture. The Lua globals SHIPS, DROPSET, GUILD and
// SOLDIERS are its knobs: the scripted answers read them when called, so a test changes them with
// runLua before it opens the screen.
class WarTest : public HomeTest {
public:
    void SetUp() override {
        // Set before the base SetUp runs, so the texts are in place when that prepares the
        // language. Identity texts show their own id, and those with %d show the number after it,
        // which is why a box can be checked against "TID_GIVEUP_AIRSHIP 1".
        moreTexts = skyfort::test::identityTexts(
            {{"TID_GIVEUP_AIRSHIP", "%d"}, {"TID_CHOOSE_WAR", "%d"}, {"TID_DROPSET_TITLE", "%d"},
             {"TID_MAX_STORE_FMT", "%d"}, {"TID_START_DRAW_ROUTE_PLEASE"}, {"TID_TOUCH_AIRSHIP_END"},
             {"TID_YOU_MUST_DROP_SOLIDER"}, {"TID_TRY_OTHER_AIRSHIP"}, {"TID_NO_PREPARE_AIRSHIP"},
             {"TID_USER_IS_SHILEDING"}, {"TID_USER_LOW_ENERGY"}, {"TID_PROMPT_SEARCH_SORRY"},
             {"TID_TOUCH_EXIT_DRAW_ROUTE"}, {"TID_WAINING"}, {"TID_AIRSHIP_WAIT"}, {"TID_GO_FIGHTING"},
             {"TID_GO_HOME"}, {"TID_FIRST_WAR_TEAM"}});
        HomeTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before anything relies on the fixture's objects.
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("WarState.ejson", warLayout(), {0, 0, 0}, false);
        writeScreen("XMessageBox.ejson", skyfort::test::messageBoxLayout(), skyfort::test::MessageBoxColours::kCover,
                    false);
        writeScreen("WaittingState.ejson", skyfort::test::curtainLayout(), {0, 0, 0}, false);
        for (const char* path : kWarScripts) record({path});
        // The defaults are three ships, a drop set of 10, no guild troops and five infantry. A
        // troop row holds the type id, a second value of 0 and the count, passed in that order to
        // onReceiveSoldier.
        runLua("SHIPS = 3 DROPSET = 10 GUILD = {} SOLDIERS = {{kestrel.HashString('Infantry'):u_id(), 0, 5}}");
        // Binds one route per ship and returns the number of ships, so SHIPS decides both how many
        // routes the controller holds and what shipCount reports.
        answer("BattleEmbattle.initShip", "function(rc) for i = 1, SHIPS do rc:bindRoute(1, 0) end return SHIPS end");
        answer("TroopMgr.getCurDropSet", "function() return DROPSET end");
        answer("TroopMgr.visitSoldier",
               "function(v) for _, s in ipairs(SOLDIERS) do v:onReceiveSoldier(s[1], s[2], s[3]) end end");
        answer("TroopMgr.getGuildTroopNum", "function() return #GUILD end");
        answer("TroopMgr.visitGuildSoldier",
               "function(v) for _, s in ipairs(GUILD) do v:onReceiveSoldier(s[1], s[2], s[3]) end end");
        answer("BattleSearch.trySearch", "true");
        answer("BigMapMgr.getPreMode", "0");
        // Reading the log also empties it, so the calls made while setting up do not show in a
        // test's first check.
        calls();
    }
    // Closes the screen first, while the controllers it talks to still exist, and only then clears
    // the overlay and the routes, which are not the screen's own. The base TearDown comes last
    // because controller() belongs to that fixture.
    void TearDown() override {
        if (EmbattleState* w = war(); w && w->isActive()) w->closeState(STATE_ACTION_NONE);
        if (WaittingState* overlay = WaittingState::instance()) overlay->hide();
        RouteController& routes = controller().routeController();
        routes.cleanUp();
        routes.unBindRoute(-1);
        HomeTest::TearDown();
    }

    EmbattleState* war() const { return app_ ? dynamic_cast<EmbattleState*>(app_->findState("WarState")) : nullptr; }
    // The ship count and the mode have to be set before the transition, because the screen asks
    // for both while it enters. The check is an EXPECT, since a function that returns a value
    // cannot use ASSERT; callers therefore test the pointer themselves.
    EmbattleState* open(int ships = 3, int mode = 0) {
        runLua("SHIPS = " + std::to_string(ships));
        controller().setGameMode(mode);
        app_->translateState("WarState", false);
        EmbattleState* w = war();
        EXPECT_TRUE(w && w->isActive());
        return w;
    }
    // Looks the screen up again at each call and gives null when there is none, so a wrong screen
    // name shows up as a null widget.
    Widget* w(const char* name) const { return war() ? war()->widget(name) : nullptr; }
    static std::string textOf(const Widget* widget) { return skyfort::test::widgetText(widget); }
    // Returns -1 for a null widget or one that is not a loading bar, a value no percentage can
    // equal, so a misnamed bar fails the comparison.
    static float percentOf(const Widget* widget) {
        auto* bar = dynamic_cast<const wren::ui::LoadingBar*>(widget);
        return bar ? bar->getPercent() : -1.0f;
    }
    // Takes the team number as the widget names have it, from 1: teamBar(1) is the bar of
    // teamButton(0).
    float teamBar(int i) const {
        const std::string n = std::to_string(i);
        return percentOf(wren::ui::findWidgetByName(w(("Button_WarTeam" + n).c_str()),
                                                    ("ProgressBar_airship_warteam" + n).c_str()));
    }
    // Empties the log like calls(), and also replaces the printed address of a passed C++ object
    // with "v". The address differs between runs, so without this "BattleSearch.search(v)" could
    // not be compared as text. Tests call it with the result unused to drop earlier calls before
    // the step they check.
    std::vector<std::string> scriptCalls() {
        std::vector<std::string> out = calls();
        static const std::regex object("userdata: 0x[0-9a-f]+");
        for (std::string& call : out) call = std::regex_replace(call, object, "v");
        return out;
    }
    std::vector<std::string> tipTexts() {
        std::vector<std::string> out;
        for (const TipLine& line : tipLines()) out.push_back(line.text);
        return out;
    }
    // The route of the current team drawn and confirmed on the flag, the countdown run
    // and its event handled: the air ship flies.
    void drawAndLaunch(EmbattleState* s, int team) {
        s->onTouchWarTeam(s->teamButton(team));
        s->onEndDraw(kestrel::Vector2F(3.0f, 4.0f));
        s->onTouchFlowOk();
        // The countdown is still showing after 2.5 s and gone after 2.6 s, so a shorter wait would
        // leave the ship on the ground. Its end only queues the launch event, so drainEvents must
        // follow.
        stepSeconds(2.6);
        drainEvents();
    }
    // Flown with a troop chosen, arrived and confirmed.
    void prepare(EmbattleState* s, int team) {
        // The order matters: onTouchFlowOk launches a team that is drawing and confirms one that
        // has arrived, and it refuses to confirm while no troop is chosen. Only after the second
        // touch does preparedCount go up.
        drawAndLaunch(s, team);
        s->troopTable().setTroopChosen(true);
        s->onRouteFlown(2);
        s->onTouchFlowOk();
    }
};

// The add button's tag holds the index of the slot it will open next, and the button stands on
// that slot. With three ships it starts at 1 because team 0 is shown on entry, moves to 2 after
// the first addition, and has nowhere to go after the second.
TEST_F(WarTest, EntryShowsTheFirstTeamAndTheAddButtonWalksTheSlots) {
    EmbattleState* s = open(3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->shipCount(), 3);
    EXPECT_TRUE(s->teamButton(0)->isVisible());
    EXPECT_EQ(s->teamButton(0)->getTag(), 0);
    EXPECT_FALSE(s->teamButton(1)->isVisible());
    EXPECT_FALSE(s->teamButton(2)->isVisible());
    Widget* add = w("Button_Add_Warteam");
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->getTag(), 1);
    EXPECT_EQ(add->getPosition(), s->teamButton(1)->getPosition());
    EXPECT_NE(s->effects(), nullptr);
    EXPECT_EQ(textOf(w("Label_Go_Fighting")), "TID_GO_FIGHTING");
    EXPECT_FALSE(w("Button_OK")->isVisible());

    // Adding before a team is confirmed waits.
    s->onTouchAddWarTeam();
    EXPECT_THAT(tipTexts(), Contains("TID_AIRSHIP_WAIT"));

    prepare(s, 0);
    ASSERT_EQ(s->preparedCount(), 1);
    s->onTouchAddWarTeam();
    EXPECT_TRUE(s->teamButton(1)->isVisible());
    EXPECT_EQ(add->getTag(), 2);
    EXPECT_EQ(add->getPosition(), s->teamButton(2)->getPosition());
    prepare(s, 1);
    ASSERT_EQ(s->preparedCount(), 2);
    s->onTouchAddWarTeam();
    EXPECT_TRUE(s->teamButton(2)->isVisible());
    // No fourth slot: the button goes, and leaves the third team's button to touches.
    EXPECT_FALSE(add->isVisible()) << "the add button covers the last team";
    EXPECT_FALSE(add->isTouchEnabled());
}

// With no ships the screen must still open, and effects() is then null, so callers have to check
// it before use.
TEST_F(WarTest, NoShipsNoTeamsAndNoEffects) {
    EmbattleState* s = open(0);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s->teamButton(i)->isVisible()) << i;
    EXPECT_EQ(s->effects(), nullptr);
}

// The scene mode decides which script is asked for an opponent and which widgets are hidden. Modes
// 4, 9 and 12 each name one widget they hide, and only mode 0 leaves the search button visible.
TEST_F(WarTest, TheSearchFollowsTheSceneMode) {
    struct Case {
        int mode;
        std::vector<std::string> calls;
        const char* hidden;
        bool searchShown;
    } cases[] = {
        {4, {"BattleSingle.attack()", "BattleSingle.visitTrophies(v)", "BattleSingle.visitForeword(v)"}, "Button_Search", false},
        {9, {"BattleSearch.sureRevengeProtocol(v)"}, "cost_coin", false},
        {12, {"BattleSearch.loadBigMapTownData(v)"}, "enemyinfo", false},
        {0, {"BattleSearch.search(v)"}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EmbattleState* s = open(1, c.mode);
        ASSERT_NE(s, nullptr);
        const std::vector<std::string> got = scriptCalls();
        for (const std::string& call : c.calls) EXPECT_THAT(got, Contains(call));
        if (c.hidden) {
            EXPECT_FALSE(w(c.hidden)->isVisible());
        }
        EXPECT_EQ(w("Button_Search")->isVisible(), c.searchShown);
        // Closed after each case so that the next open() enters the screen afresh and runs the
        // search for its own mode.
        s->closeState(STATE_ACTION_NONE);
    }
    // Mode 4 reports its opponent at once: the overlay hears its data arrived.
    WaittingState::instance()->show(1);
    open(1, 4);
    EXPECT_TRUE(WaittingState::instance()->isDataReady());
    war()->closeState(STATE_ACTION_NONE);

    answer("Energy.getEveryCost", "5");
    record({"Energy.getEveryCost"});
    answer("Energy.getEveryCost", "function() return 5 end");
    open(1, 0);
    EXPECT_EQ(textOf(w("cost_coin")), "5");
    war()->closeState(STATE_ACTION_NONE);
    // With the script function gone the cost falls back to "0"; before that the label showed the 5
    // the function returned.
    runLua("Energy.getEveryCost = nil");
    open(1, 0);
    EXPECT_EQ(textOf(w("cost_coin")), "0");
}

// The result code picks the tip and the extra script call, and either may be absent: 11 gives a
// call without a tip, 4 a tip without a call. The five codes in the table all restore the
// soldiers, load the home and leave the screen.
TEST_F(WarTest, AFailedSearchTipsAndGoesHomeAtOnce) {
    struct Case {
        int result;
        const char* tip;
        const char* call;
    } cases[] = {
        {4, "TID_USER_IS_SHILEDING", nullptr},
        {6, "TID_USER_IS_SHILEDING", nullptr},
        {8, "TID_USER_LOW_ENERGY", "Energy.message(1)"},
        {11, nullptr, "BigMapProtocol.getTownsInfo()"},
        {5, "TID_PROMPT_SEARCH_SORRY", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EmbattleState* s = open(1);
        ASSERT_NE(s, nullptr);
        // Drops the calls made on entry, so those found afterwards come from onSearchFinish alone.
        scriptCalls();
        s->onSearchFinish(c.result);
        const std::vector<std::string> got = scriptCalls();
        if (c.tip) {
            EXPECT_THAT(tipTexts(), Contains(c.tip));
        }
        if (c.call) {
            EXPECT_THAT(got, Contains(c.call));
        }
        EXPECT_THAT(got, Contains("LuaEntry.buildHomeload()"));
        EXPECT_THAT(got, Contains("TroopMgr.restoreSoliders()"));
        EXPECT_EQ(controller().getGameMode(), 0);
        step(2);
        EXPECT_FALSE(s->isActive()) << "home at once";
    }
    // The counterpart to the table: a result of -1 must not load the home, and the screen stays
    // open.
    EmbattleState* s = open(1);
    scriptCalls();
    s->onSearchFinish(-1);
    EXPECT_THAT(scriptCalls(), Not(Contains("LuaEntry.buildHomeload()")));
    EXPECT_TRUE(s->isActive());
}

TEST_F(WarTest, TheOpponentsGuildHeadMovesItsInfoAndASearchMovesItBack) {
    EmbattleState* s = open(1);
    ASSERT_NE(s, nullptr);
    Widget* info = w("enemyinfo");
    const float y = info->getPositionY();
    s->onReceiveGuildInfo("G", 4);
    EXPECT_TRUE(w("ImageView_head")->isVisible());
    EXPECT_EQ(textOf(w("guild_name")), "G");
    // The info panel drops by 40, the same as the head's height in warLayout, when the guild head
    // appears.
    EXPECT_FLOAT_EQ(info->getPositionY(), y - 40.0f);
    s->onTouchSearch();
    EXPECT_FLOAT_EQ(info->getPositionY(), y);
    EXPECT_FALSE(w("ImageView_head")->isVisible());
    // A second search finds the head already hidden. If the panel moved back regardless, it would
    // end 40 above its place, and drift further with each search.
    s->onTouchSearch();
    EXPECT_FLOAT_EQ(info->getPositionY(), y) << "only a shown head moves it";

    s->onTrophiesRing(7, 3);
    EXPECT_EQ(textOf(w("win")), "7");
    EXPECT_EQ(textOf(w("faild")), "3");
}

// The last argument delays a side's slide. At 0.45 s the left panel is moving and the right one,
// delayed by 0.5 s, still waits; at 0.85 s the left has arrived and the right is 0.35 s into its
// slide; at 1.35 s the right has had 0.85 s and is in place too.
TEST_F(WarTest, TheForewordSlidesInFromBothSides) {
    EmbattleState* s = open(1);
    ASSERT_NE(s, nullptr);
    Widget* left = w("dialog_left");
    Widget* right = w("dialog_right");
    s->onReceiveDialog("", 0, true, 0.0f);
    s->onReceiveDialog("", 0, false, 0.5f);
    EXPECT_FLOAT_EQ(left->getPositionX(), -1136.0f);
    EXPECT_FLOAT_EQ(right->getPositionX(), 1872.0f);
    stepSeconds(0.45);
    EXPECT_GT(left->getPositionX(), -1136.0f);
    EXPECT_FLOAT_EQ(right->getPositionX(), 1872.0f) << "the delayed one has not started";
    stepSeconds(0.4);
    EXPECT_FLOAT_EQ(left->getPositionX(), -20.0f);
    EXPECT_LT(right->getPositionX(), 1872.0f);
    stepSeconds(0.5);
    EXPECT_FLOAT_EQ(right->getPositionX(), 716.0f);
}

// Follows one team through its whole life, checking the button tag, the route controller's state
// and the input locks at each stage. The callbacks are called by hand with fixed values, so no
// real drawing or flight is needed.
TEST_F(WarTest, ATeamsRouteIsDrawnFlownAndConfirmed) {
    EmbattleState* s = open(3);
    ASSERT_NE(s, nullptr);
    Widget* team = s->teamButton(0);
    s->onTouchWarTeam(team);
    EXPECT_EQ(team->getTag(), EmbattleState::TEAM_TAG_DRAWING);
    EXPECT_TRUE(controller().drawRouteEnabled());
    EXPECT_EQ(controller().routeController().state(), 1);
    EXPECT_THAT(tipTexts(), Contains("TID_START_DRAW_ROUTE_PLEASE"));
    EXPECT_EQ(controller().cameraController()->listener(), s);

    s->onRouteLength(1.5f, 6.0f);
    // The bar shows the share of the route still left: (6.0 - 1.5) / 6.0 is 75 percent.
    EXPECT_FLOAT_EQ(teamBar(1), 75.0f);
    // A maximum of 0 would mean dividing by zero, so the call must leave the bar at its earlier
    // 75.
    s->onRouteLength(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(teamBar(1), 75.0f) << "a route without room leaves the bar";

    const kestrel::Vector2F p(3.0f, 4.0f);
    s->onEndDraw(p);
    ASSERT_TRUE(s->isFlagButtonVisible());
    kestrel::Vector2F expected;
    // The flag stands at the route's end moved by 0.2 and 1.0 in world units, so (3, 4) becomes
    // (3.2, 5), and is then turned into a screen position.
    controller().toScreen(kestrel::Vector2F(3.2f, 5.0f), expected);
    EXPECT_NEAR(s->flagButton()->getPositionX(), expected.x, 1e-3);
    EXPECT_NEAR(s->flagButton()->getPositionY(), expected.y, 1e-3);
    // The flag is a screen widget tied to a world point, so once the camera has moved, the same
    // point (3.2, 5) gives another screen position and the flag has to follow.
    placeCamera(2.0f, 1.0f, 14.0f);
    s->onCameraChanged(1.0f);
    controller().toScreen(kestrel::Vector2F(3.2f, 5.0f), expected);
    EXPECT_NEAR(s->flagButton()->getPositionX(), expected.x, 1e-3);
    EXPECT_NEAR(s->flagButton()->getPositionY(), expected.y, 1e-3);

    s->onTouchFlowOk();
    EXPECT_EQ(team->getTag(), EmbattleState::TEAM_TAG_FLYING);
    // Touch and movement stay locked for the length of the countdown and come back together when
    // it ends.
    EXPECT_FALSE(controller().touchEnabled);
    EXPECT_FALSE(controller().moveEnabled);
    EXPECT_FALSE(s->isFlagButtonVisible());
    Widget* countdown = w("Image_Countdown");
    EXPECT_TRUE(countdown->isVisible());
    stepSeconds(2.5);
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_FALSE(controller().touchEnabled);
    // The route is still in state 1 here. It turns to 2 only when the queued event is handled,
    // after the countdown has gone, which is why the check for state 2 comes after drainEvents.
    EXPECT_EQ(controller().routeController().state(), 1);
    stepSeconds(0.1);
    EXPECT_FALSE(countdown->isVisible());
    EXPECT_TRUE(controller().touchEnabled);
    EXPECT_TRUE(controller().moveEnabled);
    EXPECT_EQ(textOf(w("Label_Tips")), "TID_TOUCH_AIRSHIP_END");
    drainEvents();
    EXPECT_EQ(controller().routeController().state(), 2) << "event 32 launched the ship";

    s->onRouteFlown(2);
    EXPECT_EQ(team->getTag(), EmbattleState::TEAM_TAG_ARRIVED);
    EXPECT_TRUE(s->isFlagButtonVisible());

    // No soldier chosen: refused, the flag stays.
    s->onTouchFlowOk();
    EXPECT_THAT(tipTexts(), Contains("TID_YOU_MUST_DROP_SOLIDER"));
    EXPECT_TRUE(s->isFlagButtonVisible());
    EXPECT_EQ(s->preparedCount(), 0);

    // With a troop chosen the same touch now succeeds: the team counts as prepared, another may be
    // added, and its delay knob starts to take touches.
    s->troopTable().setTroopChosen(true);
    s->onTouchFlowOk();
    EXPECT_EQ(s->preparedCount(), 1);
    EXPECT_TRUE(s->canAddTeam());
    Widget* knob = wren::ui::findWidgetByName(w("Slider_team_bg"), "img_warTeam1");
    EXPECT_TRUE(knob->isTouchEnabled());
    EXPECT_FLOAT_EQ(w("time")->getPositionX(), 0.0f);

    // A confirmed team cannot be drawn again; touching it only gives the tip to pick another.
    s->onTouchWarTeam(team);
    EXPECT_THAT(tipTexts(), Contains("TID_TRY_OTHER_AIRSHIP"));
}

// The tutorial hears of a team chosen, of its route's end in every draw state, of its
// air ship placed (only while it runs) and of a deploy; in its battle part the team
// and the deploy move it on, an accepted route takes the camera's dragging, a placed
// ship the arrow.
TEST_F(WarTest, TheTutorialHearsOfTheTeamsSteps) {
    EmbattleState* s = open(3);
    ASSERT_NE(s, nullptr);
    FirstGuide* guide = FirstGuide::instance();
    CameraController* camera = controller().cameraController();
    ASSERT_NE(camera, nullptr);
    record({"FirstGuide.nextStep"});
    const auto steps = [this] {
        const std::vector<std::string> made = scriptCalls();
        return std::count(made.begin(), made.end(), std::string("FirstGuide.nextStep(v)"));
    };
    FirstGuideState* overlay = skyfort::test::runGuideOverOverlay(*this);
    ASSERT_NE(overlay, nullptr);
    wren::ui::Widget* arrow = overlay->arrow();
    guide->onReceiveGuideBattleSearch();
    guide->setBattleListenersForTest(s, nullptr);
    // Drops the steps made while the tutorial was being started, so that the count for the team's
    // touch begins at zero.
    scriptCalls();
    s->onTouchWarTeam(s->teamButton(0));
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(controller().touchEnabled);
    // Switched back on before each onRouteFlown, so finding it off afterwards proves that this
    // very call did it, for state 1 and for state 2.
    camera->setTouchEnable(true);
    s->onRouteFlown(1);
    EXPECT_FALSE(camera->isTouchEnabled());
    camera->setTouchEnable(true);
    s->onRouteFlown(2);
    EXPECT_FALSE(camera->isTouchEnabled());
    guide->showArrow(wren::Vec2(300.0f, 200.0f), 0.0f);
    // Between the two touches that follow, the test changes nothing but the running flag, so the
    // arrow's staying and then going shows that the flag is respected.
    guide->setRunning(false);
    s->onTouchFlowOk();
    EXPECT_TRUE(arrow->isVisible()) << "the tutorial does not run";
    guide->setRunning(true);
    s->onTouchFlowOk();
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_TRUE(camera->isTouchEnabled());
    scriptCalls();
    s->onDeployConfirmed(XMessageBox::kResultOk);
    EXPECT_EQ(steps(), 1);
    // The guide is reached through a shared instance, so it is stopped here rather than left
    // running for the tests that come after.
    guide->setRunning(false);
}

// A screen that goes while it is the route controller's and the camera's listener (the
// application going with the screen open) leaves neither calling into it.
TEST_F(WarTest, AScreenThatGoesLeavesNoListenerBehind) {
    // Made directly and never opened, so closeState does not run for it. The two listener pointers
    // can therefore only be cleared by the screen's own release.
    auto* screen = new EmbattleState(app_, "WarState", "WarState.ejson");
    RouteController& routes = controller().routeController();
    routes.setRouteListener(screen);
    controller().cameraController()->setListener(screen);
    screen->release();
    EXPECT_EQ(routes.routeListener(), nullptr);
    EXPECT_EQ(controller().cameraController()->listener(), nullptr);
}

TEST_F(WarTest, CancellingAnArrivedTeamGivesItsTroopsBack) {
    EmbattleState* s = open(1);
    ASSERT_NE(s, nullptr);
    drawAndLaunch(s, 0);
    // Copied out of the table, because the touch takes units from it while it still uses the entry
    // it was handed a pointer to.
    const TroopEntry infantry = s->troopTable().entries().at(0);
    ASSERT_TRUE(s->onTroopTouched(&infantry, 0, nullptr));
    EXPECT_EQ(s->droppedCount(), 5);
    // The drop set of 10 takes all five infantry, and at one unit each 100 ms they need about 0.5
    // s, so 0.7 s leaves some margin.
    stepSeconds(0.7);
    EXPECT_TRUE(s->dropDisplays().at(0)->isDone());
    s->onRouteFlown(2);
    // Cancelling after arrival undoes the boarding as well as the route: the team's tag returns to
    // 0, the dropped count falls to 0 and the table has its five infantry again.
    s->onTouchFlowCancel();
    EXPECT_EQ(s->teamButton(0)->getTag(), 0) << "idle again";
    EXPECT_EQ(s->droppedCount(), 0);
    EXPECT_EQ(s->troopTable().getCountAt(0), 5) << "the boarded troops came back";
}

// A batch is the drop set divided by the unit's space, rounded down, but at least 1 and at most
// the units left. So 10 with space 3 gives 3, or 2 when only 2 are left, and 1 with space 5 still
// gives 1. A space of 0 gives 0 instead of a division by zero.
TEST_F(WarTest, DropsComeInDropSetBatches) {
    struct Case {
        int dropSet, space, count, n;
    } cases[] = {{1, 5, 3, 1}, {10, 3, 2, 2}, {10, 3, 5, 3}, {4, 4, 9, 1}, {4, 0, 9, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(EmbattleState::dropCountFor(c.dropSet, c.space, c.count), c.n)
            << c.dropSet << " " << c.space << " " << c.count;
    }
    // The sample unit has no housing space: it counts 1, so a set of 2 boards 2.
    runLua("DROPSET = 2");
    EmbattleState* s = open(1);
    drawAndLaunch(s, 0);
    const TroopEntry infantry = s->troopTable().entries().at(0);
    ASSERT_TRUE(s->onTroopTouched(&infantry, 0, nullptr));
    EXPECT_EQ(s->droppedCount(), 2);
    EXPECT_EQ(s->troopTable().getCountAt(0), 3);
    ASSERT_EQ(s->dropDisplays().size(), 1u);
    // While a display is still boarding, the drops are not idle; the arrival further down needs
    // them idle before the flag comes back.
    EXPECT_FALSE(s->dropsIdle());
    // A display boards a unit each 100 ms and ends, told or not (a refused unit ends it
    // untold); the ship's arrival reads the displays themselves.
    stepSeconds(0.5);
    EXPECT_TRUE(s->dropDisplays().at(0)->isDone());
    s->onRouteFlown(2);
    EXPECT_TRUE(s->dropsIdle());
    EXPECT_TRUE(s->isFlagButtonVisible());
}

// Guild troops board one by one on a timer instead of through a drop set batch. The ordinary
// soldiers are emptied out, so when the third guild unit is aboard no troop is left and the
// message box opens.
TEST_F(WarTest, GuildTroopsBoardOnATimerOnce) {
    runLua("GUILD = {{kestrel.HashString('Infantry'):u_id(), 0, 3}} "
           "SOLDIERS = {}");
    EmbattleState* s = open(2);
    ASSERT_NE(s, nullptr);
    const auto& entries = s->troopTable().entries();
    ASSERT_FALSE(entries.empty());
    // The guild's entry is the last in the table, hence the index of size minus one. It is copied
    // because entries is a reference to the live table, which boarding changes.
    const TroopEntry guild = entries.back();
    ASSERT_TRUE(TroopTableView::isGuildType(guild.type));
    drawAndLaunch(s, 0);
    scriptCalls();
    ASSERT_TRUE(s->onTroopTouched(&guild, static_cast<int>(entries.size()) - 1, nullptr));
    EXPECT_THAT(scriptCalls(), Contains("TroopMgr.setIsUsedGuildArmy(true)"));
    EXPECT_EQ(s->guildTotal(), 3);
    EXPECT_TRUE(s->guildTimerRunning());
    EXPECT_FALSE(s->onTroopTouched(&guild, static_cast<int>(entries.size()) - 1, nullptr)) << "a second touch";
    stepSeconds(1.0);
    EXPECT_EQ(s->guildDropped(), 3);
    EXPECT_FALSE(s->guildTimerRunning());
    XMessageBox* box = XMessageBox::instance();
    ASSERT_TRUE(box && box->isActive()) << "every troop boarded";
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(box->panel(), "content")), "TID_CHOOSE_WAR 2");
}

// The touch itself still returns true, and the refusal is met later by the timer. The total is
// then brought down to what was dropped; if it stayed at 3, the arrival would go on waiting for
// units that cannot board, and the flag would not return.
TEST_F(WarTest, ARefusedGuildUnitEndsTheBoardingAsDone) {
    runLua("GUILD = {{kestrel.HashString('Infantry'):u_id(), 0, 3}} SOLDIERS = {}");
    EmbattleState* s = open(1);
    ASSERT_NE(s, nullptr);
    const auto& entries = s->troopTable().entries();
    const TroopEntry guild = entries.back();
    // The route is still being drawn: the controller refuses every unit.
    s->onTouchWarTeam(s->teamButton(0));
    controller().routeController().resetCurrentRoute();
    controller().routeController().cleanUp();
    ASSERT_TRUE(s->onTroopTouched(&guild, static_cast<int>(entries.size()) - 1, nullptr));
    stepSeconds(0.5);
    EXPECT_FALSE(s->guildTimerRunning());
    EXPECT_EQ(s->guildTotal(), s->guildDropped());
    s->onRouteFlown(2);
    EXPECT_TRUE(s->isFlagButtonVisible()) << "the flag comes back";
}

// The screen is registered with the time system while guild troops board, so closing it has to
// remove that entry or the timer would go on calling a closed screen. It is closed before the
// first unit boards, so the dropped count must stay 0 afterwards.
TEST_F(WarTest, TheGuildTimerEndsWithTheScreen) {
    runLua("GUILD = {{kestrel.HashString('Infantry'):u_id(), 0, 3}}");
    EmbattleState* s = open(1);
    ASSERT_NE(s, nullptr);
    drawAndLaunch(s, 0);
    const auto& entries = s->troopTable().entries();
    const TroopEntry guild = entries.back();
    ASSERT_TRUE(s->onTroopTouched(&guild, static_cast<int>(entries.size()) - 1, nullptr));
    s->closeState(STATE_ACTION_NONE);
    EXPECT_FALSE(s->guildTimerRunning());
    EXPECT_EQ(kestrel::Kestrel::timeSystem()->find(s), nullptr);
    stepSeconds(0.5);
    EXPECT_EQ(s->guildDropped(), 0);
    // Closed, the tutorial's questions change nothing.
    EXPECT_EQ(s->getArmyCellPosition(), wren::Vec2::ZERO);
    EXPECT_EQ(s->getSecondArmyCellPosition(), wren::Vec2::ZERO);
    EXPECT_EQ(s->getWarTeamButtonPosition(), wren::Vec2::ZERO);
    EXPECT_EQ(s->getOkButtonPosition(), wren::Vec2::ZERO);
    EXPECT_EQ(s->getFlagOkButton(), nullptr);
    EXPECT_FALSE(s->isFlagButtonVisible());
    // No result is checked for these two; the test is that they can be called on a closed screen
    // at all.
    s->setTroopTableTouchEnabled(true);
    s->setWarTeamButtonTouchEnabled(true);
}

// The full track of 200 stands for 105 s and the delay is cut to whole seconds: at 100 it is 52.5,
// shown as 52 and stored as 52000 ms. A drag to 300 stops at 200 and gives 105 s again.
TEST_F(WarTest, AKnobSetsItsOwnTeamsDelay) {
    EmbattleState* s = open(3);
    ASSERT_NE(s, nullptr);
    prepare(s, 0);
    Widget* knob = wren::ui::findWidgetByName(w("Slider_team_bg"), "img_warTeam1");
    RouteController& routes = controller().routeController();
    struct Case {
        float to;
        int seconds;
        uint32_t ms;
    } cases[] = {{200.0f, 105, 105000u}, {100.0f, 52, 52000u}, {300.0f, 105, 105000u}};
    // A later team being drawn is current: the knob still sets its own.
    s->onTouchAddWarTeam();
    s->onTouchWarTeam(s->teamButton(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // The handler adds the finger's travel, from 10 to 10 plus the target, to where the knob
        // stood, so each case has to start from 0.
        knob->setPositionX(0.0f);
        s->onTouchDelaySlider(knob, 0, 10.0f, 10.0f);
        s->onTouchDelaySlider(knob, 1, 10.0f, 10.0f + c.to);
        EXPECT_FLOAT_EQ(knob->getPositionX(), std::min(c.to, 200.0f));
        EXPECT_EQ(textOf(w("time")), formatTimeSpan(c.seconds));
        EXPECT_EQ(routes.routes().at(0)->launchDelay(), c.ms);
        // The second team is the current one during these drags, so its delay staying 0 shows that
        // the knob is matched to its team by its own identity.
        EXPECT_EQ(routes.routes().at(1)->launchDelay(), 0u);
    }
}

// The question counts teams added but not confirmed, not ships owned. Two are added and one is
// prepared, so the box says 1, although three ships exist.
TEST_F(WarTest, DeployingAsksForTheTeamsLeftAndSendsTheRoutes) {
    EmbattleState* s = open(3);
    ASSERT_NE(s, nullptr);
    s->onTouchOk();
    EXPECT_THAT(tipTexts(), Contains("TID_NO_PREPARE_AIRSHIP"));
    prepare(s, 0);
    EXPECT_EQ(s->addedCount(), 1);
    // A team added and left unconfirmed stays behind; the ship never added is none.
    s->onTouchAddWarTeam();
    EXPECT_EQ(s->addedCount(), 2);
    scriptCalls();
    s->onTouchOk();
    XMessageBox* box = XMessageBox::instance();
    ASSERT_TRUE(box->isActive());
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(box->panel(), "content")), "TID_GIVEUP_AIRSHIP 1");
    // Cancelling must send nothing. The same callback with the OK result then sends the routes,
    // shows the overlay and hides the deploy button.
    s->onDeployConfirmed(XMessageBox::kResultCancel);
    EXPECT_THAT(scriptCalls(), Not(Contains("BattleEmbattle.sendDeployed(v)")));
    answer("BattleSearch.getBattleMode", "1");
    s->onDeployConfirmed(XMessageBox::kResultOk);
    EXPECT_THAT(scriptCalls(), Contains("BattleEmbattle.sendDeployed(v)"));
    EXPECT_EQ(WaittingState::instance()->type(), 2);
    EXPECT_FALSE(w("Button_OK")->isVisible());
}

// One team added and one prepared leaves none to give up, so there is no question even though two
// of the three ships were never added.
TEST_F(WarTest, TheOnlyTeamAddedConfirmedDeploysAtOnce) {
    EmbattleState* s = open(3);
    ASSERT_NE(s, nullptr);
    prepare(s, 0);
    answer("BattleSearch.getBattleMode", "1");
    scriptCalls();
    s->onTouchOk();
    EXPECT_FALSE(XMessageBox::instance()->isActive()) << "asked about ships never added";
    EXPECT_THAT(scriptCalls(), Contains("BattleEmbattle.sendDeployed(v)"));
}

TEST_F(WarTest, EventsAndResources) {
    EmbattleState* s = open(1);
    ASSERT_NE(s, nullptr);
    // All prepared: deploys at once; the scripts confirm with event 10 and it goes home.
    prepare(s, 0);
    scriptCalls();
    s->onTouchOk();
    EXPECT_THAT(scriptCalls(), Contains("BattleEmbattle.sendDeployed(v)"));
    // Built by hand and passed straight to onUserEvent, past the event queue, because the return
    // value is what is checked: false lets other handlers see the event, true ends it here.
    kestrel::XEvent event;
    event.m_type = kestrel::EVT_USER;
    event.m_data.m_user = {EmbattleState::kEventGotoSearch, 0, 0, 0};
    EXPECT_FALSE(s->onUserEvent(&event)) << "left for the others too";
    EXPECT_EQ(WaittingState::instance()->type(), 1);
    WaittingState::instance()->hide();
    event.m_data.m_user = {EmbattleState::kEventDeployed, 0, 0, 0};
    EXPECT_TRUE(s->onUserEvent(&event));
    EXPECT_EQ(WaittingState::instance()->type(), 5);

    // 333 of 1000 fills the bar to 33.3 percent. The gem update that follows has no widgets on
    // this screen and must leave the crystal figures as they are.
    s->onUpdateResource(DataKeys::crystal, 333, 1000);
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(w("bg_me_crystal"), "me_crystal")), "333");
    EXPECT_FLOAT_EQ(percentOf(wren::ui::findWidgetByName(w("bg_me_crystal"), "LoadingBar_me_crystal")), 33.3f);
    s->onUpdateResource(DataKeys::gem, 5, 10);
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(w("bg_me_crystal"), "me_crystal")), "333");
}

// The requested state and the playing animation are kept apart: state() stays 1 although playing()
// is false and no action runs on the sprite.
TEST_F(WarTest, TheGlowsFollowTheRequestedState) {
    EmbattleState* s = open(2);
    ASSERT_NE(s, nullptr);
    EmbattleEffect* fx = s->effects();
    ASSERT_NE(fx, nullptr);
    ASSERT_FALSE(fx->armySprites().empty());
    wren::Sprite* army = fx->armySprites().front();
    EXPECT_FLOAT_EQ(army->getScaleX(), 0.9f);
    EXPECT_FLOAT_EQ(army->getScaleY(), 0.9f);
    EXPECT_EQ(fx->sprite(EmbattleEffect::EFFECT_ADD_AIRSHIP)->getParent(), s->teamButton(0));
    // Without the sheets no animation exists: the requested state waits, tried again
    // each tick, the glows drawing nothing.
    stepSeconds(0.2);
    EXPECT_FALSE(fx->playing());
    EXPECT_EQ(wren::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(
                  fx->sprite(EmbattleEffect::EFFECT_ADD_AIRSHIP)),
              0);
    EXPECT_EQ(fx->state(), 1);
}

}  // namespace
}  // namespace hometest
