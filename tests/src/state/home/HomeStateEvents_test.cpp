// What the home screen is told while it is open: the scripts' user events, the guild
// assistance's bar and refresh on its timer, the placement window that follows a
// building being placed, and the battle-result box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/scene/ProgressNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "src/app/GameClient.h"
#include "src/fight/BattleCenter.h"
#include "src/state/shell/GameScene.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/ShopState.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/TaskProgressDisplayer.h"
#include "src/world/GameWorld.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "tests/src/state/home/HomeScreenFixture.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"

namespace hometest {
namespace {

class HomeEventsTest : public OpenHomeTest {
protected:
    static kestrel::XEvent event(uint32_t type, int32_t code, int32_t d1 = 0, int32_t d2 = 0, int32_t d3 = 0) {
        kestrel::XEvent e;
        e.m_type = type;
        e.m_data.m_user = {code, d1, d2, d3};
        return e;
    }
    bool send(int32_t code, int32_t d1 = 0, int32_t d2 = 0, int32_t d3 = 0) {
        kestrel::XEvent e = event(kestrel::EVT_USER, code, d1, d2, d3);
        return home_->onUserEvent(&e);
    }
    // Frames until the screen's timer has ticked once more (its period is 200 ms).
    void nextTick() { step(12); }
    size_t barsLent() const { return GameWorld::instance().taskCenter()->displayersInUse(); }
};

// Which events the screen takes, and what each shows or opens.
TEST_F(HomeEventsTest, UserEventsAndWhetherTheyAreTaken) {
    answer("DailyTask.getShowNum", "0");
    struct Case {
        const char* what;
        uint32_t type;
        int32_t code, d1, d2, d3;
        bool taken;
        std::vector<std::string> scripts;
    } cases[] = {
        {"level", kestrel::EVT_USER, 5, 4, 10, 40, true, {}},
        // The shop asks the scripts for the player's resources as it opens.
        {"gems shop", kestrel::EVT_USER, 21, 1, 0, 0, true, {"ResouceMgr.visitResouce(v, false)"}},
        {"no gems shop", kestrel::EVT_USER, 21, 0, 0, 0, false, {}},
        {"achievement", kestrel::EVT_USER, 42, 0, 0, 0, false, {"Achievement.tryCheckAchievement()"}},
        {"daily tasks", kestrel::EVT_USER, 47, 0, 0, 0, false, {"DailyTask.getShowNum()"}},
        {"rings", kestrel::EVT_USER, 6, 9, 0, 0, true, {"UserManage.setMeRing(9)"}},
        {"workers", kestrel::EVT_USER, 3, 0, 0, 0, true, {}},
        {"unknown", kestrel::EVT_USER, 99, 0, 0, 0, false, {}},
        {"a system event", kestrel::EVT_SYSTEM, 5, 0, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        kestrel::XEvent e = event(c.type, c.code, c.d1, c.d2, c.d3);
        EXPECT_EQ(home_->onUserEvent(&e), c.taken) << c.what;
        EXPECT_EQ(scriptCalls(), c.scripts) << c.what;
    }
    auto* shop = dynamic_cast<ShopState*>(app_->findState("ShopState"));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isActive()) << "the gems shop";
    EXPECT_EQ(shop->itemType(), ShopState::ITEM_GEMS);
    EXPECT_EQ(textOf(w("level")), "Lv.4");
    EXPECT_FLOAT_EQ(percentOf(w("ExpLoadingbar")), 25.0f);
    EXPECT_EQ(textOf(w("ring_num")), "9");
    EXPECT_EQ(textOf(w("WorkerNumber")), "0/0");
}

TEST_F(HomeEventsTest, TheWorldMapEventOpensTheWorldMap) {
    ASSERT_TRUE(post(HomeState::kEventEnterBigMap));
    drainEvents();
    EXPECT_EQ(app_->getScene()->currentState(), app_->findState("BigMapState"));
    EXPECT_FALSE(home_->isActive());
    EXPECT_EQ(controller().getGameMode(), 10);
    EXPECT_EQ(controller().listener(), dynamic_cast<BigMapState*>(app_->findState("BigMapState")))
        << "the home screen has let the controller go to the world map";
}

TEST_F(HomeEventsTest, TheMerchantOpensOverTheHomeScreen) {
    EXPECT_TRUE(send(HomeState::kEventMerchant));
    EXPECT_TRUE(app_->findState("GharryShopState")->isActive());
}

// An assistance of 10 minutes: the castle works at once; the next tick shows 599 s at
// a little past half on the bar over it, and asks the scripts for the assistance when
// more than 20 s of the client's clock have passed since the last time.
TEST_F(HomeEventsTest, GuildAssistanceShowsItsBarAndRefreshes) {
    GameObject* castle = building("GuildCastle", 30, 30);
    ASSERT_NE(castle, nullptr);
    const size_t lent = barsLent();
    GameClient::instance().notifySysncTime(25000.0);
    ASSERT_TRUE(post(HomeState::kEventAssistStart, 600000));
    drainEvents();
    EXPECT_EQ(castle->getStatus(), uint32_t(STATUS_WORKING));
    ASSERT_NE(home_->assistBar(), nullptr);
    EXPECT_EQ(barsLent(), lent + 1);
    scriptCalls();
    nextTick();
    EXPECT_EQ(home_->assistRemainingMs(), 599800);
    ASSERT_NE(home_->assistBar()->bar(), nullptr);
    EXPECT_FLOAT_EQ(home_->assistBar()->bar()->getPercent(), 1.0f - 599800.0f / 1200000.0f);
    EXPECT_NEAR(home_->assistBar()->bar()->getPercent(), 0.50016667f, 1e-6f);
    ASSERT_NE(home_->assistBar()->timeText(), nullptr);
    EXPECT_EQ(home_->assistBar()->timeText()->getText(), formatTimeSpan(599));
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"GuildManage.refreshAssistance()"});
    nextTick();
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{}) << "not again within 20 s";
    GameClient::instance().notifySysncTime(45001.0);
    nextTick();
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"GuildManage.refreshAssistance()"});

    // The end: the castle idles at once, the bar goes back on the next tick, and the
    // refresh stops.
    ASSERT_TRUE(post(HomeState::kEventAssistEnd));
    drainEvents();
    EXPECT_EQ(castle->getStatus(), uint32_t(STATUS_IDLE));
    EXPECT_FALSE(home_->assistActive());
    nextTick();
    EXPECT_EQ(home_->assistBar(), nullptr);
    EXPECT_EQ(barsLent(), lent);
    GameClient::instance().notifySysncTime(90000.0);
    nextTick();
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{});
}

// Without time, or without a castle: no bar and no castle work, but the refresh runs.
TEST_F(HomeEventsTest, AnAssistanceWithoutTimeOrCastleShowsNoBar) {
    GameClient::instance().notifySysncTime(30000.0);
    for (int32_t ms : {0, 5000}) {
        EXPECT_TRUE(send(HomeState::kEventAssistStart, ms));
        EXPECT_EQ(home_->assistBar(), nullptr) << ms;
        nextTick();
        EXPECT_EQ(scriptCalls(), (ms == 0 ? std::vector<std::string>{"GuildManage.refreshAssistance()"}
                                          : std::vector<std::string>{}))
            << ms;
    }
    GameObject* castle = building("GuildCastle", 30, 30);
    send(HomeState::kEventAssistStart, 0);
    EXPECT_EQ(home_->assistBar(), nullptr);
    EXPECT_NE(castle->getStatus(), uint32_t(STATUS_WORKING));
}

// A second start while a bar shows: the old bar goes back first instead of staying on
// the castle out of the pool; leaving gives the last one back too.
TEST_F(HomeEventsTest, ASecondAssistanceAndLeavingGiveTheBarBack) {
    building("GuildCastle", 30, 30);
    const size_t lent = barsLent();
    send(HomeState::kEventAssistStart, 600000);
    TaskProgressDisplayer* first = home_->assistBar();
    ASSERT_NE(first, nullptr);
    send(HomeState::kEventAssistStart, 300000);
    EXPECT_EQ(barsLent(), lent + 1);
    if (home_->assistBar() != first) {
        EXPECT_EQ(first->bar(), nullptr) << "the first bar left the castle";
    }
    home_->closeState(STATE_ACTION_NONE);
    EXPECT_EQ(barsLent(), lent);
    EXPECT_EQ(home_->assistBar(), nullptr);
}

// The window's middle, between cancel (world x 350) and confirm (470), stands over the
// building's point; the confirm button greys while the building may not stand there
// and still asks the controller to build.
TEST_F(HomeEventsTest, ThePlacementWindowFollowsTheBuilding) {
    EXPECT_FLOAT_EQ(home_->placeWindowOffsetX(), 10.0f);
    wren::ui::Widget* window = w("controlButtonWindow");
    wren::ui::Widget* sure = HomeState::child(window, "sure");
    wren::ui::Widget* cancel = HomeState::child(window, "cancel");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(sure->isTouchEnabled());
    home_->onTryBuildingBegin();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(sure->isTouchEnabled());
    EXPECT_TRUE(cancel->isTouchEnabled());
    home_->onTryBuildingMoved(300.0f, 200.0f, 1.0f);
    EXPECT_EQ(window->getPosition(), wren::Vec2(290.0f, 200.0f));

    const auto* grey = wren::GLProgramState::getOrCreateWithGLProgramName(
        wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_GRAY);
    home_->onTryBuildingPlaceable(false);
    EXPECT_EQ(sure->getVirtualRenderer()->getGLProgramState(), grey);
    EXPECT_TRUE(sure->isTouchEnabled());
    home_->onTryBuildingPlaceable(true);
    EXPECT_NE(sure->getVirtualRenderer()->getGLProgramState(), grey);
    home_->onTryBuildingEnd();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(sure->isTouchEnabled());
}

// Placing through the controller: the window shows; "sure" builds (the task centre is
// asked for the new building), "cancel" drops the building.
TEST_F(HomeEventsTest, ThePlacementButtonsRunTheOperations) {
    controller().tryBuilding(key("Tower"));
    ASSERT_TRUE(controller().isTryingBuilding());
    wren::ui::Widget* window = w("controlButtonWindow");
    EXPECT_TRUE(window->isVisible());
    // A frame first, as before any tap of a player: placing works out the window's
    // place with the scene's projection, which the next frame's drawing puts back.
    step(1);
    tap(HomeState::child(window, "sure"));
    EXPECT_TRUE(inOrder(scriptCalls(), {"TaskCenter.newTask(1, nil, v)"}));
    tap(HomeState::child(window, "cancel"));
    EXPECT_FALSE(controller().isTryingBuilding());
    EXPECT_FALSE(window->isVisible());
}

// The result box, as the battle centre hands the scripts' results to the home screen:
// the kind's title, the format of the stars filled with the two names (the town's own
// name when the scripts give none); any button tells the scripts.
TEST_F(HomeEventsTest, BattleResultsOpenTheResultBox) {
    struct Case {
        uint32_t kind;
        uint32_t stars;
        const char* town;
        const char* title;
        const char* content;
    } cases[] = {
        {1, 3, nullptr, "TID_ATTACK_RESULT_2", "A beat Town"},
        {1, 2, "Rome", "TID_ATTACK_RESULT_2", "TID_ATTACK_SUCCESS_2 A Rome"},
        {1, 0, nullptr, "TID_ATTACK_RESULT_2", "TID_ATTACK_FAILURE A Town"},
        {0, 1, nullptr, "TID_DEFEND_RESULT_2", "TID_DEFEND_SUCCESS_2 A Town"},
        {0, 0, nullptr, "TID_DEFEND_RESULT_2", "TID_DEFEND_FAILURE A Town"},
        {7, 3, nullptr, "", ""},
    };
    XMessageBox* box = XMessageBox::instance();
    ASSERT_NE(box, nullptr);
    BattleCenter* battle = GameWorld::instance().battleCenter();
    ASSERT_NE(battle, nullptr);
    for (const Case& c : cases) {
        battle->onReceiveBattleResult(int32_t(c.kind), "A", int32_t(c.stars), 0, 0, c.town);
        ASSERT_TRUE(box->isActive()) << c.content;
        EXPECT_EQ(box->kind(), HomeState::kResultBoxKind);
        EXPECT_EQ(textOf(HomeState::child(box->panel(), "title")), c.title) << c.content;
        EXPECT_EQ(textOf(HomeState::child(box->panel(), "content1")), c.content) << c.content;
        tap(find(box, c.stars > 1 ? "btn_result_sure" : "btn_result_close"));
        step(20);
        EXPECT_EQ(scriptCalls(), std::vector<std::string>{"BattleDeployedUpdater.sureUpdateBattleResult()"})
            << c.content;
    }
    // A name long enough to pass the box's text is cut at a character's end.
    home_->onReceiveBattleResult(1, std::string(200, 'x').append("\xC3\xA9").c_str(), 3, 0, 0, nullptr);
    EXPECT_LE(textOf(HomeState::child(box->panel(), "content1")).size(), 127u);
}

}  // namespace
}  // namespace hometest
