/*
 * Drives the world map screen with scripted answers in place of the game's Lua functions, then
 * reads back its widgets, the popups it opens and the script calls it makes. Tests on WorldMapTest
 * enter the map themselves, which lets them prepare answers or a layout first; those on
 * OpenMapTest start with the map open in map_. Most work goes through tables whose rows share one
 * map, so a row can inherit what the row before left behind, and resets inside the loops keep the
 * results apart. Shared objects such as the world's race and the waiting overlay are set back
 * where a later check depends on them.
 */
#include "src/state/worldmap/BigMapState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "src/app/GameClient.h"
#include "src/data/DataKeys.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/ShopState.h"
#include "src/state/worldmap/EnergyButtonEffect.h"
#include "tests/src/state/worldmap/WorldMapFixture.h"
#include "wren/actions/ActionManager.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/ListView.h"

namespace worldmaptest {
namespace {

using testing::Contains;
using testing::Not;

// ---- entering, leaving and events ----------------------------------------------------------

TEST_F(WorldMapTest, EnteringTellsTheScriptsAndTheBackButtonFadesIn) {
    // The battle log open already is refreshed rather than opened again.
    app_->openState("BattleInfoState", STATE_ACTION_NONE);
    ASSERT_TRUE(battleLog()->isActive());
    // Reading the script calls empties their log, so the next reading holds only what entering the
    // map causes.
    scriptCalls();
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    const std::vector<std::string> entry = scriptCalls();
    // The sequence is checked, not just the presence: the visitor is set before the resources are
    // visited, and the screen size comes last of these five.
    EXPECT_TRUE(inOrder(entry, {"BigMapMgr.setVisitor(v)", "Trophies.refreshList()", "ResouceMgr.visitResouce(v, false)",
                                "BigMapMgr.setPreMode(10)", "BigMapActionManager.setScreenSize(1136, 640)"}))
        << testing::PrintToString(entry);
    EXPECT_EQ(GameController::instance().listener(), map);
    wren::ui::Widget* back = w("BtnBackTown");
    EXPECT_FALSE(back->isTouchEnabled());
    EXPECT_FALSE(w("TipDialog")->isVisible());

    // The back button's fade starts from this call, not from entering; until the fade is over the
    // button takes no touches.
    map->onEnterInitEnd();
    EXPECT_THAT(scriptCalls(), Contains("BigMapMgr.visiterResoureInfo()"));
    // The two waits add up to 1.1 seconds, so the button must become usable after 0.5 and no later
    // than 1.1.
    stepSeconds(0.5);
    EXPECT_FALSE(back->isTouchEnabled()) << "still fading";
    stepSeconds(0.6);
    EXPECT_TRUE(back->isTouchEnabled());
    EXPECT_EQ(back->getOpacity(), 255);

    map->closeState(STATE_ACTION_NONE);
    EXPECT_THAT(scriptCalls(), Contains("BigMapMgr.removeBigMapNode()"));
    EXPECT_EQ(GameController::instance().listener(), nullptr);
}

// The application lets its screens go without leaving them: the controller must not
// keep a map that is gone (a later touch on the scene would reach it).
TEST_F(WorldMapTest, TheControllerForgetsAMapThatGoesAway) {
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(GameController::instance().listener(), map);
    // Nothing closes the map first, so the listener has to be dropped on this path too. The map
    // pointer is not used afterwards, since the object may be gone.
    app_->destroy();
    EXPECT_EQ(GameController::instance().listener(), nullptr);
}

TEST_F(OpenMapTest, UserEvents) {
    // consumed is the handler's return value, and overlay is the type the waiting overlay reports
    // afterwards, 0 where no overlay is expected.
    struct Row {
        const char* what;
        int32_t code, data;
        bool consumed;
        int32_t overlay;
    };
    const Row rows[] = {
        {"search with -1", 7, -1, false, 0}, {"search found", 7, 3, true, 1}, {"shop 0", 21, 0, false, 0},
        {"shop 1", 21, 1, true, 0},          {"unknown", 99, 0, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The event is built by hand and passed straight to the handler, because posting it
        // through the queue would not give back the return value.
        kestrel::XEvent e{};
        e.m_type = kestrel::EVT_USER;
        e.m_data.m_user = {r.code, r.data, 0, 0};
        EXPECT_EQ(map_->onUserEvent(&e), r.consumed);
        EXPECT_EQ(WaittingState::instance()->type(), r.overlay);
        // Without this the overlay of the "search found" row would still be there when the shop
        // rows are checked.
        WaittingState::instance()->hide();
    }
    // Event 21 with 1 opened the shop on its gems.
    auto* shop = dynamic_cast<ShopState*>(app_->findState("ShopState"));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isActive()) << "the gems shop";
    EXPECT_EQ(shop->itemType(), ShopState::ITEM_GEMS);
    // Takes the shop off again, so that the checks below run with the map on top.
    app_->popState("ShopState");

    // The mail badge: hidden for none, the count otherwise.
    wren::ui::Widget* badge = w("bg_new_mail");
    // The text stays "12" for 0 and -3: the badge is only hidden then, and its number is not
    // rewritten.
    for (const auto& [count, shown, text] : {std::tuple{12, true, "12"}, std::tuple{0, false, "12"},
                                             std::tuple{-3, false, "12"}}) {
        ASSERT_TRUE(post(40, count));
        drainEvents();
        EXPECT_EQ(badge->isVisible(), shown) << count;
        EXPECT_EQ(textOf(badge->getChildWidgetByName("new_num")), text) << count;
    }

    // The energy line is drawn again after a purchase.
    answer("Energy.getEveryMax", "100");
    // The power comes first and the maximum second, so 42 and 100 read "42/100".
    answer("UserManage.getUserPow", "42");
    ASSERT_TRUE(post(65));
    drainEvents();
    EXPECT_EQ(textOf(find(map_, "energy")->getChildWidgetByName("name")), "42/100");

    // Going home: at once, without waiting for the next frame.
    scriptCalls();
    // Only the queue is drained, with no step after it, so the change of state has to happen
    // within the event itself.
    ASSERT_TRUE(post(60));
    drainEvents();
    EXPECT_THAT(scriptCalls(), Contains("BigMapMgr.onReceiveGoHome()"));
    EXPECT_EQ(app_->getScene()->currentState(), app_->findState("HomeState"));
    EXPECT_FALSE(map_->isActive());
}

// The scripts keep the screen: calls after it closed touch nothing.
TEST_F(OpenMapTest, BoundMethodsDoNothingWhileClosed) {
    // One update while the map is open fills the panel, so the same call after closing meets a map
    // that has already used it.
    map_->onUpdateTrackInfo(DataKeys::crystal, "1", "2", "a", "b", nullptr);
    map_->closeState(STATE_ACTION_NONE);
    // The closed map has no widget tree, which is the condition the calls below have to cope with.
    ASSERT_EQ(map_->root(), nullptr);
    EXPECT_EQ(map_->tipDialog(), nullptr);
    EXPECT_EQ(map_->trackPanel(), nullptr);
    EXPECT_EQ(map_->placeWindow(), nullptr);
    // A complete town record is ready, so a lack of data cannot be what keeps initTipDialog from
    // working.
    answer("BigMapMgr.getCurClickNode", "{sat = 9, tp = 1, aid = 2, pid = 1}");
    scriptCalls();
    map_->initTipDialog(false, false);
    map_->setClickPosition(10, 10);
    map_->onUpdateTrackInfo(DataKeys::crystal, "1", "2", "a", "b", nullptr);
    map_->onClearTrackInfo();
    map_->onReceiveResoureInfo(1, "x");
    map_->onReceiveDefenseTower(1, 0, 1);
    map_->updateBuildingState(1, 0);
    map_->onEnterInitEnd();
    map_->goHomeState();
    map_->onUpdateResource(DataKeys::Diamond, 5, 0);
    map_->onTryBuildingBegin();
    map_->refreshEnergy();
    // The calls must return before they ask the scripts anything, and the tower received meanwhile
    // must not be stored.
    EXPECT_TRUE(scriptCalls().empty());
    EXPECT_TRUE(map_->towerEntries().empty());
}

// ---- the battle gate -------------------------------------------------------------------------

TEST_F(OpenMapTest, TheBattleGate) {
    // "-" leaves the function missing.
    struct Row {
        // canAttack and troops are Lua source for the answers of the two script functions.
        bool pending;
        const char* canAttack;
        const char* troops;
        bool passes;
    };
    // The two functions are not alike when missing: without canAttack the gate still passes if the
    // troop check says true, but without the troop check it refuses. A pending defence refuses
    // even when both say true.
    const Row rows[] = {
        {true, "true", "true", false},  {false, "-", "-", false},      {false, "-", "false", false},
        {false, "-", "true", true},     {false, "false", "true", false}, {false, "true", "-", false},
        {false, "true", "false", false}, {false, "true", "true", true},
    };
    BattleCenter* battle = GameWorld::instance().battleCenter();
    ASSERT_NE(battle, nullptr);
    for (const Row& r : rows) {
        const std::string what = std::string(r.pending ? "pending " : "") + r.canAttack + " " + r.troops;
        SCOPED_TRACE(what);
        battle->setWaitDefense(r.pending);
        for (const auto& [path, value] : {std::pair{"Trophies.canAttack", r.canAttack},
                                          std::pair{"BattleSearch.searchTroopCheck", r.troops}}) {
            if (std::string(value) == "-") {
                runLua(std::string(path) + " = nil");
            } else {
                // An earlier row may have set this function to nil, so it is recorded afresh
                // before it gets its answer.
                record({path});
                answer(path, value);
            }
        }
        // Tips pile up across the rows, so a row is judged by how many it adds.
        const size_t tipsBefore = tipLines().size();
        // Online and campaign buttons open their popups behind the gate, closing a
        // town's dialog first; a refused gate leaves the dialog as it was.
        for (const auto& [button, popup] : {std::pair{"BtnOnLine", "BigMapMatchState"},
                                            std::pair{"BtnOnSingle", "SingleBattleState"}}) {
            // Shown again before each tap, because a passed gate has hidden it and the next check
            // would otherwise prove nothing.
            w("TipDialog")->setVisible(true);
            tap(w(button));
            BaseAppState* state = app_->findState(popup);
            EXPECT_EQ(state->isActive(), r.passes) << button;
            EXPECT_EQ(w("TipDialog")->isVisible(), !r.passes) << button;
            // The popup has to go before the next button on the map is tapped.
            if (state->isActive()) app_->closeState(state);
            step();
        }
        const std::vector<TipLine> tips = tipLines();
        if (r.pending) {
            // One tip for each of the two buttons tapped.
            ASSERT_EQ(tips.size(), tipsBefore + 2);
            EXPECT_EQ(tips.back().text, "TID_FIGHT");
            // The pending defence is tested first, so the scripts are not even asked.
            EXPECT_THAT(scriptCalls(), Not(Contains("Trophies.canAttack()")));
        } else {
            EXPECT_EQ(tips.size(), tipsBefore);
            scriptCalls();
        }
    }
    // The battle centre belongs to the shared world, so a pending defence left set could refuse
    // attacks in later tests.
    battle->setWaitDefense(false);
}

TEST_F(OpenMapTest, AttackStopsWhereTheScriptsSayNo) {
    struct Row {
        const char* what;
        // The counting function answers true on its first call, when N becomes 1, and false on its
        // second. An attack passes the gate with the first answer and is stopped by a second check
        // of the troops.
        const char* troops;  // a function of the call's count
        const char* energy;
        const char* load;
        bool dialogShown;
        bool overlay;
    };
    const Row rows[] = {
        {"second troop check false", "function() N = (N or 0) + 1 return N == 1 end", "true", "true", true, false},
        {"energy refused", "true", "false", "true", true, false},
        {"map data refused", "true", "true", "false", false, false},
        {"all true", "true", "true", "true", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // N is a Lua global and outlives a row, so the counter is set back before the next one.
        runLua("N = 0");
        answer("Trophies.canAttack", "true");
        answer("BattleSearch.searchTroopCheck", r.troops);
        answer("Energy.message", r.energy);
        answer("BigMapMgr.loadTownMapData", r.load);
        // The chat stands in for an open popup: whether it is still there tells how far the attack
        // got.
        app_->openState("ChatState", STATE_ACTION_NONE);
        w("TipDialog")->setVisible(true);
        scriptCalls();
        tap(w("Attack"));
        // Popups close through the event queue.
        drainEvents();
        // The dialog and the popups go once the energy is accepted. When the map data is refused
        // after that they are already closed, though no overlay appears.
        EXPECT_EQ(w("TipDialog")->isVisible(), r.dialogShown);
        EXPECT_EQ(app_->findState("ChatState")->isActive(), r.dialogShown) << "popups close only past the energy";
        EXPECT_EQ(WaittingState::instance()->type(), r.overlay ? 1 : 0);
        if (r.overlay) {
            // The overlay leads on to the war screen within these three seconds. That row has to
            // stay last in the table, because after it the map is no longer the current state.
            stepSeconds(3.0);
            EXPECT_EQ(app_->getScene()->currentState(), app_->findState("WarState"));
        }
        WaittingState::instance()->hide();
    }
}

// ---- the town dialog ---------------------------------------------------------------------------

struct TownRow {
    const char* what;
    // The two arguments given to initTipDialog: explore asks for the unlocking dialog, own tells
    // the player's town from an enemy's.
    bool explore, own;
    const char* town;  // the scripts' table
    const char* title;
    // Visible widgets and hidden ones, by name inside the dialog.
    std::vector<const char*> shown, hidden;
    // Texts of widgets: name, text.
    std::vector<std::pair<const char*, const char*>> texts;
};

TEST_F(OpenMapTest, TownDialogsOfEachKindAndOwner) {
    // With race 2 the expected names for area 7 carry no _ORC ending; with race 1 an own resource
    // town would name it with one, as the area titles test shows.
    GameWorld::instance().setRace(2);
    answer("BigMapMgr.getUnLockAreaCost", "55");
    answer("BigMapMgr.getTownResBuf", "'+5%'");
    answer("BigMapMgr.getTowerNumInTown", "4");
    // Makes the figures traceable to their arguments: a village with cid 3 gives 31 for kind 1 in
    // say2 and 32 for kind 2 in say3.
    answer("BigMapMgr.getSmallTownRes", "function(cid, kind) return cid * 10 + kind end");
    answer("BigMapMgr.getChangeEnemyCostGems", "9");
    answer("Energy.getEveryCost", "5");
    answer("UserManage.getUserPow", "30");
    // The second figure includes the third: of 100 an hour 30 are bonus, so say1 reads 70/H and
    // say1_EX +30/H. The first, 600, appears in say2 of the own crystal town.
    map_->onReceiveResTownInfo(600, 100, 30);
    // tp selects the kind of dialog: 1 big town, 2 village, 3 crystal town, 4 spring town. Own
    // towns and the explore case use the BgDialog1 frame, enemy towns BgDialog. Since the rows
    // reuse one dialog, the hidden lists also catch widgets left visible by the row before. The
    // enemy's "cast" text 5/30 is the energy cost over the player's power.
    const std::vector<TownRow> rows = {
        {"explore", true, false, "{sat = 0, aid = 7, pid = 2}", "TID_EXPLORE",
         {"BgDialog1", "Content_fix", "Unlock"},
         {"BgDialog", "Content1", "say1", "Content2", "say2", "Attack", "Change", "Watch", "BtnEnter", "img_crystal"},
         {{"Content_fix", "TID_DETERMINE_SPEND 55"}}},
        {"own big town", false, true, "{sat = 4, tp = 1, aid = 7, pid = 2}", "TID_BIG_CITY_7",
         {"BgDialog1", "Content1", "say1", "Content2", "say2", "Content4", "BtnEnter"},
         {"BgDialog", "Attack", "Change", "Watch", "Unlock", "Content3", "img_crystal", "say1_EX"},
         {{"say1", "+5%"}, {"say2", "4"}, {"Content2", "TID_TOWER_NUMBER"}, {"Content4", "TID_BIG_TOWN_CONTENT4"}}},
        {"enemy big town", false, false, "{sat = 4, tp = 1, aid = 7, pid = 2, lcot = 0}", "TID_BIG_CITY_7",
         {"BgDialog", "Attack", "Change", "Watch", "Content2"},
         {"BgDialog1", "BtnEnter", "Unlock"},
         {{"Content2", "TID_ENEMY_TOWER_NUMBER"}, {"cast", "5/30"}}},
        {"own village", false, true, "{sat = 4, tp = 2, aid = 7, cid = 3}", "TID_WHOS_VILLAGE TID_BIG_CITY_7",
         {"Content_fix"},
         {"Content1", "say1", "say2", "say3", "img_crystal", "Attack", "Change"},
         {{"Content_fix", "TID_SMALL_TOWN_SAY2 TID_BIG_CITY_7"}}},
        {"enemy village", false, false, "{sat = 4, tp = 2, aid = 7, cid = 3}", "TID_WHOS_VILLAGE TID_BIG_CITY_7",
         {"Content1", "say2", "say3", "img_crystal", "img_spring", "Content4", "Attack", "Watch"},
         {"say1", "Content2", "Content3", "Change"},
         {{"say2", "31"}, {"say3", "32"}, {"Content4", "TID_SMALL_TOWN_SAY1 TID_BIG_CITY_7"}}},
        {"own crystal town", false, true, "{sat = 4, tp = 3, aid = 7, pid = 2}", "TID_WHOS_CRYSTAL TID_BIG_CITY_7",
         {"Content1", "say1", "say1_EX", "Content2", "say2", "Content4"},
         {"Attack", "Change", "img_crystal"},
         {{"Content1", "TID_CRYSTAL_PRODUCTION"}, {"say1", "70/H"}, {"say1_EX", " +30/H"}, {"say2", "600"},
          {"Content4", "TID_RES_TOWN_SAY2 TID_BIG_CITY_7"}}},
        {"enemy crystal town", false, false, "{sat = 4, tp = 3, aid = 7, pid = 2, lcot = 0}",
         "TID_WHOS_CRYSTAL TID_BIG_CITY_7",
         {"Content1", "say1", "Content4", "Attack", "Change", "Watch"},
         {"BtnEnter"},
         {{"say1", "70/H"}, {"Content4", "TID_RES_TOWN_SAY2 TID_BIG_CITY_7"}}},
        {"own spring town", false, true, "{sat = 4, tp = 4, aid = 1, pid = 2}", "TID_PROMPT_MAGICSPRING",
         {"Content1", "say1"},
         {"Content4", "Attack"},
         {{"Content1", "TID_MAGIC_SPRING_PRODUCTION"}}},
        {"enemy spring town", false, false, "{sat = 4, tp = 4, aid = 7, pid = 2, lcot = 0}",
         "TID_WHOS_ENCHANTED_WATER TID_BIG_CITY_7",
         {"Content1", "Content4", "Attack", "Change"},
         {"BgDialog1"},
         {{"Content1", "TID_MAGIC_SPRING_PRODUCTION"}}},
    };
    wren::ui::Widget* dialog = w("TipDialog");
    for (const TownRow& r : rows) {
        SCOPED_TRACE(r.what);
        // The record is filled afresh from each table (missing keys keep their values).
        runLua("ANSWERS['BigMapMgr.getCurClickNode'] = " + std::string(r.town));
        // Hidden first, so that finding it visible proves this call showed it.
        dialog->setVisible(false);
        map_->initTipDialog(r.explore, r.own);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(textOf(wren::ui::findWidgetByName(dialog, "title")), r.title);
        // A widget named in neither list is not checked for this row. A name that the layout lacks
        // would end in a null pointer here, not in a failed expectation.
        for (const char* name : r.shown) EXPECT_TRUE(wren::ui::findWidgetByName(dialog, name)->isVisible()) << name;
        for (const char* name : r.hidden) EXPECT_FALSE(wren::ui::findWidgetByName(dialog, name)->isVisible()) << name;
        for (const auto& [name, text] : r.texts) {
            wren::ui::Widget* widget = wren::ui::findWidgetByName(dialog, name);
            EXPECT_EQ(textOf(widget), text) << name;
        }
    }
    GameWorld::instance().setRace(1);
}

TEST_F(OpenMapTest, TownsUnderAttackOnlyTellSo) {
    // The value 0 of sat does not decide alone: an own town gets the message box, while the
    // explore call opens the dialog. An enemy town is refused at 3 and shown at 4.
    const struct {
        int sat;
        bool own, explore;
        const char* box;  // nullptr: the dialog shows
    } rows[] = {
        {3, false, false, "TID_BE_ATTACKING"}, {0, true, false, "TID_CITY_ATTACKING"},
        {4, false, false, nullptr},            {0, false, true, nullptr},
    };
    wren::ui::Widget* dialog = w("TipDialog");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.sat);
        answer("BigMapMgr.getCurClickNode", "{sat = " + std::to_string(r.sat) + ", tp = 1, aid = 7, pid = 1}");
        dialog->setVisible(false);
        map_->initTipDialog(r.explore, r.own);
        XMessageBox* box = XMessageBox::instance();
        if (r.box) {
            EXPECT_FALSE(dialog->isVisible());
            // The box must be active before its panel is read, hence the fatal check.
            ASSERT_TRUE(box->isActive());
            EXPECT_EQ(box->kind(), XMessageBox::kOk);
            EXPECT_EQ(textOf(wren::ui::findWidgetByName(box->panel(), "content")), r.box);
            // Closed before the next row, so a box seen there was opened by that row.
            app_->closeState(box);
            step();
        } else {
            EXPECT_TRUE(dialog->isVisible());
        }
    }
}

// Scripts are downloaded: only the record's keys, each with a fitting kind.
TEST_F(OpenMapTest, TheClickedTownTakesOnlyItsKeysWithFittingKinds) {
    // Mixes fitting values, a text where a number belongs, a number where a text belongs, and a
    // key the record does not have.
    answer("BigMapMgr.getCurClickNode", "{sat = 4, tp = 1, aid = 'seven', pid = 3, onm = 12, extra = 5, lcot = 'x'}");
    map_->initTipDialog(false, true);
    const auto& town = map_->clickedTown();
    // The record has a fixed set of 15 keys: those absent from the table are still there, and
    // extra ones are not added.
    EXPECT_EQ(town.size(), 15u);
    EXPECT_EQ(town.count("extra"), 0u);
    EXPECT_EQ(town.at("aid").asInt(), 0) << "a text does not fill a number";
    EXPECT_EQ(town.at("pid").asInt(), 3);
    EXPECT_EQ(town.at("onm").asString(), "12") << "a number fills a text";
    // The text offered for lcot is dropped and the number already in the record stays.
    EXPECT_DOUBLE_EQ(town.at("lcot").asDouble(), 1.0);

    // A result that is not a table shows nothing.
    w("TipDialog")->setVisible(false);
    answer("BigMapMgr.getCurClickNode", "'town'");
    map_->initTipDialog(false, true);
    EXPECT_FALSE(w("TipDialog")->isVisible());
}

TEST_F(OpenMapTest, ResourceTownFiguresAndTheChangeCost) {
    answer("BigMapMgr.getChangeEnemyCostGems", "9");
    // Times are in milliseconds, so this is 3,600,000.
    const double hour = 3600.0 * 1000.0;
    // The clock is put at 100 hours so that a time 24 hours back is still positive.
    GameClient::instance().notifySysncTime(100.0 * hour);
    const struct {
        // The bonus is taken off only when it fits: 100 with 30 shows 70/H, but 20 with 30 shows
        // the full 20/H instead of a negative figure. The change costs gems until a full 24 hours
        // have passed since lcot: at 23 hours 59 minutes it is still paid, at exactly 24 it is
        // free.
        const char* what;
        int production, bonus;
        double lcotHoursAgo;
        const char* say1;
        const char* extra;  // nullptr: hidden and empty
        bool paid;
    } rows[] = {
        {"bonus below", 100, 30, 24.0, "70/H", " +30/H", false},
        {"bonus above", 20, 30, 23.0 + 59.0 / 60.0, "20/H", " +30/H", true},
        {"no bonus", 20, 0, 1.0, "20/H", nullptr, true},
    };
    wren::ui::Widget* dialog = w("TipDialog");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        map_->onReceiveResTownInfo(5, r.production, r.bonus);
        char town[128];
        // Written with a fixed point, so the large number reaches Lua without an exponent or lost
        // digits: 24 hours before the clock's 100 is 273600000.0.
        std::snprintf(town, sizeof town, "{sat = 4, tp = 3, aid = 7, pid = 2, lcot = %.1f}",
                      100.0 * hour - r.lcotHoursAgo * hour);
        answer("BigMapMgr.getCurClickNode", town);
        map_->initTipDialog(false, false);
        EXPECT_EQ(textOf(wren::ui::findWidgetByName(dialog, "say1")), r.say1);
        wren::ui::Widget* extra = wren::ui::findWidgetByName(dialog, "say1_EX");
        EXPECT_EQ(extra->isVisible(), r.extra != nullptr);
        EXPECT_EQ(textOf(extra), r.extra ? r.extra : "");
        // Looked up below Change, because the Attack button has a child called cast as well.
        wren::ui::Widget* cost = wren::ui::findWidgetByName(dialog, "Change")->getChildWidgetByName("cast");
        EXPECT_EQ(cost->isVisible(), r.paid);
        // The gem icon and both brackets around the price come and go with it.
        for (const char* gem : {"bg_crystal", "kuohao1", "kuohao2"}) {
            EXPECT_EQ(wren::ui::findWidgetByName(dialog, gem)->isVisible(), r.paid) << gem;
        }
        if (r.paid) {
            EXPECT_EQ(textOf(cost), "9");
        }
    }
}

TEST_F(OpenMapTest, AreaTitlesAndLines) {
    const struct {
        // The _ORC ending in a big town's title follows the owner's race. For area 13 an own town
        // has it with race 2, and an enemy town has it when the player is race 1. The fourth line
        // of an own resource town is the other way round: race 1 reads TID_BIG_CITY_7_ORC and race
        // 2 the plain name.
        int race;
        bool own;
        const char* town;
        const char* title;
        const char* fourth;  // nullptr: hidden
        wren::Color3B colour;
    } rows[] = {
        {1, true, "{sat = 4, tp = 1, aid = 13, pid = 1}", "TID_BIG_CITY_13", "TID_BIG_TOWN_CONTENT4", {0, 0, 255}},
        {2, true, "{sat = 4, tp = 1, aid = 13, pid = 1}", "TID_BIG_CITY_13_ORC", "TID_BIG_TOWN_CONTENT4", {0, 0, 255}},
        {1, false, "{sat = 4, tp = 1, aid = 13, pid = 1}", "TID_BIG_CITY_13_ORC", "TID_BIG_TOWN_CONTENT4", {0, 0, 255}},
        {2, false, "{sat = 4, tp = 1, aid = 13, pid = 1}", "TID_BIG_CITY_13", "TID_BIG_TOWN_CONTENT4", {0, 0, 255}},
        // No answer from the scripts whether the area's big town is the player's: the second line.
        {2, true, "{sat = 4, tp = 3, aid = 7, pid = 1}", "TID_WHOS_CRYSTAL TID_BIG_CITY_7",
         "TID_RES_TOWN_SAY2 TID_BIG_CITY_7", {0, 128, 0}},
        {1, true, "{sat = 4, tp = 3, aid = 7, pid = 1}", "TID_WHOS_CRYSTAL TID_BIG_CITY_7",
         "TID_RES_TOWN_SAY2 TID_BIG_CITY_7_ORC", {0, 128, 0}},
        {2, false, "{sat = 4, tp = 3, aid = 7, pid = 1}", "TID_WHOS_CRYSTAL TID_BIG_CITY_7",
         "TID_RES_TOWN_SAY2 TID_BIG_CITY_7", {0, 0, 255}},
        {2, true, "{sat = 4, tp = 3, aid = 1, pid = 1}", "TID_PROMPT_CRYSTAL", nullptr, {0, 128, 0}},
    };
    // The function is removed, not answered with false, so the resource rows meet a call that has
    // no result.
    runLua("BigMapMgr.getAreaBigCityisMe = nil");
    wren::ui::Widget* dialog = w("TipDialog");
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.town) + " race " + std::to_string(r.race) + (r.own ? " own" : " enemy"));
        GameWorld::instance().setRace(r.race);
        answer("BigMapMgr.getCurClickNode", r.town);
        map_->initTipDialog(false, r.own);
        EXPECT_EQ(textOf(wren::ui::findWidgetByName(dialog, "title")), r.title);
        wren::ui::Widget* fourth = wren::ui::findWidgetByName(dialog, "Content4");
        EXPECT_EQ(fourth->isVisible(), r.fourth != nullptr);
        if (r.fourth) {
            EXPECT_EQ(textOf(fourth), r.fourth);
        }
        // Checked for the hidden line too: the last row expects green although its fourth line is
        // not shown. Big towns use blue for both owners, while resource towns use green for own
        // and blue for enemy.
        EXPECT_EQ(fourth->getColor(), r.colour);
    }
    GameWorld::instance().setRace(1);
}

TEST_F(WorldMapTest, TheLayoutPassPutsValuesBehindTheirCaptions) {
    // The layout has to be written before the map is entered, which is why this test does not
    // start from an open map.
    writeMapLayout(true);
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    // The figures come before the dialog is filled, since their texts are what gets placed: 70/H
    // and +30/H.
    map->onReceiveResTownInfo(0, 100, 30);
    answer("BigMapMgr.getCurClickNode", "{sat = 4, tp = 3, aid = 7, pid = 2}");
    map->initTipDialog(false, true);
    EXPECT_FLOAT_EQ(w("say1")->getPositionX(), 155.0f);
    EXPECT_FLOAT_EQ(w("say1_EX")->getPositionX(), 185.0f);
}

// ---- the dialog's place -----------------------------------------------------------------------

TEST_F(OpenMapTest, TheDialogStaysOnTheScreen) {
    // The frames are drawn at twice the design's size.
    wren::GLView* view = director_->getOpenGLView();
    // At scale 1 pixels and design units are equal, and a missing conversion between them would go
    // unnoticed.
    view->setFrameSize(2.0f * kFrameWidth, 2.0f * kFrameHeight);
    view->setDesignResolutionSize(kFrameWidth, kFrameHeight, view->getResolutionPolicy());
    ASSERT_FLOAT_EQ(view->getScaleX(), 2.0f);
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    ASSERT_NE(scene, nullptr);
    // The map point whose screen point (in pixels, y up) is the town's.
    const auto mapPoint = [&](float x, float y) {
        // The way in counts y downwards and the way back counts it upwards, both in pixels. With a
        // frame height of 640, a y of 400 goes in as 480 and comes back as 800, which is 400 again
        // after halving. The return trip confirms that the point fits before the dialog is tested
        // with it.
        kestrel::Vector2F at;
        scene->toScene(kestrel::Vector2F(2 * x, 2 * (kFrameHeight - y)), at);
        kestrel::Vector2F back;
        scene->toScreen(at, back);
        EXPECT_NEAR(back.x / 2, x, 0.01f);
        EXPECT_NEAR(back.y / 2, y, 0.01f);
        return at;
    };
    // The dialog normally sits 30 below the town, so 400 gives 370. Near a side only the panel
    // inside it is shifted, by 20 or -15, while the dialog stays at the town's x. For the low town
    // at 120 the dialog goes 30 above instead, to 150, and the panel moves up with its arrow
    // flipped. A town at x = -5 takes the last tap's x of 200 but keeps its own y: the tap's 300
    // would have given 270.
    const struct {
        const char* what;
        float townX, townY;
        float lastTapX;
        wren::Vec2 dialog;
        wren::Vec2 panel;
        bool flipped;
    } rows[] = {
        {"left edge", 130, 400, 0, {130, 370}, {20, 0}, false},
        {"right edge", 1001, 400, 0, {1001, 370}, {-15, 0}, false},
        {"low", 500, 120, 0, {500, 150}, {0, kFrameH + kArrowW}, true},
        // Back to the middle: the last shift and flip are undone first.
        {"middle", 500, 400, 0, {500, 370}, {0, 0}, false},
        {"off the screen", -5, 400, 200, {200, 370}, {0, 0}, false},
    };
    wren::ui::Widget* dialog = w("TipDialog");
    wren::ui::Widget* panel = w("panel");
    wren::ui::Widget* arrow = w("arrow");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The tap is set before the position, because an off-screen town falls back on it during
        // setClickPosition.
        map_->setLastTapPoint(wren::Vec2(r.lastTapX, 300));
        const kestrel::Vector2F at = mapPoint(r.townX, r.townY);
        map_->setClickPosition(at.x, at.y);
        EXPECT_NEAR(dialog->getPositionX(), r.dialog.x, 0.05f);
        EXPECT_NEAR(dialog->getPositionY(), r.dialog.y, 0.05f);
        EXPECT_NEAR(panel->getPositionX(), r.panel.x, 0.05f);
        EXPECT_NEAR(panel->getPositionY(), r.panel.y, 0.05f);
        EXPECT_EQ(arrow->isFlippedX(), r.flipped);
    }
    // The view is the director's, so its former size is restored for whatever runs next.
    view->setFrameSize(kFrameWidth, kFrameHeight);
    view->setDesignResolutionSize(kFrameWidth, kFrameHeight, view->getResolutionPolicy());
}

TEST_F(OpenMapTest, TheTrackPanelIsFilledOnceThenFollows) {
    wren::ui::Widget* track = w("track_info");
    map_->onUpdateTrackInfo(DataKeys::crystal, "300", "10:00", "Home", "Mine", nullptr);
    EXPECT_TRUE(track->isVisible());
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(track, "label_res")), "TID_TRACK_CRYSTAL");
    // On a panel already showing, only the time is taken from a later call: the 999, the names and
    // the other resource are ignored, while 09:59 replaces 10:00.
    map_->onUpdateTrackInfo(DataKeys::magicspring, "999", "09:59", "X", "Y", nullptr);
    const std::vector<std::pair<const char*, const char*>> texts = {
        {"label_res", "TID_TRACK_CRYSTAL"}, {"value_res", "300"}, {"name_start", "Home"},
        {"name_end", "Mine"},               {"value_rime", "09:59"}, {"label_start", "TID_TRACK_BEGIN"},
    };
    for (const auto& [name, text] : texts) EXPECT_EQ(textOf(wren::ui::findWidgetByName(track, name)), text) << name;
    map_->onClearTrackInfo();
    EXPECT_FALSE(track->isVisible());
    // Another resource on a cleared panel: shown, the old labels kept, not moved.
    const wren::Vec2 place = track->getPosition();
    // With this key not even the time is written: value_rime stays at 09:59 and does not become
    // 00:01. The panel is merely made visible.
    map_->onUpdateTrackInfo(12345, "1", "00:01", "A", "B", nullptr);
    EXPECT_TRUE(track->isVisible());
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(track, "name_start")), "Home");
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(track, "value_rime")), "09:59");
    EXPECT_EQ(track->getPosition(), place);
}

TEST_F(OpenMapTest, ResourceInformationEntries) {
    // The two calls number the entries separately and write different labels. Here 3 fills num of
    // the crystal towns, and in the per-hour call 2 fills hour of the spring towns. Numbers
    // without an entry, 5 here and 3 there, change nothing.
    map_->onReceiveResoureInfo(3, "4 towns");
    map_->onReceiveResoureInfo(5, "none");
    map_->onReceiveAllPerResInfo(2, "50/H");
    map_->onReceiveAllPerResInfo(3, "none");
    wren::ui::Widget* panel = w("ResoureInfoPanl");
    EXPECT_EQ(textOf(panel->getChildWidgetByName("crystalTown")->getChildWidgetByName("num")), "4 towns");
    EXPECT_EQ(textOf(panel->getChildWidgetByName("springTown")->getChildWidgetByName("hour")), "50/H");
    // These labels keep the dash they had, which shows that neither unmatched number landed in
    // another entry.
    for (const char* entry : {"bigTown", "smallTown", "springTown"}) {
        EXPECT_EQ(textOf(panel->getChildWidgetByName(entry)->getChildWidgetByName("num")), "-") << entry;
    }
    EXPECT_EQ(textOf(panel->getChildWidgetByName("crystalTown")->getChildWidgetByName("hour")), "-");
}

// ---- HUD and energy ---------------------------------------------------------------------------

TEST_F(WorldMapTest, TheEnergyLineAndTheButtonsEffect) {
    answer("Energy.getEveryMax", "100");
    answer("UserManage.getUserPow", "30");
    // Only kind 2 costs anything, so the 5/30 on the attack button proves that this kind was asked
    // for.
    answer("Energy.getEveryCost", "function(kind) return kind == 2 and 5 or 0 end");
    BigMapState* map = enterMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(textOf(w("energy")->getChildWidgetByName("name")), "30/100");
    EXPECT_EQ(textOf(w("Attack")->getChildWidgetByName("cast")), "5/30");
    EnergyButtonEffect& effect = map->energyEffect();
    wren::Sprite* sprite = effect.sprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), w("btn_Enery"));
    EXPECT_EQ(sprite->getPosition(), wren::Vec2(80, 60));
    // The axes are scaled separately, so the sprite need not keep its proportions on the button.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.5f);
    EXPECT_TRUE(sprite->isVisible());
    effect.play(false);
    EXPECT_FALSE(sprite->isVisible());
    // A hidden sprite could still run its actions, so stopping them is checked on its own.
    EXPECT_EQ(sprite->getActionManager()->getNumberOfRunningActionsInTarget(sprite), 0);
    // Captions are set and hidden; the dialog's buttons keep their titles shown.
    EXPECT_EQ(textOf(w("BtnOnSingle")->getChildWidgetByName("label")), "TID_CAMPAIGN");
    EXPECT_FALSE(w("BtnOnSingle")->getChildWidgetByName("label")->isVisible());
    EXPECT_EQ(textOf(w("Watch")), "TID_SCOUT");
}

// ---- tower laying -----------------------------------------------------------------------------

TEST_F(OpenMapTest, TowerLayingInTheOwnBigTown) {
    // The scripts pass towers by numeric key. This one comes at level 0 with a count of 2,
    // followed by three of key 77, which has no record, at levels 1 to 3.
    const uint32_t tower = hometest::key("Tower");
    answer("TroopMgr.visitDefenseTower", "function(v) v:onReceiveDefenseTower(" + std::to_string(tower) +
                                             ", 0, 2) for i = 1, 3 do v:onReceiveDefenseTower(77, i, i) end end");
    answer("BigMapMgr.getLayedTowerNum", "3");
    answer("BigMapMgr.calcCanLayTowerNum", "3");
    WaittingState::instance()->show(8);
    map_->onLoadSelfTownMapFinish(5);
    ASSERT_FALSE(tipLines().empty());
    EXPECT_EQ(tipLines().back().text, "TID_USER_IS_SHILEDING");
    // The battle buttons make way for the tower table while towers are laid.
    EXPECT_FALSE(w("BtnOnLine")->isVisible());
    EXPECT_FALSE(w("BtnOnSingle")->isVisible());
    EXPECT_TRUE(w("ReadyTowerTableSize")->isVisible());
    ASSERT_EQ(map_->towerEntries().size(), 4u);

    auto* list = dynamic_cast<wren::ui::ListView*>(w("listView"));
    ASSERT_NE(list, nullptr);
    // The list holds a single item, the grid, and the tower cells are children of that grid.
    ASSERT_EQ(list->getItems().size(), 1u);
    wren::ui::Widget* grid = list->getItem(0);
    EXPECT_EQ(grid->getChildWidgetByName("marker"), nullptr) << "the copy is emptied";
    std::vector<wren::ui::Widget*> cells;
    for (wren::Node* child : grid->getChildren()) cells.push_back(dynamic_cast<wren::ui::Widget*>(child));
    ASSERT_EQ(cells.size(), 4u);
    // Three columns 120 apart, with rows 90 lower: cell i stands at 20 + 120 * (i % 3) and 180 -
    // 90 * (i / 3), so the fourth one starts the second row at 20, 90.
    const wren::Vec2 places[] = {{20, 180}, {140, 180}, {260, 180}, {20, 90}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cells[i]->getPosition(), places[i]) << i;
        // The tag is the cell's index among the received towers, which links a tap to its entry.
        EXPECT_EQ(cells[i]->getTag(), static_cast<int>(i));
    }
    EXPECT_EQ(textOf(cells[0]->getChildWidgetByName("Num")), "X2");
    // Levels are received from 0 but shown from 1, so 0 reads "1" and the last tower's 3 reads
    // "4".
    EXPECT_EQ(textOf(cells[0]->getChildWidgetByName("level")), "1");
    EXPECT_EQ(textOf(cells[3]->getChildWidgetByName("level")), "4");
    EXPECT_EQ(textOf(cells[1]->getChildWidgetByName("resNum")), "-") << "a kind without a record shows no cost";

    // The table slides open and closed.
    wren::ui::Widget* table = w("DefendTableView");
    // Its strip above the list.
    const auto tapTable = [&] { tapAt(table->convertToWorldSpace(wren::Vec2(kTableW / 2, 285))); };
    // Lets the table come to rest before its position is read. Opening moves it 300 to the left,
    // from 936 to 636, and the next tap sends it back.
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(table->getPositionX(), 936.0f);
    tapTable();
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(table->getPositionX(), 636.0f);
    tapTable();
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(table->getPositionX(), 936.0f);

    // Three allowed, three laid: a tip only.
    tap(cells[0]);
    EXPECT_EQ(tipLines().back().text, "TID_LAY_TOWER_FAIL");
    EXPECT_FALSE(GameController::instance().isTryingBuilding());
    // One tower fewer is laid now, 2 of the 3 allowed, so the same tap may go on to placing.
    map_->updateBuildingState(2, 0);
    EXPECT_EQ(map_->laidTowerCount(), 2);
    // The cells are fetched again because the update may have rebuilt the grid, and the earlier
    // pointers could then be stale.
    grid = list->getItem(0);
    wren::ui::Widget* first = dynamic_cast<wren::ui::Widget*>(grid->getChildren().at(0));
    tap(first);
    EXPECT_TRUE(GameController::instance().isTryingBuilding());
    EXPECT_TRUE(map_->placeWindow()->isVisible());

    // Back: the map again, the same screen not entered anew.
    map_->onEnterInitEnd();
    stepSeconds(BigMapState::kBackFadeSeconds + 0.1);
    // Clears the log, so the missing setVisitor call below speaks for the tap alone.
    scriptCalls();
    tap(w("BtnBackTown"));
    EXPECT_FALSE(GameController::instance().isTryingBuilding());
    EXPECT_THAT(scriptCalls(), Not(Contains("BigMapMgr.setVisitor(v)")));
    EXPECT_TRUE(map_->isActive());
    EXPECT_EQ(GameController::instance().getGameMode(), 10);
    EXPECT_TRUE(w("BtnOnLine")->isVisible());
    EXPECT_FALSE(table->isVisible());
}

// The scripts may empty the towers after the table was built.
TEST_F(OpenMapTest, ACellPastTheTowersDoesNothing) {
    // A single tower gives a single cell, whose index is 0.
    answer("TroopMgr.visitDefenseTower", "function(v) v:onReceiveDefenseTower(77, 0, 1) end");
    answer("BigMapMgr.calcCanLayTowerNum", "5");
    map_->onLoadSelfTownMapFinish(0);
    auto* list = dynamic_cast<wren::ui::ListView*>(w("listView"));
    wren::ui::Widget* cell = dynamic_cast<wren::ui::Widget*>(list->getItem(0)->getChildren().at(0));
    // Empties the towers but leaves the built cell in the list, so the cell's index 0 now lies
    // past the end.
    map_->onReceiveClear();
    tap(cell);
    EXPECT_FALSE(GameController::instance().isTryingBuilding());
    // The selection keeps its value of 0, which here does not mean that an entry exists.
    EXPECT_EQ(map_->selectedTowerIndex(), 0);
}

}  // namespace
}  // namespace worldmaptest
