// The sample home base played by taps and drags through the GL view, on the sample
// scripts: a building bought in the shop is dragged and placed with OK, its buttons
// following it; the training field trains troops for their price into the camp, as
// far as the camps have room; an upgrade spends its cost and counts down under its
// bar, and gems finish it; the mine's crystal is collected. A second start from the
// same writable folder finds all of it again (base.json).
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/home/HomeState.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "src/state/shop/ShopState.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PlayerHand.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "tests/support/ScreenCheck.h"
#include "wren/extension/TableView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::SampleGame;

// The sample's mine record (datafiles/data/mankind/buildings.csv).
uint32_t mineRecord() { return kestrel::HashString("Mine").id(); }

class SampleGameFlowBase : public skyfort::test::SampleGameFlowTest {
protected:

    static void frames(SampleGame& game, int n) {
        for (int i = 0; i < n; ++i) game.frame();
    }
    // The home with the start-up's notice board and login reward closed.
    static HomeState* home(SampleGame& game) {
        HomeState* home = game.reachHome();
        for (const char* name : {"GameActivityNoticeState", "GameActivityState"}) {
            if (BaseAppState* screen = game.app->findState(name); screen && screen->isActive()) game.app->closeState(screen);
            frames(game, 30);
        }
        return home;
    }
    static const BuildingCenter::TypeList* buildingsOf(uint32_t record) {
        const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
        return buildings ? buildings->buildingsOfType(record) : nullptr;
    }
    static GameObject* buildingOf(uint32_t record) {
        const BuildingCenter::TypeList* list = buildingsOf(record);
        return list && !list->empty() ? list->front() : nullptr;
    }
    static int32_t resource(const char* name) { return skyfort::test::playerResource(name); }
    static int32_t scriptInt(const char* function) { return skyfort::test::scriptNumber(function); }
    // Where the design shows a point of the scene.
    static wren::Vec2 onScreen(const kestrel::Vector2F& scene) {
        kestrel::Vector2F design;
        GameController::instance().toScreen(scene, design);
        return {design.x, design.y};
    }
    // A tap on the building where the camera shows it, and the bar's buttons settled.
    static void tapBuilding(SampleGame& game, const GameObject* building) {
        ASSERT_NE(building, nullptr);
        game.tap(onScreen(building->scenePosition()));
        frames(game, 30);
        ASSERT_EQ(GameController::instance().dragController().selected(), building) << "the tap selects no building";
    }
    static void tapBarButton(SampleGame& game, int32_t code) {
        wren::ui::Widget* button = GameController::instance().operationBar().button(code);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << "the bar shows no button " << operationName(code);
        game.tapWidget(button);
        frames(game, 30);
    }
    // A finger put down at a design point, moved in steps to another, lifted.
    static void drag(SampleGame& game, wren::Vec2 from, wren::Vec2 to) {
        wren::GLView* view = game.director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        const auto send = [&](void (wren::GLView::*touch)(int, const intptr_t[], const float[], const float[]),
                              wren::Vec2 design) {
            const float x = design.x * view->getScaleX() + port.origin.x;
            const float y = view->getFrameSize().height - (design.y * view->getScaleY() + port.origin.y);
            const intptr_t finger = 1;
            (view->*touch)(1, &finger, &x, &y);
            game.frame();
        };
        send(&wren::GLView::handleTouchesBegin, from);
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i) send(&wren::GLView::handleTouchesMove, from + (to - from) * (float(i) / kSteps));
        send(&wren::GLView::handleTouchesEnd, to);
        frames(game, 10);
    }
    // Whether the node and all above it are visible.
    static bool shown(const wren::Node* node) {
        for (; node; node = node->getParent()) {
            if (!node->isVisible()) return false;
        }
        return true;
    }
    static std::string savedState() { return kestrel::test::TestFolders::get().readWritable("base.json"); }
};

// The shop's free mine: tapped, it stands on the base for placing with X and OK over
// it; dragged, the buttons go along; OK builds it where it was dropped (it is free and
// builds at once). The state keeps it, and the next start shows it there.
TEST_F(SampleGameFlowBase, ABoughtMineIsPlacedWithOkWhereItWasDraggedAndKeptForTheNextStart) {
    const std::string folder = kestrel::test::TestFolders::get().writable();
    Coord placed{0, 0, true};
    {
        SampleGame game(folder);
        ASSERT_TRUE(game.started) << "the sample game did not start";
        HomeState* homeState = home(game);
        ASSERT_NE(homeState, nullptr) << "no home screen";
        ASSERT_EQ(buildingsOf(mineRecord())->size(), 1u);
        const int32_t crystal = resource("crystal");

        auto* shop = dynamic_cast<ShopState*>(game.app->findState("ShopState"));
        ASSERT_NE(shop, nullptr);
        shop->open(ShopState::ITEM_BUILDING_RES);
        frames(game, 30);
        const auto& offers = shop->buildingList(ShopState::ITEM_BUILDING_RES);
        ssize_t index = -1;
        for (size_t i = 0; i < offers.size(); ++i) {
            if (offers[i]->id() == mineRecord()) index = ssize_t(i);
        }
        ASSERT_GE(index, 0) << "the shop offers no mine";
        wren::extension::TableViewCell* cell = shop->tableView()->cellAtIndex(index);
        ASSERT_TRUE(cell && !cell->getChildren().empty());
        game.tapWidget(dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0)));
        frames(game, 30);
        ASSERT_FALSE(shop->isActive()) << "buying closed no shop";

        GameController& controller = GameController::instance();
        GameObject* mine = controller.tryingBuilding();
        ASSERT_NE(mine, nullptr) << "nothing to place";
        wren::ui::Widget* sure = homeState->getConfirmButton();
        ASSERT_TRUE(sure && shown(sure)) << "no OK over the building";
        // The buttons' middle stands over the building, before and after a drag.
        const auto buttonsOverBuilding = [&] {
            const wren::Vec2 at = onScreen(mine->scenePosition());
            const wren::Vec2 middle = homeState->root()->convertToNodeSpace(
                SampleGame::centreOf(sure) +
                (SampleGame::centreOf(wren::ui::findWidgetByName(homeState->root(), "cancel")) - SampleGame::centreOf(sure)) *
                    0.5f);
            return std::fabs(middle.x - at.x) < 40.0f;
        };
        EXPECT_TRUE(buttonsOverBuilding()) << "X and OK stand elsewhere";
        const Coord before = mine->position();
        const wren::Vec2 from = onScreen(mine->scenePosition());
        drag(game, from, from + wren::Vec2(-80.0f, -30.0f));
        placed = mine->position();
        ASSERT_FALSE(placed.x == before.x && placed.y == before.y) << "the drag moved nothing";
        EXPECT_TRUE(buttonsOverBuilding()) << "X and OK stayed behind at the old spot";

        game.tapWidget(sure);
        frames(game, 30);
        EXPECT_EQ(controller.tryingBuilding(), nullptr) << "OK placed nothing";
        EXPECT_FALSE(shown(sure)) << "OK stays after placing";
        EXPECT_EQ(mine->getStatus(), uint32_t(STATUS_IDLE)) << "the free mine is not built at once";
        EXPECT_EQ(mine->position().x, placed.x);
        EXPECT_EQ(mine->position().y, placed.y);
        EXPECT_EQ(buildingsOf(mineRecord())->size(), 2u);
        EXPECT_EQ(resource("crystal"), crystal) << "the free mine cost something";
        const std::string kept = "\"name\":\"Mine\"";
        const std::string state = savedState();
        ASSERT_NE(state.find(kept), std::string::npos) << state;
        EXPECT_NE(state.find(kept, state.find(kept) + 1), std::string::npos) << "the new mine is not kept: " << state;
    }
    SampleGame again(folder);
    ASSERT_TRUE(again.started);
    ASSERT_NE(home(again), nullptr);
    const BuildingCenter::TypeList* mines = buildingsOf(mineRecord());
    ASSERT_TRUE(mines && mines->size() == 2u) << "the mine placed is gone at the next start";
    bool there = false;
    for (const GameObject* mine : *mines) there = there || (mine->position().x == placed.x && mine->position().y == placed.y);
    EXPECT_TRUE(there) << "the mine is not where it was placed";
}

// The training field offers Train; a troop tapped and trained costs its price and
// joins the army when its time is up, standing in the camp; gems finish the queue.
// The camps' room bounds what the field takes. The next start has the troops in the
// army and in the camp again.
TEST_F(SampleGameFlowBase, TroopsAreTrainedForTheirPriceIntoTheCampAsFarAsItHasRoom) {
    const std::string folder = kestrel::test::TestFolders::get().writable();
    int32_t armyAfter = 0;
    size_t standingAfter = 0;
    {
        SampleGame game(folder);
        ASSERT_TRUE(game.started) << "the sample game did not start";
        ASSERT_NE(home(game), nullptr) << "no home screen";
        GameObject* field = buildingOf(DataKeys::PracticeField);
        GameObject* camp = buildingOf(DataKeys::MilitaryCamp);
        ASSERT_NE(camp, nullptr) << "the base has no army camp";
        ASSERT_NO_FATAL_FAILURE(tapBuilding(game, field));
        ASSERT_NO_FATAL_FAILURE(tapBarButton(game, OP_TRAIN_TROOPS));
        auto* window = dynamic_cast<TrainTroopsWindow*>(BuildingPopWindow::findWindow(TrainTroopsWindow::kWindowId));
        ASSERT_TRUE(window && window->panel() && window->panel()->isVisible()) << "Train opens no window";
        // The sample's army stands in the camp; the sample's queue trains out first (two
        // units, 12 s) and joins it.
        const size_t first = camp->storedObjectCount();
        EXPECT_GT(first, 0u) << "the army does not stand in the camp";
        frames(game, 60 * 14);
        const int32_t army = scriptInt("TroopMgr.numArmy");
        const size_t standing = camp->storedObjectCount();
        EXPECT_EQ(standing, first + 2u) << "the troops trained do not stand in the camp";

        auto* list = dynamic_cast<wren::ui::ListView*>(wren::ui::findWidgetByName(window->panel(), "ListView_info"));
        ASSERT_TRUE(list && list->getItems().size() > 1);
        // The second card: the sample's archers (one room, 50 crystal, 4 s).
        wren::ui::Widget* card = list->getItem(1);
        game.tapWidget(wren::ui::findWidgetByName(card, "touchLayer"));
        frames(game, 10);
        wren::ui::Widget* train = wren::ui::findWidgetByName(window->panel(), "btn_xunlian");
        ASSERT_TRUE(train && train->isVisible()) << "no train button";
        const int32_t crystal = resource("crystal");
        game.tapWidget(train);
        frames(game, 2);
        EXPECT_EQ(resource("crystal"), crystal - 50) << "training cost no crystal";
        EXPECT_EQ(window->queueSlotIds()[0], DataKeys::Archers);
        frames(game, 60 * 5);
        EXPECT_EQ(scriptInt("TroopMgr.numArmy"), army + 1) << "the archer did not join the army";
        EXPECT_EQ(camp->storedObjectCount(), standing + 1) << "the archer does not stand in the camp";

        // Oracles (the fourth card: two rooms, 120 crystal each) queued up to the camps'
        // room, one more refused: nothing of it is taken.
        const int32_t caps = scriptInt("TroopMgr.troopStoreCapsAtCompsite");
        const int32_t room = caps - scriptInt("TroopMgr.numArmy");
        ASSERT_GT(room, 3);
        ASSERT_GT(list->getItems().size(), 3u);
        game.tapWidget(wren::ui::findWidgetByName(list->getItem(3), "touchLayer"));
        frames(game, 10);
        const int32_t before = resource("crystal");
        for (int i = 0; i <= room / 2; ++i) {
            game.tapWidget(train);
            frames(game, 1);
        }
        EXPECT_EQ(resource("crystal"), before - 120 * (room / 2)) << "a troop beyond the camps' room was taken";
        // Gems finish the queue at once: a gem a minute left.
        const int32_t gems = resource("Diamond");
        wren::ui::Widget* finish = wren::ui::findWidgetByName(window->panel(), "fastDone");
        ASSERT_TRUE(finish && finish->isVisible());
        game.tapWidget(finish);
        frames(game, 5);
        EXPECT_LT(resource("Diamond"), gems) << "finishing cost no gems";
        EXPECT_EQ(scriptInt("TroopMgr.numArmy"), caps - room % 2) << "the queue did not fill the camps";
        armyAfter = scriptInt("TroopMgr.numArmy");
        standingAfter = camp->storedObjectCount();
        EXPECT_EQ(standingAfter, standing + 1 + size_t(room / 2));
    }
    SampleGame again(folder);
    ASSERT_TRUE(again.started);
    ASSERT_NE(home(again), nullptr);
    EXPECT_EQ(scriptInt("TroopMgr.numArmy"), armyAfter) << "the army trained is gone at the next start";
    GameObject* camp = buildingOf(DataKeys::MilitaryCamp);
    ASSERT_NE(camp, nullptr);
    EXPECT_EQ(camp->storedObjectCount(), standingAfter) << "the camp stands empty at the next start";
}

// An upgrade with enough crystal: the bar's upgrade, the window's upgrade button; the
// cost is spent, the task bar counts down, and gems finish it at once. The mine's
// crystal is collected from its bar.
TEST_F(SampleGameFlowBase, AnUpgradeCountsDownAndGemsFinishItAndTheMineIsCollected) {
    SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    ASSERT_NE(home(game), nullptr) << "no home screen";
    GameObject* factory = buildingOf(DataKeys::MagicAssociation);
    ASSERT_NE(factory, nullptr);
    const int32_t level = factory->level();
    const int32_t crystal = resource("crystal");
    ASSERT_NO_FATAL_FAILURE(tapBuilding(game, factory));
    ASSERT_NO_FATAL_FAILURE(tapBarButton(game, OP_UPGRADE_BUILDING));
    auto* window = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
    ASSERT_TRUE(window && window->panel() && window->panel()->isVisible()) << "no upgrade window";
    wren::ui::Widget* upgrade = wren::ui::findWidgetByName(window->panel(), "upgrade");
    ASSERT_TRUE(upgrade && upgrade->isVisible());
    game.tapWidget(upgrade);
    frames(game, 30);
    // The record's price and time for level 1 (datafiles/data/mankind/production.csv).
    EXPECT_EQ(resource("crystal"), crystal - 1000) << "the upgrade cost no crystal";
    EXPECT_EQ(factory->getStatus(), uint32_t(STATUS_UPGRADE));
    frames(game, 60 * 3);
    EXPECT_EQ(factory->level(), level) << "the upgrade did not wait";

    ASSERT_NO_FATAL_FAILURE(tapBuilding(game, factory));
    const int32_t gems = resource("Diamond");
    ASSERT_NO_FATAL_FAILURE(tapBarButton(game, OP_FINISH_NOW));
    EXPECT_EQ(factory->level(), level + 1) << "gems finished nothing";
    EXPECT_EQ(factory->getStatus(), uint32_t(STATUS_IDLE));
    // 1200 s less the few gone: 20 gems.
    EXPECT_EQ(resource("Diamond"), gems - 20);

    GameObject* mine = buildingOf(mineRecord());
    ASSERT_NO_FATAL_FAILURE(tapBuilding(game, mine));
    const int32_t before = resource("crystal");
    ASSERT_NO_FATAL_FAILURE(tapBarButton(game, OP_COLLECT));
    EXPECT_GE(resource("crystal"), before + 120) << "the mine's crystal was not collected";
}

// A state saved before the towers were kept has its spells made on their own
// ("spells"): the next start has those spells ready, and the sample's towers, and the
// state keeps them where it keeps them now ("ready"), the older key gone.
TEST_F(SampleGameFlowBase, SpellsKeptOnTheirOwnByAnEarlierStateAreTheSpellsReady) {
    const std::string folder = kestrel::test::TestFolders::get().writable();
    {
        SampleGame game(folder);
        ASSERT_TRUE(game.started) << "the sample game did not start";
        ASSERT_NE(home(game), nullptr) << "no home screen";
    }
    rapidjson::Document base;
    base.Parse(savedState().c_str());
    ASSERT_TRUE(base.IsObject()) << "no state saved: " << savedState();
    base.RemoveMember("ready");
    rapidjson::Value spells(rapidjson::kArrayType);
    rapidjson::Value healing(rapidjson::kArrayType);
    healing.PushBack("HealingSpell", base.GetAllocator()).PushBack(0, base.GetAllocator()).PushBack(3, base.GetAllocator());
    spells.PushBack(healing, base.GetAllocator());
    base.AddMember("spells", spells, base.GetAllocator());
    rapidjson::StringBuffer earlier;
    rapidjson::Writer<rapidjson::StringBuffer> writer(earlier);
    base.Accept(writer);
    ASSERT_TRUE(kestrel::test::TestFolders::get().writeWritable("base.json", earlier.GetString()));

    SampleGame again(folder);
    ASSERT_TRUE(again.started);
    ASSERT_NE(home(again), nullptr);
    EXPECT_EQ(scriptInt("TroopMgr.numSpell"), 3) << "the spells kept on their own are not the ones ready";
    EXPECT_EQ(scriptInt("TroopMgr.numDefenseTower"), 1) << "no sample tower beside them";
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    ASSERT_TRUE(scripts.getFunction("SampleState.save"));
    EXPECT_TRUE(scripts.call(0, 0));
    scripts.endCall();
    rapidjson::Document saved;
    saved.Parse(savedState().c_str());
    ASSERT_TRUE(saved.IsObject() && saved.HasMember("ready")) << savedState();
    EXPECT_FALSE(saved.HasMember("spells")) << "the spells are kept twice: " << savedState();
    ASSERT_TRUE(saved["ready"].HasMember("spells") && saved["ready"]["spells"].IsArray());
    EXPECT_EQ(saved["ready"]["spells"].Size(), 1u) << savedState();
}

}  // namespace
