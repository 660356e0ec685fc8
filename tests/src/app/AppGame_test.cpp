#include "src/app/AppGame.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/os/Accreditation.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppDelegate.h"
#include "src/app/GameClient.h"
#include "src/game/controller/GameController.h"
#include "src/state/shell/GameScene.h"
#include "src/state/shell/LoadingBarState.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "tests/support/GameFixture.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"

namespace {

using skyfort::test::GameTest;

class AppGameTest : public GameTest {};

TEST_F(AppGameTest, StartsWithTheLoadingScreenAndRunsTheScriptsOnTheNextTick) {
    AppGame* app = start();
    ASSERT_NE(app->getScene(), nullptr);
    BaseAppState* loading = app->findState("LoadingBarState");
    ASSERT_NE(loading, nullptr);
    // Before any frame: the loading screen stands on the scene, the scripts wait.
    ASSERT_NE(loading->root(), nullptr);
    EXPECT_EQ(loading->root()->getParent(), app->getScene());
    EXPECT_EQ(app->getScene()->currentState(), loading);
    EXPECT_EQ(app->phase(), AppGame::kPhaseNew);
    EXPECT_EQ(lua(), nullptr);
    // The configuration's design and the language texts are in place at once.
    EXPECT_EQ(app->layoutFolder(), kLayoutFolder);
    EXPECT_FLOAT_EQ(app->uiScale(), 1136.0f / 640.0f);
    EXPECT_EQ(director_->getMutiLanguageVisitor()->translate("TID_LOADING"), "Loading");
    EXPECT_EQ(Tips::instance()->maxLines(), 6);
    EXPECT_EQ(Tips::instance()->lineOpacity(), 200);
    // The game ships quiet.
    EXPECT_FALSE(kestrel::Logger::instance()->isEnabled());

    frame();
    EXPECT_EQ(app->phase(), AppGame::kPhaseScripts);
    ASSERT_NE(lua(), nullptr);
    // The loading screen's timer runs from the first tick on.
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    const kestrel::TimeSystem::timer_call_back_t* timer = time->find(static_cast<LoadingBarState*>(loading));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->period, LoadingBarState::kTimerPeriodMs);
    EXPECT_TRUE(timer->repeat);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(time->find(app), nullptr) << "the first tick runs once";
    EXPECT_TRUE(static_cast<LoadingBarState*>(loading)->isScriptStarted());
    EXPECT_NE(app->systemPrompt(), nullptr);
    EXPECT_EQ(app->stateCount(), 2u);

    // The tip lines stand above every screen and overlay.
    EXPECT_EQ(Tips::instance()->getParent(), app->getScene());
    EXPECT_EQ(Tips::instance()->getLocalZOrder(), AppGame::kTipsZOrder);
    EXPECT_EQ(Tips::instance()->getLocalZOrder(), 100001);
    // Events go to the application first, then to the tutorial; logins report to it.
    EXPECT_EQ(kestrel::Kestrel::privateInstance()->listenerCount(), 2u);
    EXPECT_EQ(kestrel::Accreditation::listener(), app);
}

TEST_F(AppGameTest, PublishesTheGamesObjectsToTheScriptsInOrder) {
    startWithScripts();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"cppgame", "AppGame"},
        {"client", "GameClient"},
        {"systemPrompts", "SystemPrompt"},
        {"fileSystem", "kestrel::FileSystem"},
        {"tips", "Tips"},
        {"sound", "SoundController"},
        {"cFirstGuide", "FirstGuide"},
        {"iconCtl", "SceneIconMan"},
        {"cppGameController", "GameController"},
        {"textureMan", "kestrel::TextureMan"},
        {"cppAssetUpdater", "UpdateManager"},
    };
    const std::vector<AppGame::PublishedGlobal>& published = AppGame::publishedGlobals();
    ASSERT_EQ(published.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(published[i].globalName, expected[i].first) << "place " << i;
        // The scripts find each as an object of its bound type.
        EXPECT_EQ(evalLua("tolua.type(" + expected[i].first + ")"), expected[i].second) << expected[i].first;
    }
    // And the engine layer's own globals beside them.
    EXPECT_EQ(evalLua("tolua.type(xlog)"), "kestrel::Logger");
}

TEST_F(AppGameTest, TheTableOfStatesIsMadeOnceAndTheGameStartsOnce) {
    AppGame* app = startWithScripts();
    app->initLogic();
    EXPECT_EQ(app->stateCount(), 31u);
    EXPECT_EQ(app->phase(), AppGame::kPhaseStates);
    std::map<std::string, BaseAppState*> first;
    for (const char* name : {"HomeState", "WarState", "GameActivityState", "PickRemainsState", "LookPlayerState"}) {
        first[name] = app->findState(name);
        ASSERT_NE(first[name], nullptr) << name;
    }
    EXPECT_EQ(first["WarState"]->layoutFile(), "WarState.ejson");
    EXPECT_EQ(first["GameActivityState"]->layoutFile(), "LoginReward.ejson");
    EXPECT_EQ(first["PickRemainsState"]->layoutFile(), first["LookPlayerState"]->layoutFile());

    // Again before the game starts: every state made the first time stays.
    app->initLogic();
    EXPECT_EQ(app->stateCount(), 31u);
    for (const auto& [name, state] : first) EXPECT_EQ(app->findState(name.c_str()), state) << name;

    // The controller hands its routes to the scripts once, as it starts.
    runLua("STARTS = 0 BattleEmbattle = {init = function() STARTS = STARTS + 1 end}");
    app->initGame();
    app->initGame();
    app->initLogic();
    EXPECT_EQ(app->phase(), AppGame::kPhaseGame);
    EXPECT_EQ(app->stateCount(), 31u);
    EXPECT_EQ(evalLua("STARTS"), "1");
    EXPECT_TRUE(GameController::instance().isInitialised());
}

// What the engine looked like at each step of the shutdown.
struct ShutdownStep {
    std::string step;
    bool scriptsOpen;
    bool engineLayerUp;
    bool translatorInstalled;
    bool loginListener;
    bool listening;
    bool worldLoaded;
};

std::vector<ShutdownStep>* g_steps = nullptr;

void noteStep(const std::string& step) {
    AppGame* app = AppGame::instance();
    g_steps->push_back({step, kestrel::ScriptSystem::instance().state() != nullptr, kestrel::Kestrel::isCreated(),
                        wren::Director::getInstance()->getMutiLanguageVisitor() != nullptr,
                        kestrel::Accreditation::listener() != nullptr, !app->isUserEventRemoved(),
                        GameWorld::instance().buildingCenter() != nullptr});
}

// Collected when the Lua state closes.
int noteScriptsClosing(lua_State*) {
    noteStep("Lua closes");
    return 0;
}

// The client's close calls the scripts' "LuaEntry.close".
int noteClientClose(lua_State*) {
    noteStep("GameClient::close");
    return 0;
}

// The controller's shutdown leaves the scene, which frees the scripts' effects.
int noteControllerDown(lua_State*) {
    noteStep("GameController::destroyController");
    return 0;
}

TEST_F(AppGameTest, ShutsDownInOrderWhenTheSceneExits) {
    AppGame* app = startWithScripts();
    app->initLogic();
    // The client's boot loads the world, here an empty one.
    writeBundle("datafiles/world.cfg", "<World/>");
    GameClient::instance().notifyAssetupdaterFinish(0);
    ASSERT_NE(GameWorld::instance().buildingCenter(), nullptr);
    lua_register(lua(), "noteClientClose", noteClientClose);
    runLua("LuaEntry = {close = function() noteClientClose() end}");
    lua_register(lua(), "noteControllerDown", noteControllerDown);
    runLua("EffectControl = {freeAll = function() noteControllerDown() end}");
    app->initGame();
    std::vector<ShutdownStep> steps;
    g_steps = &steps;
    // A value whose collector runs as the state closes.
    lua_State* L = lua();
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, noteScriptsClosing);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "closingProbe");

    purge();
    g_steps = nullptr;

    // Login listener, translator and event listening go first; the client, the game
    // controller and the world close while the scripts still run; the scripts close
    // while the engine layer (which frees the logger they hold) is still up.
    const std::vector<std::string> order = {"GameClient::close", "GameController::destroyController", "Lua closes"};
    ASSERT_EQ(steps.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(steps[i].step, order[i]);
        EXPECT_TRUE(steps[i].scriptsOpen || order[i] == "Lua closes");
        EXPECT_TRUE(steps[i].engineLayerUp);
        EXPECT_FALSE(steps[i].translatorInstalled);
        EXPECT_FALSE(steps[i].loginListener);
        EXPECT_FALSE(steps[i].listening);
        EXPECT_EQ(steps[i].worldLoaded, order[i] != "Lua closes");
    }
    EXPECT_EQ(lua(), nullptr);
    EXPECT_FALSE(kestrel::Kestrel::isCreated());
    EXPECT_EQ(app->stateCount(), 0u);
    EXPECT_EQ(app->getScene(), nullptr);
    EXPECT_EQ(app->phase(), AppGame::kPhaseShutDown);
}

// A run stopped before its first frame: the scene never entered, so its exit never
// comes; the end of the run shuts the game down instead.
TEST_F(AppGameTest, ARunEndedBeforeItsFirstFrameStillShutsDown) {
    AppDelegate delegate;
    AppGame* app = start();
    ASSERT_NE(app->getScene(), nullptr);
    delegate.endGame();
    EXPECT_EQ(app->getScene(), nullptr);
    EXPECT_FALSE(kestrel::Kestrel::isCreated());
    EXPECT_EQ(app->phase(), AppGame::kPhaseShutDown);
    // A game whose scene runs is left to its scene's exit.
    app = startWithScripts();
    delegate.endGame();
    EXPECT_NE(app->getScene(), nullptr);
}

TEST_F(AppGameTest, UserEvents) {
    AppGame* app = startWithScripts();
    app->initLogic();
    runLua("calls = {} UserProtocol = {} function UserProtocol.thirdAuthenticatedFinsish(ok) "
           "calls[#calls + 1] = tostring(ok) end");
    kestrel::XEvent event;
    auto user = [&event](int32_t code, int32_t data) {
        event = kestrel::XEvent();
        event.m_type = kestrel::EVT_USER;
        event.m_data.m_user.m_u0 = code;
        event.m_data.m_user.m_u1 = data;
        return &event;
    };
    EXPECT_TRUE(app->onUserEvent(user(54, 1)));
    EXPECT_TRUE(app->onUserEvent(user(54, 0)));
    EXPECT_EQ(evalLua("table.concat(calls, ',')"), "false,true");
    // Logins report through the event queue.
    app->onAccreditFailed();
    frame();
    EXPECT_EQ(evalLua("table.concat(calls, ',')"), "false,true,false");

    // A close for a state that is unknown or not open is taken and does nothing.
    EXPECT_TRUE(app->onUserEvent(user(198700, 12345)));
    const uint32_t shop = kestrel::HashString("ShopState").id();
    EXPECT_TRUE(app->onUserEvent(user(198700, static_cast<int32_t>(shop))));
    EXPECT_FALSE(app->onUserEvent(user(198701, 0)));

    kestrel::XEvent system;
    system.m_type = kestrel::EVT_SYSTEM;
    system.m_data.m_system.m_type = 7;
    EXPECT_FALSE(app->onUserEvent(&system));
    // Without the script function the login result is still taken.
    runLua("UserProtocol = nil");
    EXPECT_TRUE(app->onUserEvent(user(54, 0)));
}

TEST(AppGamePlatform, NamesAndText) {
    const std::vector<std::pair<int, std::string>> names = {
        {1, "windows"}, {4, "windows"}, {2, "linux"}, {3, "android"}, {5, "iphone"}, {6, "ipad"},
        {7, "blackberry"}, {8, "nacl"}, {9, "emscripten"}, {10, "tizen"}, {13, "windowsphone8"},
        {11, ""}, {12, ""}, {0, ""}, {-1, ""}, {14, ""},
    };
    for (const auto& [number, name] : names) EXPECT_EQ(AppGame::platformName(number), name) << number;

    EXPECT_EQ(AppGame::toUtf8("plain"), "plain");
    EXPECT_EQ(AppGame::toUtf8("\xE5\x8A\xA0\xE8\xBD\xBD"), "\xE5\x8A\xA0\xE8\xBD\xBD");
    EXPECT_EQ(AppGame::toUtf8("bad \xC3\x28 byte"), "");
    EXPECT_EQ(AppGame::toUtf8("cut \xE5\x8A"), "");
    EXPECT_EQ(AppGame::toUtf8(""), "");
}

}  // namespace
