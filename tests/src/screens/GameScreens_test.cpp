// The screen check over the game's own flow on the sample data, at each design
// resolution in both languages: the loading screen, a new player's camp choice, the
// home base with the notices its first entry opens, then every screen of the state
// table opened over it as the game opens it, the shop on each of its pages, the message
// box, and each building's windows from its operation bar; last the world map with each
// town's dialog, the scout of the enemy's town and back, its search and campaign, and
// the battle preparation with a route drawn at once under the tip that asks for it. Every fault found on the way must be
// one of the known ones (known-faults.txt), under the run "game".
//
// SKYFORT_SCREEN_ONLY=<screen> (say "game:ShopState") keeps only that screen's faults and
// lines, to work on one screen; SKYFORT_SCREEN_FAULTS=1 prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/scenes/GameSceneStart.h"
#include "src/state/battle/EmbattleState.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/home/HomeState.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/ShopState.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/GameScreenCheck.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::SampleGame;
using skyfort::test::ScreenFault;
using skyfort::test::ScreenSetting;

// A screen comes in or goes within 0.2 s (its slide); a few long frames are enough for
// it, and for the scripts' answers, at a fraction of the cost of many short ones.
constexpr int kSettleFrames = 6;

// The sample's towns on the world map (datafiles/script/sample/worldmap.lua), in scene
// units: the own big town, the enemy's big town, its crystal town, the own village.
const std::pair<const char*, kestrel::Vector2F> kSampleTowns[] = {
    {"the own big town", {0.0f, 0.0f}},
    {"the enemy's big town", {-6.0f, 3.0f}},
    {"the enemy's crystal town", {6.0f, 2.0f}},
    {"the own village", {4.0f, -4.0f}},
};

// A player of the sample feed (datafiles/script/chat.lua), first of the camp contest.
constexpr int32_t kSampleOtherPlayer = 200517;
constexpr int64_t kSettleFrameMicros = 50000;

// The bar's operations that open a window rather than act at once.
constexpr int32_t kWindowOperations[] = {
    OP_INFO,          OP_UPGRADE_TOWNHALL, OP_UPGRADE_BUILDING,     OP_UPGRADE_TOWER, OP_TRAIN_TROOPS,
    OP_CREATE_SPELLS, OP_RESEARCH,         OP_CLAN,                 OP_GUILD,         OP_REINFORCE,
    OP_INFO_AIRSHIP,  OP_UPGRADE_AIRSHIP,  OP_DEFENSEFACILITY_WORK,
};

// The screens of the state table that the walk does not open over the sample base, and
// where they are checked instead.
const std::set<std::string> kShownByScenes = {
    "DefendState",       // the scene "defend": a live defence needs an attack under way
    "ReplayState",       // the scene "replay": a replay needs a fought battle's video
    "PickRemainsState",  // the remains need a battle's ruins
    "SystemPromptState", // the scene "dialogs": the prompt needs a notice from the server
};

class GameScreens : public testing::TestWithParam<ScreenSetting> {
protected:
    void SetUp() override {
        if (!wren::test::HeadlessGL::context()) {
            SKYFORT_GL_MISSING("no headless OpenGL ES 2 context on this machine");
        }
        kestrel::test::TestFolders::get().clear();
        if (const char* only = std::getenv("SKYFORT_SCREEN_ONLY")) only_ = only;
    }
    void TearDown() override { kestrel::test::TestFolders::get().clear(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) game_->frame();
    }
    void settle(int times = 1) {
        for (int i = 0; i < kSettleFrames * times; ++i) {
            game_->clock.advanceMicros(kSettleFrameMicros);
            game_->director->mainLoop();
        }
    }

    // What shows now: its faults kept, the states that are up noted.
    void check(const std::string& step) {
        for (ScreenFault& fault : check_->checkRunningScene()) faults_.push_back(std::move(fault));
        bool any = false;
        for (const auto& [id, state] : game_->app->states()) {
            if (!state->isActive()) continue;
            shown_.insert(state->name().str());
            any = true;
        }
        EXPECT_TRUE(any) << step << ": no screen is up";
    }

    BaseAppState* state(const char* name) const { return game_->app->findState(name); }
    bool active(const char* name) const {
        const BaseAppState* s = state(name);
        return s && s->isActive();
    }
    void closeState(const char* name) {
        if (BaseAppState* s = state(name); s && s->isActive()) game_->app->closeState(s);
        settle();
    }
    // A popup of the table opened over what shows, checked and closed again.
    void popup(const char* name) {
        SCOPED_TRACE(name);
        game_->app->openState(name, STATE_ACTION_SLIDE_IN);
        settle();
        EXPECT_TRUE(active(name)) << name << " did not open";
        check(name);
        closeState(name);
    }
    // Every building window the bar or a window opened, closed.
    void closeWindows() {
        for (int32_t id = 1; id <= 8; ++id) {
            BuildingPopWindow* window = BuildingPopWindow::findWindow(id);
            if (window && window->panel() && window->panel()->isVisible()) window->close();
        }
        for (const char* name : {"XMessageBox", "PlayerInfoState", "GuildViewState"}) closeState(name);
        settle();
    }

    // Each kind of building of the sample base selected, its bar checked, then each
    // window its bar opens.
    void buildingWindows() {
        const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
        ASSERT_NE(buildings, nullptr);
        std::set<std::string> kinds;
        std::vector<uint32_t> chosen;
        for (const auto& [id, building] : buildings->buildings()) {
            if (kinds.insert(building->objInfo() ? std::to_string(building->objInfo()) : "?").second) chosen.push_back(id);
        }
        GameController& controller = GameController::instance();
        for (const uint32_t id : chosen) {
            controller.selectBuildingById(id);
            settle();
            BuildingOperateSet& bar = controller.operationBar();
            if (!bar.building()) continue;
            check("the bar of building " + std::to_string(id));
            const std::vector<int32_t> codes = bar.codes();
            for (const int32_t code : codes) {
                if (std::find(std::begin(kWindowOperations), std::end(kWindowOperations), code) ==
                    std::end(kWindowOperations)) {
                    continue;
                }
                controller.selectBuildingById(id);
                settle();
                wren::ui::Widget* button = bar.button(code);
                if (!button || !button->isVisible()) continue;
                game_->tapWidget(button);
                settle();
                check(std::string("the window of ") + operationName(code) + " of building " + std::to_string(id));
                closeWindows();
            }
        }
        controller.selectBuildingById(0);
        settle();
    }

    // A point of the world map's scene tapped where the camera shows it.
    void tapScene(const kestrel::Vector2F& scene) {
        game_->tap(designOf(scene));
        settle();
    }

    // Each town's dialog of the sample's world map (the own big town, the enemy's, the
    // enemy's crystal town, the own village), each tapped as a player taps it.
    void townDialogs() {
        auto* map = dynamic_cast<BigMapState*>(state("BigMapState"));
        ASSERT_NE(map, nullptr);
        for (const auto& [name, town] : kSampleTowns) {
            SCOPED_TRACE(name);
            tapScene(town);
            ASSERT_TRUE(map->tipDialog() && map->tipDialog()->isVisible()) << "no dialog for " << name;
            check(std::string("the dialog of ") + name);
        }
    }

    // The enemy town's Scout: its base behind the curtain with the owner's panel, then
    // "Back to the map" on the world map again, as it was (the warning of an attack
    // coming as well).
    void scout() {
        auto* map = dynamic_cast<BigMapState*>(state("BigMapState"));
        ASSERT_NE(map, nullptr);
        const auto warned = [this] {
            BaseAppState* schedule = state("DefendTimeState");
            wren::ui::Widget* warning =
                schedule && schedule->root() ? wren::ui::findWidgetByName(schedule->root(), "defense_time") : nullptr;
            return schedule && schedule->isActive() && warning && warning->isVisible();
        };
        const bool warnedBefore = warned();
        tapScene(kSampleTowns[1].second);
        wren::ui::Widget* watch = map->tipDialog() ? wren::ui::findWidgetByName(map->tipDialog(), "Watch") : nullptr;
        ASSERT_TRUE(watch && watch->isVisible()) << "the enemy town offers no scout";
        game_->tapWidget(watch);
        settle(6);
        ASSERT_TRUE(active("LookPlayerState")) << "the scout shows no base";
        ASSERT_NE(GameWorld::instance().buildingCenter(), nullptr);
        EXPECT_FALSE(GameWorld::instance().buildingCenter()->buildings().empty()) << "the scout shows no base";
        check("the scout");
        BaseAppState* look = state("LookPlayerState");
        wren::ui::Widget* back = wren::ui::findWidgetByName(look->root(), "Button_Return");
        ASSERT_TRUE(back && back->isVisible()) << "no way back to the map";
        game_->tapWidget(back);
        settle(6);
        EXPECT_TRUE(active("BigMapState")) << "\"Back to the map\" leads elsewhere";
        EXPECT_FALSE(active("HomeState"));
        EXPECT_EQ(warned(), warnedBefore) << "the map's warning of the attack coming changed on the way back";
    }

    // A war team chosen and its route drawn at once, ending where the flag with its
    // confirm and cancel comes up under the tip that asked for the route.
    void routeUnderThePrompt() {
        auto* war = dynamic_cast<EmbattleState*>(state("WarState"));
        ASSERT_NE(war, nullptr);
        game_->tapWidget(war->teamButton(0));
        ASSERT_TRUE(GameController::instance().drawRouteEnabled()) << "the team took no route";
        const std::vector<wren::ui::Text*>& lines = Tips::instance()->lines();
        ASSERT_FALSE(lines.empty()) << "no tip asks for the route";
        const wren::ui::Text* prompt = lines.back();
        const wren::Vec2 tip = prompt->convertToWorldSpace(
            wren::Vec2(prompt->getContentSize().width / 2, prompt->getContentSize().height / 2));
        // The flag's corner stands a step above the route's end; its two buttons side by
        // side in its middle, on the tip's.
        const wren::Size flagSize = war->widget("Button_flag")->getContentSize();
        kestrel::Vector2F corner = sceneOf({tip.x - flagSize.width / 2, tip.y - flagSize.height / 2});
        corner.x -= EmbattleState::kFlagOffsetX;
        corner.y -= EmbattleState::kFlagOffsetY;
        const wren::Vec2 end = designOf(corner);
        game_->drag({end.x - 260.0f, end.y}, end, 15);
        settle();
        ASSERT_TRUE(war->isFlagButtonVisible()) << "the drawn route put up no flag";
        check("a route drawn at once");
        // The tips float by over whatever their lane crosses, which the screen check lets
        // pass; but the prompt to draw must not linger over the buttons it led to.
        for (const char* name : {"Button_flag_ok", "Button_flag_cancel"}) {
            const wren::Rect button = worldBox(war->widget(name));
            for (const wren::ui::Text* line : Tips::instance()->lines()) {
                EXPECT_FALSE(button.intersectsRect(worldBox(line)))
                    << "the tip \"" << line->getString() << "\" stands over " << name;
            }
        }
        // Its cancel takes the route back.
        game_->tapWidget(war->widget("Button_flag_cancel"));
        settle();
        EXPECT_FALSE(war->isFlagButtonVisible()) << "the flag's cancel leaves the flag up";
    }
    static wren::Rect worldBox(const wren::Node* node) {
        const wren::Vec2 a = node->convertToWorldSpace(wren::Vec2(0, 0));
        const wren::Vec2 b = node->convertToWorldSpace(wren::Vec2(node->getContentSize().width, node->getContentSize().height));
        return wren::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    kestrel::Vector2F sceneOf(wren::Vec2 design) const {
        const wren::Vec2 frame = game_->framePoint(design);
        kestrel::Vector2F scene;
        kestrel::Kestrel::sceneMgr()->toScene(kestrel::Vector2F(frame.x, frame.y), scene);
        return scene;
    }
    wren::Vec2 designOf(const kestrel::Vector2F& scene) const {
        kestrel::Vector2F pixels;
        kestrel::Kestrel::sceneMgr()->toScreen(scene, pixels);
        wren::GLView* view = game_->director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        return {(pixels.x - port.origin.x) / view->getScaleX(), (pixels.y - port.origin.y) / view->getScaleY()};
    }

    std::string only_;
    SampleGame* game_ = nullptr;
    skyfort::test::ScreenCheck* check_ = nullptr;
    std::vector<ScreenFault> faults_;
    std::set<std::string> shown_;
};

TEST_P(GameScreens, ShowNoFaultButTheKnownOnes) {
    const ScreenSetting& setting = GetParam();
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    ASSERT_TRUE(folders.writeWritable(".settings", setting.settingsFile()));
    skyfort::test::ScreenCheck screenCheck(skyfort::test::gameScreenNamer("game"), skyfort::test::gameForeignText(), skyfort::test::gameFloatingTips());
    screenCheck.setResourcePictures(skyfort::test::gameResourcePictures());
    SampleGame game(folders.writable(), wren::Size(float(setting.width), float(setting.height)));
    ASSERT_TRUE(game.started) << "the sample game did not start";
    game_ = &game;
    check_ = &screenCheck;
    AppGame* app = game.app;
    ASSERT_EQ(app->layoutFolder(),
              "datafiles/ui/layout/" + std::to_string(setting.width) + "_" + std::to_string(setting.height) + "_ENG/");

    // The loading screen, then a new player's camp choice.
    frames(2);
    check("loading");
    ASSERT_TRUE(game.reachBoot());
    frames(60);
    ASSERT_TRUE(active("RegisterState")) << "a new player is asked for a camp first";
    check("camp choice");

    // The home base with the notice board its first entry opens, then the login reward
    // the board's closing opens, then the base alone.
    homeOfReturningPlayer();
    settle();
    HomeState* home = HomeState::find();
    ASSERT_TRUE(home && home->isActive()) << "no home screen";
    check("home with the notice board");
    closeState("GameActivityNoticeState");
    check("home with the login reward");
    closeState("GameActivityState");
    check("home");

    // The knapsack's menu open.
    if (wren::ui::Widget* knapsack = wren::ui::findWidgetByName(home->root(), "knapsack")) {
        game.tapWidget(knapsack);
        settle();
        check("the knapsack open");
        game.tapWidget(knapsack);
        settle();
    }

    // The popups of the table.
    for (const char* name : {"PlayerInfoState", "MailState", "GameRankState", "AchievementState", "GameSet",
                             "DailyTaskState", "GameActivityState", "GameActivityNoticeState", "GameHelp",
                             "GuildViewState", "SendGuildMailState", "GharryShopState", "PowState"}) {
        popup(name);
    }
    // Another player's profile, as the rankings' row opens it: for a player of the
    // sample feed (the profile is never opened without one).
    {
        SCOPED_TRACE("OtherPlayerInfo");
        PushOtherPlayerState::open(kSampleOtherPlayer, false, false);
        settle();
        EXPECT_TRUE(active("OtherPlayerInfo")) << "OtherPlayerInfo did not open";
        check("OtherPlayerInfo");
        closeState("OtherPlayerInfo");
    }
    // The VIP view of the profile, as the home's VIP button opens it.
    if (auto* profile = dynamic_cast<PlayerInfoState*>(state("PlayerInfoState"))) {
        profile->openVipView();
        settle();
        check("the VIP view");
        closeState("PlayerInfoState");
    }

    // The shop on each page.
    auto* shop = dynamic_cast<ShopState*>(state("ShopState"));
    ASSERT_NE(shop, nullptr);
    for (const int32_t page : {ShopState::ITEM_BUILDING_RES, ShopState::ITEM_BUILDING_DECORATIONS,
                               ShopState::ITEM_BUILDING_ARMY, ShopState::ITEM_BUILDING_DEFENSES,
                               ShopState::ITEM_WORKER_HUT, ShopState::ITEM_RESOURCE, ShopState::ITEM_GEMS,
                               ShopState::ITEM_SHIELD, ShopState::ITEM_ENERGY}) {
        shop->open(page);
        settle();
        EXPECT_TRUE(shop->isActive()) << "the shop's page " << page;
        check("the shop's page " + std::to_string(page));
        closeState("ShopState");
    }

    // The message box, asking with its cost as the banquet does (the home's and the
    // world map's energy box).
    XMessageBox* box = XMessageBox::instance();
    ASSERT_NE(box, nullptr);
    box->show(XMessageBox::kEnergy, screen::text("TID_IMPERIAL_BANQUET"), "", nullptr, nullptr, 20);
    settle();
    EXPECT_TRUE(box->isActive());
    check("the message box");
    closeState("XMessageBox");

    ASSERT_NO_FATAL_FAILURE(buildingWindows());

    // The world map, its opponent search and the campaign over it; then the battle
    // preparation over the sample opponent.
    if (wren::ui::Widget* goManor = wren::ui::findWidgetByName(home->root(), "BtnGoManor")) {
        game.tapWidget(goManor);
        settle(3);
        EXPECT_TRUE(active("BigMapState")) << "no world map";
        check("the world map");
        ASSERT_NO_FATAL_FAILURE(townDialogs());
        ASSERT_NO_FATAL_FAILURE(scout());
        popup("BigMapMatchState");
        popup("SingleBattleState");
        game.app->translateState("HomeState", false);
        settle(3);
    }
    ASSERT_TRUE(openWarPreparation());
    settle(6);
    EXPECT_TRUE(active("WarState")) << "no battle preparation";
    check("the battle preparation");
    ASSERT_NO_FATAL_FAILURE(routeUnderThePrompt());

    // Every screen of the table was shown, but those whose scenes show them.
    if (only_.empty()) {
        for (const auto& [id, screen] : app->states()) {
            const std::string name = screen->name().str();
            EXPECT_TRUE(shown_.count(name) || kShownByScenes.count(name)) << name << " was never shown";
        }
    }
    skyfort::test::expectKnownFaults(setting, "game", faults_, only_);
}

INSTANTIATE_TEST_SUITE_P(Settings, GameScreens, testing::ValuesIn(skyfort::test::screenSettings()),
                         [](const testing::TestParamInfo<ScreenSetting>& info) { return info.param.name(); });

}  // namespace
