// The battle screen over the home fixture's small world: entry by scene mode, the
// countdown, time and plunder, the shield notice, the stars and result lists, the
// exits, tower control, the moat spell buttons and the defender's drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "src/app/UserEventCodes.h"
#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/VideoMgr.h"
#include "src/state/battle/DefendState.h"
#include "src/state/battle/TowerControlEffect.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/world/MapSeralizer.h"
#include "tests/src/state/home/HomeScreenFixture.h"
#include "tests/support/GuideOverlay.h"
#include "wren/extension/TableViewCell.h"
#include "wren/actions/ActionManager.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/ListView.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"

namespace {

using hometest::controller;
using hometest::key;
using skyfort::test::FixtureLayout;
using skyfort::test::Rgb;
using Kind = skyfort::test::FixtureWidget::Kind;

constexpr Rgb kHud{30, 40, 60};
constexpr Rgb kButton{70, 130, 200};
constexpr Rgb kWhite{255, 255, 255};
// Both the height of trooplistbg in the layout and the measure of the drop test: half of it, 50,
// is a point on the bar, where a long touch must drop nothing.
constexpr float kBarHeight = 100.0f;

// The battle layout; `without` leaves one widget (and its children) out.
FixtureLayout battleLayout(const std::string& without = "") {
    const Rgb t = kWhite;
    // A parent stands before its children here, and the filter below relies on that order. Names
    // such as num, icon and BitmapLabel_starts occur under several parents, so a lookup for one of
    // them has to begin at its own panel.
    FixtureLayout rows = {
        {"Defensing", Kind::Panel, "", 0, 500, 1136, 140, kHud},
        {"battletime", Kind::Label, "Defensing", 568, 120, 0, 0, t, "-"},
        {"attackername", Kind::Label, "Defensing", 100, 120, 0, 0, t, "-"},
        {"Image_guild_icon", Kind::Image, "Defensing", 100, 90, 30, 30, t},
        {"attackerGuildName", Kind::Label, "Image_guild_icon", 15, 15, 0, 0, t, "-"},
        {"Panel_had_got_resource", Kind::Panel, "Defensing", 0, 20, 300, 50, kHud},
        {"harryableStoneNum", Kind::Label, "Defensing", 400, 100, 0, 0, t, "0"},
        {"harriedStoneNum", Kind::Label, "Defensing", 400, 60, 0, 0, t, "0"},
        {"harryablewaerNum", Kind::Label, "Defensing", 500, 100, 0, 0, t, "0"},
        {"harriedWaterNum", Kind::Label, "Defensing", 500, 60, 0, 0, t, "0"},
        {"stoneIcon", Kind::Image, "Defensing", 370, 100, 20, 20, t},
        {"stoneIcon_1", Kind::Image, "Defensing", 370, 60, 20, 20, t},
        {"waterIcon", Kind::Image, "Defensing", 470, 100, 20, 20, t},
        {"waterIcon_2", Kind::Image, "Defensing", 470, 60, 20, 20, t},
        {"sucRgNum", Kind::Label, "Defensing", 700, 100, 0, 0, t, "-"},
        {"loseRgNum", Kind::Label, "Defensing", 700, 60, 0, 0, t, "-"},
        {"Panel_Online_Defend", Kind::Panel, "", 900, 120, 236, 360, kHud},
        {"TowerCtl", Kind::Button, "Panel_Online_Defend", 80, 40, 160, 80, kButton},
        {"bornMoat", Kind::Button, "Panel_Online_Defend", 60, 150, 100, 60, kButton},
        {"iceMoat", Kind::Button, "Panel_Online_Defend", 180, 150, 100, 60, kButton},
        {"borntProgress", Kind::Bar, "Panel_Online_Defend", 60, 200, 100, 10, t},
        {"freezeProgress", Kind::Bar, "Panel_Online_Defend", 180, 200, 100, 10, t},
        {"bg_loading", Kind::Image, "Panel_Online_Defend", 60, 200, 100, 10, t},
        {"bg_loading_ice", Kind::Image, "Panel_Online_Defend", 180, 200, 100, 10, t},
        {"borntText", Kind::Label, "Panel_Online_Defend", 60, 230, 0, 0, t, "-"},
        {"iceText", Kind::Label, "Panel_Online_Defend", 180, 230, 0, 0, t, "-"},
        {"label_population", Kind::Label, "Panel_Online_Defend", 118, 300, 0, 0, t, "-"},
        {"trooplistbg", Kind::Panel, "", 0, 0, 800, kBarHeight, kHud},
        {"ArmyCellTemp", Kind::Image, "", 50, 50, 100, 100, t},
        {"Image_Army_Type", Kind::Image, "ArmyCellTemp", 50, 50, 60, 60, t},
        {"num", Kind::Label, "ArmyCellTemp", 50, 80, 0, 0, t, "-"},
        {"level", Kind::Label, "ArmyCellTemp", 50, 20, 0, 0, t, "-"},
        {"GuildCellTemp", Kind::Image, "", 50, 50, 100, 100, t},
        {"CurCellFlag", Kind::Image, "", 50, 50, 100, 100, t},
        {"Button_end_war", Kind::Button, "", 1000, 60, 120, 50, kButton},
        {"label", Kind::Label, "Button_end_war", 60, 25, 0, 0, t, "-"},
        {"star_bg", Kind::Panel, "", 800, 400, 100, 40, kHud},
        {"Image_Countdown", Kind::Image, "", 568, 320, 100, 100, t},
        {"arrow_airship", Kind::Panel, "", 0, 0, 40, 40, kHud},
        {"arrow", Kind::Image, "arrow_airship", 20, 20, 30, 30, t},
        {"BitmapLabel_star_action", Kind::Label, "", 568, 320, 0, 0, t, "*"},
        {"DefendOver", Kind::Panel, "", 100, 100, 936, 440, kHud},
        {"battleresult", Kind::Label, "DefendOver", 468, 400, 0, 0, t, "-"},
        {"BitmapLabel_starts", Kind::Label, "DefendOver", 468, 350, 90, 30, t, "-"},
        {"Label_attacker_name", Kind::Label, "DefendOver", 100, 300, 0, 0, t, "-"},
        // Hidden, as the sample layout has them: only a battle that names the defender shows them.
        {"Label_defender_name", Kind::Label, "DefendOver", 800, 300, 0, 0, t, "-", false},
        {"Image_defender_guild_icon", Kind::Image, "DefendOver", 800, 260, 30, 30, t, "", false},
        {"label_guild_name", Kind::Label, "Image_defender_guild_icon", 15, 15, 0, 0, t, "-"},
        {"attacker_mojienum", Kind::Label, "DefendOver", 100, 200, 0, 0, t, "-"},
        {"defender_mojienum", Kind::Label, "DefendOver", 800, 200, 0, 0, t, "-"},
        {"bg_result_top", Kind::Panel, "", 100, 340, 936, 300, kHud, "", false},
        {"Label_per", Kind::Label, "bg_result_top", 100, 250, 0, 0, t, "-"},
        {"Label_destroy", Kind::Label, "bg_result_top", 100, 200, 0, 0, t, "-"},
        {"Imag_word", Kind::Image, "bg_result_top", 468, 250, 100, 40, t},
        {"bg_top_slip", Kind::Image, "bg_result_top", 468, 200, 100, 20, t},
        {"Panel_color", Kind::Panel, "bg_result_top", 0, 0, 936, 100, t},
        {"BitmapLabel_starts", Kind::Label, "bg_result_top", 468, 150, 90, 30, t, "-"},
        {"bg_result_down", Kind::Panel, "", 100, 0, 936, 340, kHud, "", false},
        {"SoldierListView", Kind::List, "bg_result_down", 0, 100, 936, 120, kHud},
        {"SoldierCell", Kind::Panel, "bg_result_down", 0, 0, 80, 100, kHud},
        {"SoldierHead", Kind::Image, "SoldierCell", 40, 60, 40, 40, t},
        {"SoldierNum", Kind::Label, "SoldierCell", 40, 20, 0, 0, t, "-"},
        {"SoldierLv", Kind::Label, "SoldierCell", 10, 90, 0, 0, t, "-"},
        {"LoseListView", Kind::List, "bg_result_down", 0, 230, 400, 60, kHud},
        {"losecell", Kind::Panel, "bg_result_down", 0, 0, 80, 50, kHud},
        {"num", Kind::Label, "losecell", 40, 10, 0, 0, t, "-"},
        {"icon", Kind::Image, "losecell", 40, 35, 20, 20, t},
        {"btn_sure", Kind::Button, "bg_result_down", 800, 40, 100, 50, kButton},
        {"btn_replay", Kind::Button, "bg_result_down", 600, 40, 100, 50, kButton},
        {"btn_share", Kind::Button, "bg_result_down", 400, 40, 100, 50, kButton},
        {"bg_get", Kind::Panel, "", 0, 0, 10, 10, kHud},
        {"GetListView", Kind::List, "bg_get", 0, 0, 400, 60, kHud},
        {"Getcell", Kind::Panel, "bg_get", 0, 0, 80, 50, kHud},
        {"num", Kind::Label, "Getcell", 40, 10, 0, 0, t, "-"},
        {"icon", Kind::Image, "Getcell", 40, 35, 20, 20, t},
    };
    // The whole table has to leave here: an empty name carried into the filter would match the
    // empty parent of the top-level rows and drop them, and their children after them.
    if (without.empty()) return rows;
    FixtureLayout kept;
    // Starts with the one name asked for and grows as rows fall, which is how a whole subtree goes
    // in a single pass.
    std::vector<std::string> dropped = {without};
    for (const auto& row : rows) {
        bool drop = false;
        // A row goes for its own name or for its parent's. Names are compared without regard to
        // where they hang, so a repeated name that has been dropped once also matches later rows
        // that bear it.
        for (const std::string& name : dropped) drop = drop || row.name == name || row.parent == name;
        if (drop) {
            // Remembering the name carries the removal down the levels: without Defensing,
            // Image_guild_icon goes as its child, and then attackerGuildName goes as the child of
            // Image_guild_icon.
            dropped.push_back(row.name);
        } else {
            kept.push_back(row);
        }
    }
    return kept;
}

// The town hall reaches level 6 and the moat level 4 (both counting from 0).
const char* const kBattleBuildings =
    "Name,Class,Size,MaxLevel,BuildingCost,BuildingExp,BuildingResouce,TownHallLevel,AttackRange,RepairCost,"
    "ProducePerHour,ProduceResource,MaxStoredCrystal\n"
    "String,String,Vector2F,int,int,int,String,int,Float,int,Float,int,int\n"
    "TownHall,TownHall,4x4,7,0,0,crystal,,,,,,1000\n,,,,1,,,,,,,,\n,,,,1,,,,,,,,\n,,,,1,,,,,,,,\n"
    ",,,,1,,,,,,,,\n,,,,1,,,,,,,,\n,,,,1,,,,,,,,\n"
    "Moat,Defenses,1x1,5,40,4,crystal,1,,,,,\n,,,,50,5,,1,,,,,\n,,,,60,6,,3,,,,,\n,,,,60,6,,3,,,,,\n"
    ",,,,60,6,,3,,,,,\n"
    "GuildCastle,Army,3x3,1,,,,,,,,,\n";
// The second line gives the columns' types. The housing spaces matter to the drop test: with an
// allowance of 10, two infantry of 4 fit and leave 2, too little for a third.
const char* const kBattleUnits =
    "Name,Class,Size,HousingSpace\n"
    "String,String,Vector2F,int\n"
    "Infantry,Soldier,1x1,4\n"
    "Archers,Soldier,1x1,1\n";

// The script functions that SetUp hands to record, so that calls to them turn up in scriptCalls. A
// function outside this list, such as FirstGuide.startDefense or BattleEnd.over, is recorded by
// the test that needs it.
const std::vector<const char*>& battleScriptPaths() {
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid for the loops that walk it.
    static const std::vector<const char*> paths = {
        "TroopMgr.setIsUsedGuildArmy", "TroopMgr.visitSoldier", "TroopMgr.visitSpell", "TroopMgr.getGuildTroopNum",
        "TroopMgr.visitGuildSoldier", "TroopMgr.restoreSoliders", "BattleDefend.visitInfo", "BattleDefend.start",
        "BattleDefend.visitResoult", "BattleDefend.getCanDrpSoldierNum", "BattleSingle.deployed",
        "BattleSingle.visitInfo", "BattleSingle.visitResoult", "BattleSingle.getSingleName", "CommonBattle.deployed",
        "CommonBattle.visitInfo", "CommonBattle.visitResoult", "GuildManage.getMeGuildId",
        "GuildManage.getMeGuildFlag", "GuildManage.getMeGuildName", "BigMapMgr.getPreMode", "LuaEntry.buildHomeload",
        "MailMgr.replayVideo", "MailMgr.BattleOverReplay", "MailMgr.shareVideoByWarid", "MoatSpell.burnStart",
        "MoatSpell.freezeStart", "BattleMgr.isInsertFlag", "FirstGuide.visitInfo", "BigMapMgr.removeBigMapNode",
    };
    return paths;
}

// Puts the battle screen over the home fixture: its own layout, unit and building tables, and
// scripts that answer from Lua tables a test can fill. A test usually sets its answers, calls
// enter with a mode, drives the state directly or by taps, and then reads widgets and recorded
// calls.
class DefendStateTest : public hometest::HomeScreenTest {
public:
    // Set in the constructor because gtest runs that before SetUp, so the table is already chosen
    // when the base fixture's SetUp starts.
    DefendStateTest() { buildingsCsv = kBattleBuildings; }

    void SetUp() override {
        HomeScreenTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns only from that function; without
        // this check the lines below would run on a fixture that is half made.
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("BattleDefend.ejson", battleLayout(), {0, 0, 0}, false);
        for (const char* path : battleScriptPaths()) record({path});
        // The answering functions below look these globals up when they are called, not when they
        // are defined, so a test can refill them with runLua at any time before it enters the
        // screen.
        runLua("SOLDIERS = {} GUILD = {}");
        answer("TroopMgr.visitSoldier",
               "function(v) for _, s in ipairs(SOLDIERS) do v:onReceiveSoldier(s[1], s[2], s[3]) end end");
        // Counts the rows of GUILD, not the units in them: the rows with 2 and 1 infantry in the
        // guild test answer 2 here, while the screen's own total comes to 3.
        answer("TroopMgr.getGuildTroopNum", "function() return #GUILD end");
        answer("TroopMgr.visitGuildSoldier",
               "function(v) for _, s in ipairs(GUILD) do v:onReceiveSoldier(s[1], s[2], s[3]) end end");
        // Id 1 stands for a player without a guild: the screen then keeps the defender's guild
        // icon hidden. Tests that want a guild answer 7.
        answer("GuildManage.getMeGuildId", "1");
        // With 0 the sure button leads home; the exit test answers 10 to be led to the world map
        // instead.
        answer("BigMapMgr.getPreMode", "0");
        // The allowance of housing space for drops by hand. The expected texts of the drop test, 6
        // and then 2, count down from this 10.
        answer("BattleDefend.getCanDrpSoldierNum", "10");
        // The spell timers and the video's queue belong to singletons that outlast a test, so they
        // are cleared here as well as in TearDown and no test depends on how the one before it
        // ended.
        MoatSpellConfig::instance().resetTimers();
        VideoMgr::instance().clear();
    }
    void TearDown() override {
        // SetUp may have stopped before there was an application, and TearDown runs all the same.
        if (app_) {
            // Many tests close the screen themselves, hence the check. One left open is closed
            // while the application still stands, which also takes it off the battle centre as
            // listener.
            if (DefendState* s = DefendState::find(); s && s->isActive()) s->closeState(STATE_ACTION_NONE);
            if (WaittingState* overlay = WaittingState::instance()) overlay->hide();
        }
        MoatSpellConfig::instance().resetTimers();
        VideoMgr::instance().clear();
        controller().setMoatSpellState(0);
        // Comes last, since the lines above still use the controller and the application of the
        // base fixture.
        HomeScreenTest::TearDown();
    }
    // The units' table with housing space, in place of the home fixture's.
    void writeBarLayout() override {
        // The base goes first: in the other order its own unit table would overwrite the one with
        // housing space.
        HomeScreenTest::writeBarLayout();
        writeBundle("datafiles/home/units.csv", kBattleUnits);
    }
    skyfort::test::LanguageTexts screenTexts() const override {
        skyfort::test::LanguageTexts texts = hometest::homeScreenTexts();
        // An entry with %d shows its id followed by the number, so a test can read both from one
        // string: a shield of 6 comes out as TID_BATTLE_GET_SHILED 6.
        const skyfort::test::LanguageTexts more = skyfort::test::identityTexts({
            {"TID_BATTLE_GET_SHILED", "%d"}, {"TID_POPULATION_CAN_PUT", "%d"}, {"TID_DROP_MAX_DEFEND_SOLIDER"},
            {"TID_MOAT_CAN_ICE", "%d"}, {"TID_MOAT_CAN_BURN", "%d"}, {"TID_SURE_END_WAR"},
            {"TID_YOU_USE_UP_SOLIDER_SPELL"}, {"TID_DEFEND_SUCCESS"}, {"TID_DEFEND_LOSE"}, {"TID_ATTACK_LOSE"},
            {"TID_ATTACK_SUCCESS"}, {"TID_DESTROYED_NAME"}, {"TID_DESTROY_NAME"}, {"TID_REPLAY_RESULT", "%d"},
        });
        texts.insert(texts.end(), more.begin(), more.end());
        return texts;
    }

    // Opens the battle screen in the given mode. It returns a value, so it can only use the
    // non-fatal EXPECT; callers repeat a null check with ASSERT_NE before they use the pointer.
    // That check does not cover a state that exists but is inactive.
    DefendState* enter(int32_t mode) {
        // The mode has to be set before the state changes, because the screen chooses its scripts
        // and panels from it while it is being entered.
        controller().setGameMode(mode);
        app_->translateState("DefendState", false);
        DefendState* state = DefendState::find();
        EXPECT_TRUE(state && state->isActive());
        return state;
    }
    // Searches the whole screen, so it suits names that occur once. For a repeated name use under,
    // which begins at a given panel.
    wren::ui::Widget* w(const char* name) const { return find(DefendState::find(), name); }
    // Looks a name up inside one panel, which tells apart the two star bars and the several num
    // and icon widgets. Gives null when the panel itself is not there.
    wren::ui::Widget* under(const char* panel, const char* name) const {
        wren::ui::Widget* p = w(panel);
        return p ? wren::ui::findWidgetByName(p, name) : nullptr;
    }
    // The timer entry under which the fight model is registered, or null while it has none; the
    // tests read null as the fight being held. Ask again after each step rather than keep the
    // pointer, since the screen takes the entry out and puts it back.
    static const kestrel::TimeSystem::timer_call_back_t* fightLoop() {
        return kestrel::Kestrel::timeSystem()->find(&FightModel::instance());
    }
    // Puts a town hall on the map; the level counts from 0, as in the building table above.
    static GameObject* townHall(int32_t level) {
        return MapSeralizer::instance().newBuilding(1, key("TownHall"), key("TownHall"), level, 20, 20, false);
    }
    // A scene point whose screen point lies `up` points above the window's foot.
    static kestrel::Vector2F scenePointAt(float x, float up) {
        // The way in counts down from the window's top, the way out up from its foot.
        kestrel::Vector2F screen(x, static_cast<float>(kFrameHeight) - up);
        kestrel::Vector2F scene;
        controller().toScene(screen, scene);
        return scene;
    }
    static std::vector<std::string> tipTexts() {
        std::vector<std::string> out;
        for (const auto& line : tipLines()) out.push_back(line.text);
        return out;
    }
    // Counts the actions now running on this one widget. A pulse is one action, so a second pulse
    // started on top of the first would show as 2.
    static int64_t running(wren::ui::Widget* widget) {
        return widget->getActionManager()->getNumberOfRunningActionsInTarget(widget);
    }
    // Wants the whole call with its arguments, wherever it stands in the list; order and number of
    // calls are not looked at. Where those matter, the tests compare the lists or use inOrder.
    static bool has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// ---- entry by mode -------------------------------------------------------------------

TEST_F(DefendStateTest, EntryByModeCallsItsScriptsAndShowsItsPanels) {
    // One way into the screen: the calls expected in their order, which of the three controls
    // show, and the mode the controller holds afterwards.
    struct Row {
        int32_t mode;
        std::vector<std::string> calls;
        bool onlineDefend;
        bool endWar;
        bool troops;
        int32_t modeAfter;
    };
    // Modes 6 and 0 are the player's own defence, with the troop table and the online panel; the
    // other three offer the end-war button instead. Only the row for mode 0 ends in another mode
    // than it began with: entry turns it into 6.
    const Row rows[] = {
        {6, {"BattleDefend.visitInfo(v)", "BattleDefend.start()"}, true, false, true, 6},
        {0, {"BattleDefend.visitInfo(v)", "BattleDefend.start()"}, true, false, true, 6},
        {4, {"BattleSingle.deployed(v)", "BattleSingle.visitInfo(v)"}, false, true, false, 4},
        {11, {"BattleSingle.deployed(v)", "BattleSingle.visitInfo(v)"}, false, true, false, 11},
        {18, {"CommonBattle.deployed(v)", "CommonBattle.visitInfo(v)"}, false, true, false, 18},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        DefendState* state = enter(row.mode);
        ASSERT_NE(state, nullptr);
        // Taken once into a variable because reading the calls also empties the record; a second
        // call here would find nothing to print in the failure message.
        const std::vector<std::string> got = scriptCalls();
        EXPECT_TRUE(inOrder(got, row.calls)) << ::testing::PrintToString(got);
        EXPECT_EQ(w("Panel_Online_Defend")->isVisible(), row.onlineDefend);
        EXPECT_EQ(w("Button_end_war")->isVisible(), row.endWar);
        EXPECT_EQ(state->troopTable().getTableView()->isVisible(), row.troops);
        EXPECT_EQ(controller().getGameMode(), row.modeAfter);
        EXPECT_NE(state->arrowAirShip(), nullptr);
        // Closed in each round so that the next mode gets a full entry of its own, and so that the
        // two checks below can look at what closing leaves behind.
        state->closeState(STATE_ACTION_NONE);
        EXPECT_EQ(state->root(), nullptr);
        // The battle centre outlives the screen, so a listener left on it would be called after
        // the widgets have gone.
        EXPECT_EQ(GameWorld::instance().battleCenter()->listener(), nullptr);
    }
}

TEST_F(DefendStateTest, DefenderGuildIconOnlyForAGuild) {
    // Id 1 means no guild and 7 is a real one; the two rounds differ in nothing else.
    for (int32_t guild : {1, 7}) {
        SCOPED_TRACE(guild);
        answer("GuildManage.getMeGuildId", std::to_string(guild));
        // The answers are Lua source, so a text needs quotes of its own inside the C++ string.
        // They are given before enter because the panel's names are filled in on entry.
        answer("GuildManage.getMeGuildName", "\"Hawks\"");
        answer("UserManage.getMeName", "\"Me\"");
        DefendState* state = enter(6);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(textOf(under("DefendOver", "Label_defender_name")), "Me");
        EXPECT_TRUE(under("DefendOver", "Label_defender_name")->isVisible());
        EXPECT_EQ(under("DefendOver", "Image_defender_guild_icon")->isVisible(), guild != 1);
        // The dash is the layout's own text: without a guild the label is not merely hidden with
        // its icon but has not been written at all.
        EXPECT_EQ(textOf(under("Image_defender_guild_icon", "label_guild_name")), guild != 1 ? "Hawks" : "-");
        state->closeState(STATE_ACTION_NONE);
    }
}

// The defender's name shows where the battle names one (the player's own defence, the
// campaign's town); the common battle names nobody and leaves the hidden label and icon
// of the layout hidden, with no empty text on the panel.
TEST_F(DefendStateTest, DefenderNameShownOnlyWhereTheBattleNamesOne) {
    answer("UserManage.getMeName", "\"Me\"");
    answer("BattleSingle.getSingleName", "\"Dunmoor\"");
    // The player has a guild in all four rounds, so the icon missing in modes 4, 11 and 18 is due
    // to the mode and not to the id.
    answer("GuildManage.getMeGuildId", "7");
    // Expected for the defender on the result panel: whether the label shows, its text, and
    // whether the guild icon shows.
    struct Row {
        int32_t mode;
        bool named;
        const char* name;
        bool icon;
    };
    // Mode 6 takes the player's name and guild, 4 and 11 take the town's name and no icon, and 18
    // leaves the label with the dash of the layout.
    const Row rows[] = {
        {6, true, "Me", true},
        {4, true, "Dunmoor", false},
        {11, true, "Dunmoor", false},
        {18, false, "-", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        DefendState* state = enter(row.mode);
        ASSERT_NE(state, nullptr);
        wren::ui::Widget* name = under("DefendOver", "Label_defender_name");
        EXPECT_EQ(name->isVisible(), row.named);
        EXPECT_EQ(textOf(name), row.name);
        EXPECT_EQ(under("DefendOver", "Image_defender_guild_icon")->isVisible(), row.icon);
        state->closeState(STATE_ACTION_NONE);
    }
}

TEST_F(DefendStateTest, LayoutLackingAWidgetIsRefusedBeforeAnythingHearsOfIt) {
    // One of each sort: the troop bar, a button inside a panel, two panels with many children, and
    // the air ship's arrow. The check on the log below needs the very name left out to be
    // reported.
    for (const char* missing : {"trooplistbg", "TowerCtl", "Defensing", "bg_result_down", "arrow_airship"}) {
        SCOPED_TRACE(missing);
        writeScreen("BattleDefend.ejson", battleLayout(missing), {0, 0, 0}, false);
        // Does by hand what enter does, since enter expects an active state and this entry has to
        // be refused.
        controller().setGameMode(6);
        // The logger is switched on only around the entry, so that the captured text holds the
        // refusal, and off again before the checks can fail.
        kestrel::Logger::instance()->setEnabled(true);
        ::testing::internal::CaptureStderr();
        app_->translateState("DefendState", false);
        const std::string log = ::testing::internal::GetCapturedStderr();
        kestrel::Logger::instance()->setEnabled(false);
        DefendState* state = DefendState::find();
        // The state object itself exists even when the entry is refused; what must be missing is
        // its root and its active flag.
        ASSERT_NE(state, nullptr);
        EXPECT_FALSE(state->isActive());
        EXPECT_EQ(state->root(), nullptr);
        EXPECT_NE(log.find(missing), std::string::npos) << log;
        // These three objects are shared and outlast the screen. A refusal that came after
        // registration would leave one of them pointing at a state without widgets, so the layout
        // must be checked first.
        EXPECT_EQ(GameWorld::instance().battleCenter()->listener(), nullptr);
        EXPECT_EQ(FightResult::instance().listener, nullptr);
        EXPECT_EQ(AgentRegistry::instance().moatBtnListener(), nullptr);
        EXPECT_FALSE(has(scriptCalls(), "BattleDefend.start()"));
    }
}

TEST_F(DefendStateTest, TutorialOperationsWhileClosedDoNothing) {
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    // Opened and closed once, so that the listener is a real state whose widgets have gone; the
    // operations below must cope with a null root.
    state->closeState(STATE_ACTION_NONE);
    scriptCalls();
    // Mode 0 and an unselected tower control are the opposite of what the guided start and the
    // pointing would set, so a change made by a closed screen would show.
    controller().setGameMode(0);
    controller().towerControlSelected = false;
    FirstGuideState* overlay = skyfort::test::runGuideOverOverlay(*this);
    ASSERT_NE(overlay, nullptr);
    // Bringing up the overlay may call scripts too; those are thrown away here so that the later
    // check sees only what the operations did.
    scriptCalls();
    // The tutorial knows the screen only through this interface, so the calls go through it as
    // they do in the game.
    FirstGuide::DefenseListener* guide = state;
    guide->setHudVisible(true);
    guide->startGuidedDefense();
    guide->pointAtTowerControl();
    guide->pointAtArmyCell();
    guide->pointAtBurnMoat();
    guide->setMoatSpellsVisible(true);
    guide->setTowerControlTouchEnabled(true);
    FirstGuide::instance()->setRunning(false);
    EXPECT_TRUE(scriptCalls().empty());
    EXPECT_EQ(state->root(), nullptr);
    // Nothing switched: no mode, no pause, no arrow.
    EXPECT_EQ(controller().getGameMode(), 0);
    EXPECT_FALSE(controller().towerControlSelected);
    EXPECT_TRUE(FirstGuide::instance()->isWorldRunning());
    EXPECT_FALSE(FirstGuide::instance()->isArrowShown());
    EXPECT_FALSE(overlay->arrow()->isVisible());
}

// The tutorial's steering while the screen is open: the guided start locks the HUD, the
// arrow goes to tower control raised by half its height, and the moat's arrow stays
// where the screen put it.
TEST_F(DefendStateTest, TutorialSteersTheOpenScreen) {
    // Not among the paths that SetUp records, so without this line the check for the call further
    // down would find nothing.
    record({"FirstGuide.startDefense"});
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    // Entry has left the mode at 6. Set back to 0, the check below can tell that the guided start
    // itself switches to 6.
    controller().setGameMode(0);
    scriptCalls();
    FirstGuide::DefenseListener* guide = state;
    guide->startGuidedDefense();
    EXPECT_EQ(controller().getGameMode(), 6);
    EXPECT_TRUE(has(scriptCalls(), "FirstGuide.startDefense()"));
    for (const char* name : {"bornMoat", "iceMoat", "TowerCtl"}) EXPECT_FALSE(w(name)->isTouchEnabled()) << name;
    EXPECT_FALSE(w("Button_end_war")->isVisible());
    EXPECT_FALSE(w("label_population")->isVisible());
    // Tag 1 is tower control not selected. A plain entry leaves it at 2, so the guided start has
    // to take the selection back.
    EXPECT_EQ(w("TowerCtl")->getTag(), 1);
    EXPECT_FALSE(controller().towerControlSelected);

    FirstGuideState* overlay = skyfort::test::runGuideOverOverlay(*this);
    ASSERT_NE(overlay, nullptr);
    guide->pointAtTowerControl();
    // Pointing stops the world until the player follows the arrow; the end of the test sets it
    // going again.
    EXPECT_FALSE(FirstGuide::instance()->isWorldRunning());
    EXPECT_FALSE(w("Defensing")->isVisible());
    EXPECT_TRUE(w("TowerCtl")->isTouchEnabled());
    EXPECT_TRUE(controller().towerControlSelected);
    const wren::Vec2 at = w("TowerCtl")->getWorldPosition();
    EXPECT_TRUE(overlay->arrow()->isVisible());
    // The button is 80 high in the layout, so half its height raises the arrow by 40 above the
    // button's position.
    EXPECT_EQ(overlay->arrow()->getPosition(), wren::Vec2(at.x, at.y + 40.0f));

    guide->pointAtBurnMoat();
    // Each step of the tutorial frees just the button it points at: burning can be touched now,
    // while freezing stays locked from the guided start.
    EXPECT_TRUE(w("bornMoat")->isTouchEnabled());
    EXPECT_FALSE(w("iceMoat")->isTouchEnabled());
    EXPECT_TRUE(FirstGuide::instance()->isArrowShown());
    // The tutorial is a singleton, so the arrow and the stopped world would otherwise be carried
    // into the next test.
    FirstGuide::instance()->setArrowShown(false);
    FirstGuide::instance()->resumeWorld();
}

// ---- countdown, time and plunder -------------------------------------------------------

TEST_F(DefendStateTest, CountdownHoldsTheFightLoopThenRestartsItAt60Ms) {
    // The loop must be running beforehand, or its absence after entry would prove nothing about
    // the countdown.
    ASSERT_NE(fightLoop(), nullptr);
    enter(6);
    EXPECT_EQ(fightLoop(), nullptr);
    EXPECT_TRUE(w("Image_Countdown")->isVisible());
    // At 3.3 seconds the fight is still held, and at 3.5 it runs. The two steps enclose the end of
    // the countdown without fixing its exact frame.
    stepSeconds(3.3);
    EXPECT_EQ(fightLoop(), nullptr);
    stepSeconds(0.2);
    ASSERT_NE(fightLoop(), nullptr);
    EXPECT_EQ(fightLoop()->period, DefendState::kFightLoopMs);
    EXPECT_FALSE(w("Image_Countdown")->isVisible());
}

TEST_F(DefendStateTest, WithoutCountdownImageTheFightLoopIsUntouched) {
    // The countdown image is one of the widgets a layout may lack: entry goes on without it,
    // unlike with those in the refusal test.
    writeScreen("BattleDefend.ejson", battleLayout("Image_Countdown"), {0, 0, 0}, false);
    // The period found before entry is compared, not the constant of the screen, because without a
    // countdown the loop is neither taken out nor started anew.
    const uint64_t before = fightLoop() ? fightLoop()->period : 0;
    enter(6);
    ASSERT_NE(fightLoop(), nullptr);
    EXPECT_EQ(fightLoop()->period, before);
}

TEST_F(DefendStateTest, BattleTimeTurnsRedBelowAMinuteInEveryBattle) {
    // The second round is the point: the red left by the first battle must not colour the label of
    // the next one while more than a minute remains.
    for (int battle = 0; battle < 2; ++battle) {
        SCOPED_TRACE(battle);
        DefendState* state = enter(6);
        ASSERT_NE(state, nullptr);
        wren::ui::Widget* label = w("battletime");
        state->onBattleTime(180000, 61000);
        EXPECT_EQ(label->getColor(), wren::Color3B(255, 255, 255));
        // 59950 ms are below the limit of 60000 and show as 59 s: the part of a second is cut off,
        // not rounded up to 60.
        state->onBattleTime(180000, 59950);
        EXPECT_EQ(textOf(label), "59 s");
        EXPECT_EQ(label->getColor(), wren::Color3B(255, 0, 0));
        state->closeState(STATE_ACTION_NONE);
    }
}

TEST_F(DefendStateTest, PlunderCountsUpAndIconsPulseOncePerFifthOfASecond) {
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    // The amounts are what can still be taken and what has been taken, so 800 and 200 go to the
    // upper and the lower crystal label.
    state->notifyHarriedResouce(DataKeys::crystal, 800, 200);
    EXPECT_EQ(textOf(w("harriedStoneNum")), "200");
    // Both crystal icons, beside the upper and the lower count, pulse for the one report.
    EXPECT_EQ(running(w("stoneIcon")), 1);
    EXPECT_EQ(running(w("stoneIcon_1")), 1);
    // Within the pulse: the counts go on, the icons do not pulse again.
    state->notifyHarriedResouce(DataKeys::crystal, 800, 200);
    // Still 1: a pulse started again while the first is running would have added a second action
    // to the icon.
    EXPECT_EQ(running(w("stoneIcon")), 1);
    // Well past the fifth of a second for which the pulse is barred, and long enough for both
    // labels to have reached their final numbers.
    stepSeconds(0.82);
    EXPECT_EQ(textOf(w("harryableStoneNum")), "800");
    EXPECT_EQ(textOf(w("harriedStoneNum")), "200");
    // Rearmed by the end of the second icon's pulse.
    state->notifyHarriedResouce(DataKeys::crystal, 700, 300);
    EXPECT_EQ(running(w("stoneIcon")), 1);
    stepSeconds(0.82);
    EXPECT_EQ(textOf(w("harryableStoneNum")), "700");
    EXPECT_EQ(textOf(w("harriedStoneNum")), "300");
    // Another type leaves the crystal labels alone.
    state->notifyHarriedResouce(DataKeys::magicspring, 50, 5);
    EXPECT_EQ(textOf(w("harriedWaterNum")), "5");
    EXPECT_EQ(textOf(w("harriedStoneNum")), "300");
}

TEST_F(DefendStateTest, ShieldNoticeByDestructionAndTownHall) {
    // One battle: whether the town hall is down, whether the battle is an inserted one, the
    // destruction percentages reported in turn, and the tips that must come of them.
    struct Row {
        const char* what;
        bool hallDestroyed;
        bool inserted;
        std::vector<float> percents;
        std::vector<std::string> tips;
    };
    // Two reports in one battle, 45 and then 60, give a single notice of 6. With the hall down, 20
    // % is already enough for 2 and 99 % gives 12, while an inserted battle gives none at either
    // percentage.
    const Row rows[] = {
        {"10 % standing", false, false, {10}, {}},
        {"45 % standing, then 60 %", false, false, {45, 60}, {"TID_BATTLE_GET_SHILED 6"}},
        {"20 % destroyed", true, false, {20}, {"TID_BATTLE_GET_SHILED 2"}},
        {"99 % destroyed", true, false, {99}, {"TID_BATTLE_GET_SHILED 12"}},
        {"inserted battle", false, true, {45, 99}, {}},
    };
    // One hall serves all the rows; only its status is rewritten, before each entry, with 6 for
    // destroyed and 1 for standing.
    GameObject* hall = townHall(0);
    ASSERT_NE(hall, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        hall->setStatus(row.hallDestroyed ? 6 : 1);
        answer("BattleMgr.isInsertFlag", row.inserted ? "true" : "false");
        DefendState* state = enter(6);
        ASSERT_NE(state, nullptr);
        // The tips of earlier rows are still in the list, so the length is noted here and only
        // what comes after it is compared.
        const size_t before = tipTexts().size();
        for (float p : row.percents) state->onFightResultChanged(0, p);
        const std::vector<std::string> all = tipTexts();
        // The minimum keeps the start inside the list: should it have become shorter than before,
        // the slice is empty instead of beginning past the end.
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end()),
                  row.tips);
        state->closeState(STATE_ACTION_NONE);
    }
}

// ---- stars and results ---------------------------------------------------------------------

TEST_F(DefendStateTest, OlderStarBarFillsStarByStar) {
    // A star count and the text of the bar at given seconds after the result arrives.
    struct Row {
        int32_t stars;
        std::vector<std::pair<double, std::string>> timeline;
    };
    // Each digit stands for a star. With one star the bar reads 111 until the star lands, then 100
    // for good; with three they land one by one, and the three sample times lie 0.65 seconds
    // apart.
    const Row rows[] = {
        {0, {{0.0, "000"}, {2.5, "000"}}},
        {1, {{0.95, "111"}, {1.05, "100"}, {3.0, "100"}}},
        {3, {{1.05, "100"}, {1.7, "110"}, {2.35, "111"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stars);
        DefendState* state = enter(6);
        ASSERT_NE(state, nullptr);
        state->onReceiveStar(row.stars, 3, -3);
        double at = 0.0;
        for (const auto& [when, mask] : row.timeline) {
            // The times count from the result, so only the difference is stepped: from 0.95 to
            // 1.05 that is a tenth of a second.
            stepSeconds(when - at);
            at = when;
            EXPECT_EQ(textOf(under("DefendOver", "BitmapLabel_starts")), mask) << "at " << when;
        }
        EXPECT_TRUE(w("DefendOver")->isVisible());
        EXPECT_FALSE(w("Defensing")->isVisible());
        state->closeState(STATE_ACTION_NONE);
    }
}

TEST_F(DefendStateTest, NewerPanelShowsPercentWordColourAndStars) {
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    state->onReceiveBattleStars(2, 45);
    // The older panel has a bar of the same name, which comes earlier in the layout, so this one
    // must be looked up below its own panel.
    wren::ui::Widget* bar = under("bg_result_top", "BitmapLabel_starts");
    EXPECT_EQ(textOf(under("bg_result_top", "Label_per")), "45%");
    // The newer bar starts from 000, where the older one shows 111 before its first star.
    EXPECT_EQ(textOf(bar), "000");
    EXPECT_EQ(textOf(under("bg_result_top", "Label_destroy")), "TID_DESTROYED_NAME");
    stepSeconds(1.05);
    EXPECT_EQ(textOf(bar), "100");
    // The second star has landed by 2.05 seconds, a slower pace than on the older panel.
    stepSeconds(1.0);
    EXPECT_EQ(textOf(bar), "110");
    // Time enough for a third star to land; with a result of two the bar has to stay at 110.
    stepSeconds(1.5);
    EXPECT_EQ(textOf(bar), "110");
    EXPECT_EQ(state->panels().starsLanded(), 2);
}

// The word, the slip and the colour are the player's side's: an attack that won a star
// is the player's victory, a raid on the player's base that won one the player's
// defeat (and the older panel says the defence broke).
TEST_F(DefendStateTest, TheResultIsThePlayersSides) {
    // The same star count reads in opposite ways by mode: in mode 4 the player attacks and stars
    // are a victory, in mode 6 the player is raided and a single star is already a defeat.
    struct Row {
        int32_t mode;
        int32_t stars;
        bool won;
        const char* older;
    } rows[] = {
        {4, 0, false, "TID_ATTACK_LOSE"}, {4, 2, true, "TID_ATTACK_SUCCESS"},
        {6, 0, true, "TID_DEFEND_SUCCESS"}, {6, 1, false, "TID_DEFEND_LOSE"}, {6, 3, false, "TID_DEFEND_LOSE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + " with " + std::to_string(row.stars) + " stars");
        DefendState* state = enter(row.mode);
        ASSERT_NE(state, nullptr);
        state->onReceiveBattleStars(row.stars, 45);
        auto* word = dynamic_cast<wren::ui::ImageView*>(under("bg_result_top", "Imag_word"));
        ASSERT_NE(word, nullptr);
        const std::string shown = word->getTextureFile();
        // Position 0 means that the file name begins with the word; what follows it is left open.
        EXPECT_EQ(shown.find(row.won ? "word_win" : "word_fail"), 0u) << shown;
        auto* colour = dynamic_cast<wren::ui::Layout*>(under("bg_result_top", "Panel_color"));
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->getBackGroundColor(), row.won ? wren::Color3B(219, 46, 0) : wren::Color3B(35, 59, 116));
        // The same state now gets the result in its older form, so both panels are held to one
        // verdict for each row.
        state->onReceiveStar(row.stars, 3, -3);
        EXPECT_EQ(textOf(under("DefendOver", "battleresult")), row.older);
        state->closeState(STATE_ACTION_NONE);
    }
}

TEST_F(DefendStateTest, ResultLinesRefuseASecondOfOneType) {
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    kestrel::Logger::instance()->setEnabled(true);
    ::testing::internal::CaptureStderr();
    // The last argument tells a gain from a loss. The second crystal gain is refused and the first
    // amount stays, yet the crystal loss after it is taken: one line per type holds for each side
    // by itself.
    state->onReceivedResultCellData(DataKeys::crystal, 100, true);
    state->onReceivedResultCellData(DataKeys::crystal, 200, true);
    state->onReceivedResultCellData(DataKeys::crystal, -5, false);
    state->onReceivedResultCellData(DataKeys::magicspring, -7, true);
    state->onReceivedResultCellData(key("gem"), 1, true);
    const std::string log = ::testing::internal::GetCapturedStderr();
    kestrel::Logger::instance()->setEnabled(false);
    EXPECT_NE(log.find("data error!"), std::string::npos) << log;
    // Two gains are kept although fewer are shown: the drawn list below has the single entry of
    // 100, so being kept does not mean being listed.
    ASSERT_EQ(state->panels().gainedCells().size(), 2u);
    EXPECT_EQ(state->panels().gainedCells()[0].amount, 100);
    // A negative gain is not listed; a negative loss is.
    EXPECT_TRUE(post(USER_EVT_BATTLE_SHOW_RESOULT, 0));
    // Posting only queues the event; the lists are filled when the queue is drained.
    drainEvents();
    auto* got = dynamic_cast<wren::ui::ListView*>(under("bg_get", "GetListView"));
    auto* lost = dynamic_cast<wren::ui::ListView*>(under("bg_result_down", "LoseListView"));
    ASSERT_TRUE(got && lost);
    ASSERT_EQ(got->getItems().size(), 1u);
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(got->getItem(0), "num")), "100");
    ASSERT_EQ(lost->getItems().size(), 1u);
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(lost->getItem(0), "num")), "-5");
    EXPECT_TRUE(w("bg_result_top")->isVisible());
    EXPECT_TRUE(w("btn_replay")->isVisible());
}

// The figures follow one rule: dead, less those dead from the guild, plus all those lent by the
// guild, but no more than count. For 5, 3, 1, 2 that is 3 - 1 + 2 = 4.
TEST_F(DefendStateTest, LostArmyFromOneTable) {
    struct Row {
        int32_t count, dead, deadFromGuild, fromGuild;
        int32_t shown;  // -1: no cell
    };
    // The third row comes to the same 4 but has only 1 unit, so 1 is shown. The last has no dead
    // and no guild units, comes to 0 and gets no cell.
    const Row rows[] = {{5, 3, 1, 2, 4}, {5, 0, 0, 2, 2}, {1, 3, 1, 2, 1}, {4, 3, 0, 0, 3}, {4, 0, 0, 0, -1}};
    for (const Row& row : rows) {
        FightResult::UnitMap units;
        // The fifth number is the level, which has to come back unchanged in the lost entry.
        units[key("Archers")].push_back({row.count, row.dead, row.deadFromGuild, row.fromGuild, 2});
        const auto lost = BattleResultPanels::lostArmy(units);
        SCOPED_TRACE(::testing::Message() << row.count << "," << row.dead << "," << row.deadFromGuild << ","
                                          << row.fromGuild);
        if (row.shown < 0) {
            EXPECT_TRUE(lost.empty());
        } else {
            ASSERT_EQ(lost.size(), 1u);
            EXPECT_EQ(lost[0], (BattleResultPanels::LostArmy{key("Archers"), 2, row.shown}));
        }
    }
}

// Guards against a list that is cut short or that leaves out types without a place of their own:
// five named types and fifteen made-up ones go in, and all twenty must come out.
TEST_F(DefendStateTest, LostArmyListsEveryTypeInDisplayOrder) {
    FightResult::UnitMap units;
    const char* const ranked[] = {"BerserkSpell", "Griffin", "Archers", "Infantry", "IceSpell"};
    // One unit, dead and not from the guild, is the smallest entry that counts as lost, so no type
    // can be missing for want of losses.
    for (const char* name : ranked) units[key(name)].push_back({1, 1, 0, 0, 0});
    for (int i = 0; i < 15; ++i) units[key(("Other" + std::to_string(i)).c_str())].push_back({1, 1, 0, 0, 0});
    const auto lost = BattleResultPanels::lostArmy(units);
    ASSERT_EQ(lost.size(), 20u);
    for (size_t i = 1; i < lost.size(); ++i) {
        // Less or equal, because several types may share a rank; the order among those is not laid
        // down.
        EXPECT_LE(troopDisplayRank(lost[i - 1].type), troopDisplayRank(lost[i].type)) << i;
    }
    EXPECT_EQ(lost.back().type, key("BerserkSpell"));
    // The ice spell ranks with the infantry, before the archers.
    size_t ice = 0, archers = 0;
    // The places are searched for rather than written as fixed numbers, since types of equal rank
    // may stand either way round.
    for (size_t i = 0; i < lost.size(); ++i) {
        if (lost[i].type == key("IceSpell")) ice = i;
        if (lost[i].type == key("Archers")) archers = i;
    }
    EXPECT_LT(ice, archers);
}

TEST_F(DefendStateTest, ResultListsReportTheDefendersLosses) {
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    // By the rule of the lost army this is 3 - 1 + 2 = 4, shown as X4; the archers on the next
    // line give 3. The infantry ranks first, so it is item 0.
    FightResult::instance().defenders[key("Infantry")].push_back({5, 3, 1, 2, 0});
    FightResult::instance().defenders[key("Archers")].push_back({4, 3, 0, 0, 1});
    EXPECT_TRUE(post(USER_EVT_BATTLE_SHOW_RESOULT, 0));
    drainEvents();
    EXPECT_TRUE(has(scriptCalls(), "BattleDefend.visitResoult(v)"));
    auto* list = dynamic_cast<wren::ui::ListView*>(under("bg_result_down", "SoldierListView"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(list->getItem(0), "SoldierNum")), "X4");
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(list->getItem(1), "SoldierNum")), "X3");
    // Levels count from 0 in the data and from 1 on the screen, so the archers of level 1 show a
    // 2.
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(list->getItem(1), "SoldierLv")), "2");
}

// ---- exits -------------------------------------------------------------------------------------

TEST_F(DefendStateTest, EventTwelveWithMinusOneOnlyFinishesTheOverlay) {
    enter(6);
    scriptCalls();
    // The same event carries 0 when the result is to be shown. With -1 the overlay alone is told
    // that its data is ready: no result is asked of the scripts and no panel opens.
    EXPECT_TRUE(post(USER_EVT_BATTLE_SHOW_RESOULT, -1));
    drainEvents();
    EXPECT_TRUE(WaittingState::instance()->isDataReady());
    EXPECT_FALSE(has(scriptCalls(), "BattleDefend.visitResoult(v)"));
    EXPECT_FALSE(w("bg_result_top")->isVisible());
}

TEST_F(DefendStateTest, SureLeadsHomeOrToTheWorldMap) {
    for (int preMode : {0, 10}) {
        SCOPED_TRACE(preMode);
        // The mode the player came from decides where the button leads, 0 for home and 10 for the
        // map, and the answer is in place before entry.
        answer("BigMapMgr.getPreMode", std::to_string(preMode));
        DefendState* state = enter(6);
        ASSERT_NE(state, nullptr);
        // The result panel brings the button.
        EXPECT_TRUE(post(USER_EVT_BATTLE_SHOW_RESOULT, 0));
        drainEvents();
        // Drops the calls made by entry and by the result, so that what follows belongs to the tap
        // alone.
        scriptCalls();
        tap(w("btn_sure"));
        // The way out takes several frames behind the overlay, so the new screen is looked for
        // only after the change has had time to finish.
        stepSeconds(2.0);
        const std::vector<std::string> got = scriptCalls();
        if (preMode == 0) {
            EXPECT_TRUE(inOrder(got, {"LuaEntry.buildHomeload()", "TroopMgr.restoreSoliders()"}))
                << ::testing::PrintToString(got);
            EXPECT_EQ(controller().getGameMode(), 0);
            EXPECT_TRUE(HomeState::find()->isActive());
        } else {
            // Loading the home base is a script call of the way home alone; going to the map must
            // not set it off.
            EXPECT_FALSE(has(got, "LuaEntry.buildHomeload()"));
            EXPECT_EQ(controller().getGameMode(), BigMapState::kMapMode);
        }
        EXPECT_FALSE(state->isActive());
    }
}

TEST_F(DefendStateTest, EndWarOkEndsTheBattleAtTheNextTickAsTimeUp) {
    BattleCenter* battle = GameWorld::instance().battleCenter();
    DefendState* state = enter(4);
    ASSERT_NE(state, nullptr);
    // The battle centre calls this function by its name when the battle ends, so it has to be
    // recorded before the battle starts.
    record({"BattleEnd.over"});
    battle->startBattle(180000.0, "BattleEnd.over");
    state->onEndWarConfirmed(1);
    EXPECT_TRUE(battle->isFighting());
    // 0 is the answer OK. It does not end the battle on the spot, as the next check shows; the end
    // comes with the following tick.
    state->onEndWarConfirmed(0);
    EXPECT_TRUE(battle->isFighting());
    scriptCalls();
    // A single tick is enough although three minutes were given, and the script hears 1, as it
    // does when time is up.
    battle->onTimer(BattleCenter::kTickMs);
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"BattleEnd.over(1)"}));
    // Once the battle has its result, OK changes nothing.
    state->onEndWarConfirmed(0);
    // The end is reported once: a later OK and a further tick must not call the script again.
    battle->onTimer(BattleCenter::kTickMs);
    EXPECT_TRUE(scriptCalls().empty());
}

TEST_F(DefendStateTest, VideoReadyWithoutReplayGoesHomeWithTheFightLoopAt60Ms) {
    // The scripts refuse the replay, which leaves the screen no battle to go on with, so it goes
    // home.
    answer("MailMgr.replayVideo", "false");
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    // The countdown still holds the fight loop when the event comes. Leaving has to put the loop
    // back, or the fight would stay stopped after the screen has gone.
    EXPECT_EQ(fightLoop(), nullptr);
    scriptCalls();
    EXPECT_TRUE(post(USER_EVT_VIDEO_PREPARE_OK));
    drainEvents();
    stepSeconds(2.0);
    EXPECT_TRUE(has(scriptCalls(), "MailMgr.replayVideo()"));
    EXPECT_EQ(controller().getGameMode(), 0);
    EXPECT_TRUE(HomeState::find()->isActive());
    ASSERT_NE(fightLoop(), nullptr);
    EXPECT_EQ(fightLoop()->period, DefendState::kFightLoopMs);
}

// ---- tower control -----------------------------------------------------------------------------

TEST_F(DefendStateTest, TowerControlStartsSelectedAndATroopCellEndsIt) {
    // Type keys are numbers, so the key is written into the Lua source as digits. The third value
    // of the row is the number of units.
    runLua("SOLDIERS = {{" + std::to_string(key("Infantry")) + ", 0, 3}}");
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    wren::ui::Widget* button = w("TowerCtl");
    EXPECT_EQ(button->getTag(), 2);
    EXPECT_TRUE(controller().towerControlSelected);
    // While tower control is selected a long touch belongs to nobody here; choosing a troop is
    // what makes the screen its listener.
    EXPECT_EQ(controller().longTouchListener(), nullptr);
    wren::Sprite* effect = state->towerControlEffect()->sprite();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(effect->getPosition(), wren::Vec2(80, 40));
    EXPECT_FLOAT_EQ(effect->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(effect->getScaleY(), 1.0f);

    ASSERT_FALSE(state->troopTable().entries().empty());
    // The report is made directly, without a cell, which is enough for the choice itself; the drop
    // tests hand over the real cell.
    state->onTroopTouched(&state->troopTable().entries()[0], 0, nullptr);
    EXPECT_EQ(button->getTag(), 1);
    EXPECT_FALSE(effect->isVisible());
    EXPECT_EQ(controller().longTouchListener(), state);

    tap(button);
    EXPECT_EQ(button->getTag(), 2);
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(controller().longTouchListener(), nullptr);
    // Selected already: a touch changes nothing.
    tap(button);
    EXPECT_EQ(button->getTag(), 2);
}

// While the tutorial runs it hears of tower control chosen by a touch (the arrow goes to
// the control's target) and of a troop chosen (the arrow goes), and the choice answers
// that the tutorial takes it; otherwise it hears nothing.
TEST_F(DefendStateTest, TheTutorialHearsOfTowerControlAndTheTroopChoice) {
    runLua("SOLDIERS = {{" + std::to_string(key("Infantry")) + ", 0, 3}}");
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    ASSERT_FALSE(state->troopTable().entries().empty());
    // The arrow up somewhere, the tutorial not running.
    FirstGuideState* overlay = skyfort::test::runGuideOverOverlay(*this);
    ASSERT_NE(overlay, nullptr);
    wren::ui::Widget* arrow = overlay->arrow();
    // A place the tutorial would not choose by itself, so an arrow still here shows that it was
    // told nothing.
    const wren::Vec2 up(300.0f, 200.0f);
    FirstGuide::instance()->showArrow(up, 0.0f);
    FirstGuide::instance()->setRunning(false);
    const TroopEntry* entry = &state->troopTable().entries()[0];
    // The return value tells the troop table whether the tutorial takes the touch: false now, true
    // for the same touch once the tutorial runs.
    EXPECT_FALSE(state->onTroopTouched(entry, 0, nullptr));
    tap(w("TowerCtl"));
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->getPosition(), up);
    FirstGuide::instance()->setRunning(true);
    EXPECT_TRUE(state->onTroopTouched(entry, 0, nullptr));
    EXPECT_FALSE(arrow->isVisible()) << "the view's first report clears the arrow";
    tap(w("TowerCtl"));
    // Stopping the tutorial leaves the arrow where the touch put it, so it can be read afterwards
    // without the running state reaching the next test.
    FirstGuide::instance()->setRunning(false);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->getPosition(), wren::Vec2()) << "the arrow at the target: no air ship flies here";
    EXPECT_TRUE(FirstGuide::instance()->isTowerRouteArmed());
}

TEST_F(DefendStateTest, SceneTapsInTheDefenceReachTheTowersThroughTheVideo) {
    enter(6);
    // The queue must start empty, or the 1 below could come from entry instead of the tap.
    ASSERT_EQ(VideoMgr::instance().queuedInputs(), 0u);
    // Above the troop bar and left of the defence panel.
    tapAt(wren::Vec2(400, 300));
    // The tap is queued as an input and does not reach the towers directly, so the live battle and
    // its replay take the same path.
    EXPECT_EQ(VideoMgr::instance().queuedInputs(), 1u);
}

// ---- moat spells -------------------------------------------------------------------------------

TEST_F(DefendStateTest, MoatOfLevelThreeOffersBurningOnly) {
    townHall(5);
    // The levels count from 0. This moat can burn but not freeze; the one of level 4 in the next
    // test can do both.
    hometest::building("Moat", 5, 5, 3);
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    wren::ui::Widget* burn = w("bornMoat");
    wren::ui::Widget* ice = w("iceMoat");
    // Tag 1 means that the spell is offered, 0 that it is not. The button without its spell can
    // still be touched, and then explains itself with a tip.
    EXPECT_EQ(burn->getTag(), 1);
    EXPECT_EQ(percentOf(w("borntProgress")), 100.0f);
    EXPECT_TRUE(w("borntProgress")->isVisible());
    EXPECT_EQ(ice->getTag(), 0);
    EXPECT_FALSE(w("freezeProgress")->isVisible());
    EXPECT_FALSE(w("bg_loading_ice")->isVisible());

    tap(ice);
    // The number in the tip counts from 1: level 4, at which the next test's moat has freezing, is
    // shown as 5.
    EXPECT_TRUE(has(tipTexts(), "TID_MOAT_CAN_ICE 5"));

    scriptCalls();
    tap(burn);
    // Both buttons lock at the touch itself, before any tick, which keeps a quick second touch
    // from starting another spell.
    EXPECT_FALSE(burn->isTouchEnabled());
    EXPECT_FALSE(ice->isTouchEnabled());
    // The spell starts at the fight tick, as a replay starts it.
    VideoMgr::instance().onTimer(FightModel::kVideoStepMs);
    EXPECT_TRUE(has(scriptCalls(), "MoatSpell.burnStart()"));
    // State 1 on the controller stands for a burning moat; TearDown sets it back to 0.
    EXPECT_EQ(controller().moatSpellState(), 1);
    EXPECT_EQ(VideoMgr::instance().moatSpells.size(), 1u);
    // A second touch does nothing.
    tap(burn);
    VideoMgr::instance().onTimer(FightModel::kVideoStepMs);
    // Still one entry after another touch and another tick, so the locked button did not queue a
    // second spell.
    EXPECT_EQ(VideoMgr::instance().moatSpells.size(), 1u);

    // The fractions of the recharge come last, burning before freezing: 0.5 fills the bar to 50,
    // and the button stays locked until the fraction reaches 1.
    state->progress(1, 0, 0.5f, 0.0f);
    EXPECT_EQ(percentOf(w("borntProgress")), 50.0f);
    EXPECT_FALSE(burn->isTouchEnabled());
    state->progress(1, 0, 1.0f, 0.0f);
    EXPECT_TRUE(burn->isTouchEnabled());

    // With a town hall of level 5 the freezing stays off after a burn.
    state->spellEnded();
    EXPECT_FALSE(ice->isTouchEnabled());
}

TEST_F(DefendStateTest, BurnEndWithTownHallSixBringsFreezingBack) {
    townHall(6);
    hometest::building("Moat", 5, 5, 4);
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(w("iceMoat")->getTag(), 1);
    tap(w("bornMoat"));
    VideoMgr::instance().onTimer(FightModel::kVideoStepMs);
    // Freezing is on offer here, as its tag shows, yet it is locked while the moat burns: one
    // spell at a time.
    EXPECT_FALSE(w("iceMoat")->isTouchEnabled());
    state->spellEnded();
    EXPECT_TRUE(w("iceMoat")->isTouchEnabled());
}

// ---- drops -------------------------------------------------------------------------------------

TEST_F(DefendStateTest, HandDropsStopAtTheAllowance) {
    runLua("SOLDIERS = {{" + std::to_string(key("Infantry")) + ", 0, 5}}");
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    wren::extension::TableViewCell* cell = state->troopTable().getTableView()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    state->onTroopTouched(&state->troopTable().entries()[0], 0, cell);
    const kestrel::Vector2F field = scenePointAt(400, 300);
    kestrel::Vector2F onBar;
    controller().toScreen(scenePointAt(400, kBarHeight / 2), onBar);
    // Makes sure that the helper's point really comes out on the bar, 50 up of its 100; otherwise
    // the refusal below might have another cause.
    EXPECT_NEAR(onBar.y, kBarHeight / 2, 1.0f);
    // Over the troop bar: nothing.
    state->onLongTouch(scenePointAt(400, kBarHeight / 2), {});
    // A touch on the bar costs nothing of the allowance.
    EXPECT_EQ(state->populationUsed(), 0);
    state->onLongTouch(field, {});
    // The label shows what is left: 10 - 4 = 6 after one infantry, 6 - 4 = 2 after the next.
    EXPECT_EQ(textOf(w("label_population")), "TID_POPULATION_CAN_PUT 6");
    state->onLongTouch(field, {});
    EXPECT_EQ(textOf(w("label_population")), "TID_POPULATION_CAN_PUT 2");
    // The count drops at the touch, from 5 to 3, although the units are not on the field yet.
    EXPECT_EQ(state->troopTable().getCountAt(0), 3);
    // The units wait for the next fight tick, where a replay makes them too.
    VideoMgr& video = VideoMgr::instance();
    EXPECT_EQ(video.queuedInputs(), 2u);
    const size_t before = AgentRegistry::instance().defenderUnits().size();
    video.onTimer(FightModel::kVideoStepMs);
    EXPECT_EQ(video.queuedInputs(), 0u);
    // One tick empties the queue and makes both units, so the registry grows by exactly the two
    // drops.
    EXPECT_EQ(AgentRegistry::instance().defenderUnits().size(), before + 2);
    // The third infantry needs 4 and only 2 are left: it is refused with a tip, the screen stops
    // listening for long touches, and the count stays at 3.
    state->onLongTouch(field, {});
    EXPECT_TRUE(has(tipTexts(), "TID_DROP_MAX_DEFEND_SOLIDER"));
    EXPECT_EQ(controller().longTouchListener(), nullptr);
    EXPECT_EQ(state->troopTable().getCountAt(0), 3);
}

TEST_F(DefendStateTest, GuildUnitsFallEveryTenthReportAtTheMarker) {
    const std::string infantry = std::to_string(key("Infantry"));
    runLua("GUILD = {{" + infantry + ", 0, 2}, {" + infantry + ", 1, 1}}");
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    const auto& entries = state->troopTable().entries();
    // Two rows of guild units make a single cell, since the guild's army is dropped as a whole.
    ASSERT_EQ(entries.size(), 1u);
    wren::extension::TableViewCell* cell = state->troopTable().getTableView()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    state->onTroopTouched(&entries[0], 0, cell);
    // 2 + 1 units from the two rows of GUILD.
    EXPECT_EQ(state->guildTotal(), 3);
    // A second choice of the guild cell sets the total again, not adding to it.
    state->onTroopTouched(&entries[0], 0, cell);
    EXPECT_EQ(state->guildTotal(), 3);
    scriptCalls();
    // The one touch sets the dropping going and ends the listening; from here on the reports of
    // battle time bring the units down.
    state->onLongTouch(scenePointAt(400, 300), {});
    EXPECT_TRUE(state->guildDropping());
    EXPECT_EQ(controller().longTouchListener(), nullptr);
    std::vector<int> drops;
    for (int report = 1; report <= 40; ++report) {
        state->onBattleTime(180000, 100000);
        // Reading the calls empties them, so a hit belongs to this very report and its number can
        // be noted.
        if (has(scriptCalls(), "TroopMgr.setIsUsedGuildArmy(true)")) drops.push_back(report);
        // Meanwhile a long touch does nothing.
        if (report == 5) state->onLongTouch(scenePointAt(200, 300), {});
    }
    // Ten reports pass before each unit, which puts the three at 11, 21 and 31. The reports up to
    // 40 bring nothing more, and the touch at report 5 has not changed the rhythm.
    EXPECT_EQ(drops, (std::vector<int>{11, 21, 31}));
    EXPECT_FALSE(state->guildDropping());
    EXPECT_EQ(state->guildDropped(), 3);
}

TEST_F(DefendStateTest, GuildMarkerWhoseFrameDoesNotLoadIsNotMade) {
    const std::string infantry = std::to_string(key("Infantry"));
    runLua("GUILD = {{" + infantry + ", 0, 1}}");
    // A guild whose icon the scripts do not name.
    answer("GuildManage.getMeGuildId", "7");
    DefendState* state = enter(6);
    ASSERT_NE(state, nullptr);
    wren::extension::TableViewCell* cell = state->troopTable().getTableView()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    state->onTroopTouched(&state->troopTable().entries()[0], 0, cell);
    state->onLongTouch(scenePointAt(400, 300), {});
    // The units still fall without the marker, so code that uses the marker has to allow for its
    // being null.
    EXPECT_TRUE(state->guildDropping());
    EXPECT_EQ(state->guildDropMarker(), nullptr);
}

}  // namespace
