#include "src/app/GameClient.h"
#include "src/state/shop/ShopState.h"
#include "src/state/worldmap/BigMapMatchState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/app/TrackServer.h"
#include "src/data/DataCenter.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/fight/obj/movement/MoveBodyBase.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/ui/Tips.h"
#include "wren/actions/ActionManager.h"
#include "src/state/shell/GameScene.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/TroopCenter.h"
#include "src/world/sound/SoundController.h"
#include "tests/src/world/VisualsFixture.h"
#include "tests/support/ShellScreens.h"
#include "wren/platform/linux/AnalyticsLinux.h"

namespace {

using skyfort::test::ShellScreenTest;

uint32_t key(const char* name) { return kestrel::HashString(name).id(); }

// A base of one race: town hall, army camps, the guild castle, a worker hut, a mine, a
// statue and towers; infantry and archers; what the first town-hall level allows.
const char* const kBuildings =
    "Name,Class,Size\n"
    "String,String,Vector2F\n"
    "TownHall,TownHall,4x4\n"
    "MilitaryCamp,Army,3x3\n"
    "GuildCastle,Army,3x3\n"
    "WorkerHut,Resource,2x2\n"
    "CrystalVein,Resource,3x3\n"
    "Statue,Decorations,1x1\n"
    "Tower,Defenses,3x3\n";
const char* const kUnits =
    "Name,Class,Size,SoldierType\n"
    "String,String,Vector2F,int\n"
    "Infantry,Soldier,1x1,1\n"
    "Archers,Soldier,1x1,2\n";
const char* const kLimits =
    "Name,CrystalVein,WorkerHut,MilitaryCamp,GuildCastle,Statue,Tower\n"
    "String,int,int,int,int,int,int\n"
    "Limits,2,1,3,1,4,2\n";

// The boot's own scripts: the main script notes that it ran and what it found.
const char* const kMainScript =
    "MAIN_RUNS = (MAIN_RUNS or 0) + 1\n"
    "MAIN_SAW = tolua.type(cppEffectMan) .. ' ' .. tolua.type(world) .. ' ' .. tolua.type(cppmapSeralizer) .. ' ' .. "
    "tolua.type(videoMgr)\n";

class ClientTest : public ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeBundle("datafiles/mankind/buildings.csv", kBuildings);
        writeBundle("datafiles/mankind/units.csv", kUnits);
        writeBundle("datafiles/share/limits.csv", kLimits);
        writeBundle("datafiles/world.cfg",
                    "<World><Datacenter><RaceData><mankind><t file='datafiles/mankind/buildings.csv' flag='1'/>"
                    "<t file='datafiles/mankind/units.csv'/></mankind></RaceData><ShareData>"
                    "<t file='datafiles/mankind/buildings.csv' flag='1'/><t file='datafiles/share/limits.csv' "
                    "flag='2'/></ShareData></Datacenter></World>");
        writeBundle("datafiles/scene/scene.cfg", "<Scene/>");
        writeBundle(GameClient::kMainScript, kMainScript);
        app_ = startScreens();
    }
    void TearDown() override {
        GameClient::instance().close();
        MapSeralizer::instance().endSeralize();
        ShellScreenTest::TearDown();
        GameWorld::instance().setRace(1);
        AgentRegistry::instance().clear();
        MapGrid::instance().clear();
    }

    void boot() {
        client_.notifyAssetupdaterFinish(0);
        ASSERT_TRUE(client_.isBooted());
        calls();
    }
    GameObject* build(const char* name, int x, int y, int level = 0) {
        MapSeralizer& map = MapSeralizer::instance();
        map.beginSeralize(1);
        GameObject* building = map.newBuilding(1, key(name), 0, level, x, y, false);
        map.endSeralize();
        return building;
    }
    GameObject* troop(const char* name) {
        const kestrel::ref_ptr<GameObject> unit = GameWorld::instance().troopCenter()->createTroopById(1, key(name), 0);
        if (unit) unit->attachAI(2);
        return unit.get();
    }
    const IDatabaseObject* recordOf(const char* name) { return GameWorld::instance().dateCenter()->data(key(name)); }

    AppGame* app_ = nullptr;
    GameClient& client_ = GameClient::instance();
};

TEST_F(ClientTest, TheBootRunsOnceAfterTheAssetUpdate) {
    record({"Boost.startWithAssetUpdateEnd"});
    // What reaches the globals through a script's __newindex: the native objects are
    // published raw, past it (a downloaded script may have set one that raises).
    runLua("ARRIVED = {} setmetatable(_G, {__newindex = function(t, k, v) rawset(t, k, v) "
           "ARRIVED[#ARRIVED + 1] = k end})");
    client_.notifyAssetupdaterFinish(1);
    EXPECT_FALSE(client_.isBooted());
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(client_.timeToGems(60), 0) << "before the boot";

    client_.notifyAssetupdaterFinish(0);
    client_.notifyAssetupdaterFinish(0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Boost.startWithAssetUpdateEnd()", "Boost.startWithAssetUpdateEnd()"}));
    EXPECT_EQ(evalLua("MAIN_RUNS"), "1");
    EXPECT_EQ(evalLua("table.concat(ARRIVED, ' ')"), "MAIN_RUNS MAIN_SAW");
    // The main script ran with the world loaded and its objects published.
    EXPECT_EQ(evalLua("MAIN_SAW"), "kestrel::EffectMan GameWorld MapSeralizer VideoMgr");
    EXPECT_NE(GameWorld::instance().buildingCenter(), nullptr);
    ASSERT_NE(kestrel::Kestrel::sceneMgr(), nullptr);
    EXPECT_NE(kestrel::Kestrel::sceneMgr()->getCamera(), nullptr) << "scene.cfg read";

    // The gem price comes from the scripts once booted, and not after the close.
    runLua("FuncUtil = {timeToGems = function(s) return s / 60 + 0.9 end}");
    EXPECT_EQ(client_.timeToGems(600), 10);
    record({"LuaEntry.close"});
    client_.close();
    EXPECT_EQ(calls(), std::vector<std::string>{"LuaEntry.close()"});
    EXPECT_EQ(client_.timeToGems(600), 0);
    EXPECT_FALSE(client_.isBooted());
}

TEST_F(ClientTest, TheHeartbeatRunsOnceAMinuteOfTheClientsClock) {
    record({"Timer.hearbeat"});
    client_.heartbeat();
    EXPECT_TRUE(calls().empty()) << "nothing before the boot";
    boot();

    // The clock starts from the wall clock in milliseconds (the fake clock's 10^12 us).
    client_.startHearbeat();
    EXPECT_DOUBLE_EQ(client_.getTime(), static_cast<double>(clock_.micros() / 1000));
    EXPECT_EQ(calls(), std::vector<std::string>{"Timer.hearbeat()"});
    const kestrel::TimeSystem::timer_call_back_t* timer = kestrel::Kestrel::timeSystem()->find(&client_);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->period, 100u);
    EXPECT_TRUE(timer->repeat);
    // The first period after the clock moved more than a minute past the last beat.
    client_.onTimer(100);
    EXPECT_EQ(calls(), std::vector<std::string>{"Timer.hearbeat()"});
    const double last = client_.lastHeartbeat();

    struct Case {
        const char* what;
        double ahead;      // where the server puts the clock, past the last beat
        int quietPeriods;  // 100 ms periods without a beat after it
    } cases[] = {
        {"five minutes ahead", 5 * 60000.0, 0},
        // 30 s ahead: the beat comes once the clock has run past a minute.
        {"thirty seconds ahead", 30000.0, 300},
    };
    for (const Case& c : cases) {
        const double from = client_.lastHeartbeat();
        client_.notifySysncTime(from + c.ahead);
        for (int i = 0; i < c.quietPeriods; ++i) client_.onTimer(100);
        EXPECT_TRUE(calls().empty()) << c.what;
        client_.onTimer(100);
        EXPECT_EQ(calls(), std::vector<std::string>{"Timer.hearbeat()"}) << c.what;
    }
    EXPECT_GT(client_.lastHeartbeat(), last);

    // Frames advance the clock through the time system.
    const double before = client_.getTime();
    step(60);
    EXPECT_NEAR(client_.getTime() - before, 1000.0, 100.0);
    client_.stopHearbeat();
    EXPECT_EQ(kestrel::Kestrel::timeSystem()->find(&client_), nullptr);
}

TEST_F(ClientTest, PreparingABattleSetsTheFightStateByMode) {
    record({"BigMapMgr.removeBigMapNode", "EffectControl.freeAll"});
    struct Case {
        int mode;
        int state;
    } cases[] = {{0, 1}, {9, 2}, {3, 2}, {4, 2}, {11, 2}, {13, 2}, {18, 2}, {6, 3}, {19, 3}, {1, 3}, {-1, 3}};
    for (const Case& c : cases) {
        FightModel::instance().setState(FightModel::kStateIdle);
        GameController::instance().defendScreen = true;
        client_.startInitBattleWorld(c.mode);
        EXPECT_EQ(FightModel::instance().getState(), c.state) << c.mode;
        EXPECT_EQ(client_.getGameMode(), c.mode);
        EXPECT_FALSE(GameController::instance().defendScreen);
        // The scene is left first: its effects go.
        EXPECT_EQ(calls(), (std::vector<std::string>{"EffectControl.freeAll()", "BigMapMgr.removeBigMapNode()"}))
            << c.mode;
    }
    // With the controller up, its camera zooms to its limit.
    app_->initGame();
    client_.startInitBattleWorld(6);
    EXPECT_NE(Tips::instance()->getActionManager()->getActionByTag(CameraController::kIntroTag, Tips::instance()), nullptr);
}

TEST_F(ClientTest, TroopsIntoCamps) {
    boot();
    GameObject* camp = build("MilitaryCamp", 20, 20);
    ASSERT_NE(camp, nullptr);
    for (int i = 0; i < 7; ++i) camp->addStoredObject(troop("Infantry"));
    GameObject* source = build("Tower", 30, 8);
    struct Case {
        const char* what;
        GameObject* source;
        bool atGate, lineUp;
        Coord start;
    } cases[] = {
        // The eighth troop of a lined-up camp: (10 + 7 / 5, 10 + 7 mod 5).
        {"lined up", nullptr, false, true, {11, 12, true}},
        {"at the camp", nullptr, false, false, camp->position()},
        {"from a building", source, false, false, source->position()},
        {"at the gate", source, true, true, {0, 0, true}},
    };
    for (const Case& c : cases) {
        // The lined-up row counts what the camp holds: keep it at seven.
        while (camp->storedObjectCount() > 7) camp->removeStoredObject(camp->storedObject(7));
        GameObject* made = client_.buildSoliderToCompsite(c.source, camp, recordOf("Infantry"), 2, c.atGate, c.lineUp);
        ASSERT_NE(made, nullptr) << c.what;
        if (c.atGate || c.lineUp || c.source) {
            // It starts there and walks in.
            EXPECT_EQ(made->position().x, c.start.x) << c.what;
            EXPECT_EQ(made->position().y, c.start.y) << c.what;
        } else {
            // Placed in the camp at once, somewhere on its footprint.
            EXPECT_LE(std::abs(made->position().x - c.start.x), 3) << c.what;
            EXPECT_LE(std::abs(made->position().y - c.start.y), 3) << c.what;
        }
        EXPECT_EQ(made->level(), 2) << c.what;
        EXPECT_EQ(camp->storedObject(camp->storedObjectCount() - 1), made) << c.what;
        EXPECT_NE(made->agent(), nullptr) << c.what;
    }
    EXPECT_EQ(client_.buildSoliderToCompsite(nullptr, nullptr, recordOf("Infantry"), 0, false, false), nullptr);
    EXPECT_EQ(client_.buildSoliderToCompsite(nullptr, camp, nullptr, 0, false, false), nullptr);

    // A visitor's troop: a race with tables and a known record, else nothing.
    const size_t before = camp->storedObjectCount();
    GameObject* visitor = client_.buildVisitSoliderToCompsite(camp, 1, key("Archers"), 1);
    ASSERT_NE(visitor, nullptr);
    EXPECT_EQ(visitor->position(), camp->position());
    EXPECT_EQ(client_.buildVisitSoliderToCompsite(camp, 2, key("Archers"), 1), nullptr);
    EXPECT_EQ(client_.buildVisitSoliderToCompsite(camp, 1, key("Nothing"), 1), nullptr);
    EXPECT_EQ(camp->storedObjectCount(), before + 1);
}

TEST_F(ClientTest, TroopsLeaveTheCampsInOrder) {
    boot();
    GameObject* first = build("MilitaryCamp", 10, 10);
    GameObject* second = build("MilitaryCamp", 20, 20);
    GameObject* archer = troop("Archers");
    std::vector<GameObject*> infantry;
    for (int i = 0; i < 4; ++i) infantry.push_back(troop("Infantry"));
    first->addStoredObject(infantry[0]);
    first->addStoredObject(archer);
    first->addStoredObject(infantry[1]);
    second->addStoredObject(infantry[2]);
    second->addStoredObject(infantry[3]);
    client_.disappearSolider(key("Infantry"), 0);
    client_.disappearSolider(0, 3);
    EXPECT_EQ(first->storedObjectCount(), 3u) << "nothing for a count of 0 or an id of 0";

    client_.disappearSolider(key("Infantry"), 3);
    ASSERT_EQ(first->storedObjectCount(), 1u);
    EXPECT_EQ(first->storedObject(0), archer);
    ASSERT_EQ(second->storedObjectCount(), 1u);
    EXPECT_EQ(second->storedObject(0), infantry[3]);
    // Each walks off to the map's corner, where it vanishes.
    for (GameObject* sent : {infantry[0], infantry[1], infantry[2]}) {
        const SoldierBase* soldier = asSoldier(sent->agent());
        ASSERT_NE(soldier, nullptr);
        EXPECT_EQ(soldier->fleeing, 1);
        ASSERT_NE(soldier->moveBody, nullptr);
        EXPECT_EQ(soldier->moveBody->kind(), MoveBodyGroups::Kind::Home);
    }
    EXPECT_EQ(asSoldier(infantry[3]->agent())->fleeing, 0);

    // The nearest-camp search skips a camp at distance 0 from the object.
    EXPECT_EQ(client_.emptyStoredCampsite(first), second);
    EXPECT_EQ(client_.emptyStoredCampsite(second), first);
    EXPECT_EQ(client_.emptyStoredCampsite(nullptr), nullptr);
    GameObject* third = build("MilitaryCamp", 30, 30);
    EXPECT_EQ(client_.emptyStoredCampsite(first), third) << "the last in list order";
}

TEST_F(ClientTest, CornerMarksCountWhatTheTownHallStillAllows) {
    boot();
    record({"CornerMark.initBuildingMark"});
    client_.calcCornerMark();
    EXPECT_TRUE(calls().empty()) << "no town hall";
    ASSERT_NE(build("TownHall", 20, 20), nullptr);
    build("MilitaryCamp", 10, 10);
    build("Tower", 30, 30);
    build("Statue", 5, 5);
    client_.calcCornerMark();
    // Resources: two mines (the hut counts nothing); decorations always 0; army: three
    // camps less one built, one castle; defences: two towers less one.
    EXPECT_EQ(calls(), std::vector<std::string>{"CornerMark.initBuildingMark(2, 0, 3, 1)"});
}

TEST_F(ClientTest, DestroyPercentFromTheFightStatistics) {
    struct Case {
        float total, destroyed, percent;
    } cases[] = {{0, 0, 0}, {0, 50, 0}, {-5, 1, 0}, {200, 50, 25}, {300, 100, 33}, {300, 300, 100}};
    FightResult& result = FightResult::instance();
    for (const Case& c : cases) {
        result.totalHitPoints = c.total;
        result.destroyedHitPoints = c.destroyed;
        EXPECT_FLOAT_EQ(client_.destroyPercent(), c.percent) << c.total << " " << c.destroyed;
    }
}

// A dummy window on the back-key stack.
struct Window : KeyBackListener {
    void onKeyBack() override {}
};

// What the game looked like at a step of the clean-up.
struct Snapshot {
    std::string step;
    bool loadingShows;
    bool defendScreen;
    bool touches;
    size_t backStack;
    bool curtainShown;
    int queued;
    bool timer;
    int fightState;
    bool beaten;
    bool guideReset;
};

std::function<void(const std::string&)> g_note;

int noteFromScripts(lua_State*) {
    if (g_note) g_note("LuaEntry.clear");
    return 0;
}

// The build-task bridge's clear reaches the scripts' task centre.
int noteTasksCleared(lua_State*) {
    if (g_note) g_note("BuildingTaskCenter::clear");
    return 0;
}

// Leaving the scene frees the scripts' effects.
int noteSceneLeft(lua_State*) {
    if (g_note) g_note("GameController::leaveScene");
    return 0;
}

TEST_F(ClientTest, TheReconnectCleanUpRunsItsStepsInOrder) {
    record({"Timer.hearbeat"});
    struct Case {
        const char* what;
        bool fromHome;   // else the loading screen shows already
        bool boxOpen;
    } cases[] = {{"from the home screen with a question open", true, true}, {"on the loading screen", false, false}};
    for (const Case& c : cases) {
        boot();
        if (c.fromHome) app_->translateState("HomeState", false);
        if (c.boxOpen) XMessageBox::instance()->show(XMessageBox::kOk, "t", "c", nullptr, nullptr);
        Window bottom, middle, top;
        for (KeyBackListener* w : {static_cast<KeyBackListener*>(&bottom), static_cast<KeyBackListener*>(&middle),
                                   static_cast<KeyBackListener*>(&top)}) {
            KeyBackController::instance()->addListener(w);
        }
        // The three windows, over the home screen, its defence schedule panel and the
        // notice board it opens once it has been entered (they stay at the bottom of the
        // stack), and the question, which the back key closes like any window.
        const size_t stacked = backStack().size();
        EXPECT_EQ(stacked, (c.fromHome ? 6u : 4u) + (c.boxOpen ? 1u : 0u)) << c.what;
        GameController& controller = GameController::instance();
        controller.defendScreen = true;
        controller.touchEnabled = controller.moveEnabled = false;
        WaittingState::instance()->show(7);
        client_.startHearbeat();
        client_.onTimer(100);
        ASSERT_GT(client_.lastHeartbeat(), 0.0);
        FightModel::instance().setState(FightModel::kStateRunning);
        BattleCenter& battle = *GameWorld::instance().battleCenter();
        battle.setDeployedState(true);
        battle.setWaitDefense(true);
        // A tutorial step under way: the reset puts its target back.
        FirstGuide::instance()->targetType = 7;
        // The opponent search's fight mode is on: its flames go with the clean-up.
        BigMapMatchState* search = BigMapMatchState::find();
        ASSERT_NE(search, nullptr);
        kestrel::XEvent toggle;
        toggle.m_type = kestrel::EVT_USER;
        toggle.m_data.m_user = {BigMapMatchState::kSearchEvent, BigMapMatchState::kToggleFightMode, 0, 0};
        search->onUserEvent(&toggle);
        ASSERT_TRUE(search->fightMode());
        drainEvents();
        calls();

        std::vector<Snapshot> steps;
        // Whether the search's flames still stand at each step: they go between the
        // tutorial's reset and the scripts' clear.
        std::vector<bool> flames;
        g_note = [&](const std::string& step) {
            flames.push_back(search->hasFlameOverlay());
            BaseAppState* loading = app_->findState("LoadingBarState");
            steps.push_back({step, app_->getScene()->currentState() == loading, controller.defendScreen,
                             controller.touchEnabled && controller.moveEnabled, backStack().size(),
                             WaittingState::instance()->isShown(), queuedEvents(),
                             kestrel::Kestrel::timeSystem()->find(&client_) != nullptr,
                             FightModel::instance().getState(), client_.lastHeartbeat() != 0.0,
                             FirstGuide::instance()->getTargetType() == 0});
        };
        lua_register(lua(), "noteClear", noteFromScripts);
        lua_register(lua(), "noteSceneLeft", noteSceneLeft);
        lua_register(lua(), "noteTasksCleared", noteTasksCleared);
        record({"LuaEntry.clear", "EffectControl.freeAll", "TaskCenter.clear"});
        answer("TaskCenter.clear", "function() noteTasksCleared() end");
        answer("EffectControl.freeAll", "function() noteSceneLeft() end");
        answer("LuaEntry.clear", "function() noteClear() end");

        kestrel::Logger::instance()->setEnabled(true);
        ::testing::internal::CaptureStderr();
        client_.cleanUpForReconnectNet();
        const std::string log = ::testing::internal::GetCapturedStderr();
        kestrel::Logger::instance()->setEnabled(false);
        g_note = nullptr;
        EXPECT_NE(log.find("clean up game for try reconnect server..."), std::string::npos) << c.what;

        // Over the home screen its notice board is one more popup, whose slide-out posts
        // its close as soon as the clean-up closes the popups.
        const int board = c.fromHome ? 1 : 0;
        const int popups = (c.boxOpen ? 8 : 7) + board;
        // loading, defend, touches, back stack, curtain, queued, timer, fight, beaten,
        // tutorial reset
        const std::vector<Snapshot> expected = {
            {"BuildingTaskCenter::clear", true, true, false, stacked, true, 0, true, 3, true, false},
            {"GameController::leaveScene", true, true, false, stacked, true, 0, true, 3, true, false},
            {"LuaEntry.clear", true, false, true, 1, false, popups, false, 0, true, true},
        };
        ASSERT_EQ(steps.size(), expected.size()) << c.what;
        EXPECT_EQ(flames, (std::vector<bool>{true, true, false})) << c.what;
        for (size_t i = 0; i < expected.size(); ++i) {
            const Snapshot& got = steps[i];
            const Snapshot& want = expected[i];
            SCOPED_TRACE(std::string(c.what) + ": " + want.step);
            EXPECT_EQ(got.step, want.step);
            EXPECT_EQ(got.loadingShows, want.loadingShows);
            EXPECT_EQ(got.defendScreen, want.defendScreen);
            EXPECT_EQ(got.touches, want.touches);
            EXPECT_EQ(got.backStack, want.backStack);
            EXPECT_EQ(got.curtainShown, want.curtainShown);
            EXPECT_EQ(got.queued, want.queued);
            EXPECT_EQ(got.timer, want.timer);
            EXPECT_EQ(got.fightState, want.fightState);
            EXPECT_EQ(got.beaten, want.beaten);
            EXPECT_EQ(got.guideReset, want.guideReset);
        }
        EXPECT_FALSE(battle.deployed()) << c.what << ": the battle centre was reset";
        EXPECT_FALSE(battle.isWaitDefense()) << c.what;
        EXPECT_EQ(client_.lastHeartbeat(), 0.0) << c.what;
        EXPECT_TRUE(client_.isBooted()) << c.what << ": a later update only starts the scripts again";
        drainEvents();
        EXPECT_FALSE(XMessageBox::instance()->isActive()) << c.what;
        KeyBackController::instance()->removeListener(&bottom);
    }
}

TEST_F(ClientTest, ScriptsReachTheClientsOperations) {
    struct Case {
        const char* expression;
        std::string expected;
    } cases[] = {
        {"client:lanTextTid('TID_BTN_OK')", "TID_BTN_OK"},
        {"client:lanText(client:hashVal('TID_BTN_CANCEL'))", "TID_BTN_CANCEL"},
        {"client:lanText(12345)", ""},
        {"client:hashVal('fight')", std::to_string(key("fight"))},
        {"client:objIdToObjClass(client:hashVal('Tower'))", "11"},
        {"client:getGameMode()", "0"},
        {"client:destroyPercent()", "0"},
        // The text of a reference argument comes back after the method's own results.
        {"client:requestTextAnimation(3, 4, 120, 'crit')", "crit"},
        // Nil where the operation needs an object is a script error; only the source
        // of a troop may be nil.
        {"client:emptyStoredCampsite(nil, 0)",
         "error: test:1: error in function 'GameClient:emptyStoredCampsite'.\n     argument #2 is 'nil'; 'GameObject' "
         "expected.\n"},
        {"client:buildSoliderToCompsite(nil, nil, nil, 0, false, false)",
         "error: test:1: error in function 'GameClient:buildSoliderToCompsite'.\n     argument #3 is 'nil'; "
         "'GameObject' expected.\n"},
        {"client:getTime() == client:getTime()", "true"},
        {"tolua.type(TrackServer:getInstance())", "TrackServer"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalLua(c.expression), c.expected) << c.expression;

    // The sound table plays into a recording output: pausing stops every sound, resuming
    // starts the battle's music again.
    writeBundle(SoundController::kTableFile, "<g type='bgm'><s id='fight' file='datafiles/fight.ogg' music='true'/></g>");
    worldtest::RecordingSoundOutput sound;
    SoundController& sounds = *SoundController::instance();
    sounds.clear();
    sounds.setOutput(&sound);
    sounds.load(SoundController::kTableFile);
    sound.take();
    // The scripts' pause reaches the battle's timers (what it holds: the battle centre's
    // tests).
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    time->addTimer(&FightModel::instance(), FightModel::kTickMs, true);
    const auto fightPaused = [time] {
        const kestrel::TimeSystem::timer_call_back_t* fight = time->find(&FightModel::instance());
        return fight && fight->paused;
    };
    runLua("client:pauseSomeThing()");
    EXPECT_TRUE(fightPaused());
    runLua("client:setGameMode(6) client:notifySureBuildBuildingFinish(7) client:notifyRePickBuilding(8) "
           "client:loadHomeland(2) client:translateVipView() client:translateShop() client:setCastleRebuildState() "
           "client:resumeSomeThing() client:endInitBattleWorld(0)");
    ASSERT_NE(time->find(&FightModel::instance()), nullptr);
    EXPECT_FALSE(fightPaused());
    time->removeTimer(&FightModel::instance());
    // The home of race 2 is entered: the scene mode is the home's again.
    EXPECT_EQ(client_.getGameMode(), 0);
    EXPECT_EQ(GameWorld::instance().race(), 2);
    GameWorld::instance().setRace(1);
    // The profile opened on its VIP window.
    EXPECT_TRUE(AppGame::instance()->findState("PlayerInfoState")->isActive());
    // The shop opened on its gems.
    auto* shop = dynamic_cast<ShopState*>(AppGame::instance()->findState("ShopState"));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isActive());
    EXPECT_EQ(shop->itemType(), ShopState::ITEM_GEMS);
    const std::vector<std::string> played = sound.take();
    sounds.clear();
    sounds.setOutput(nullptr);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), "music datafiles/fight.ogg loop");
    EXPECT_NE(std::find(played.begin(), played.end(), "stop effects"), played.end());

    // User events reach the queue with their three words.
    runLua("client:postUserEvent(5, 1, 2, 3)");
    EXPECT_EQ(queuedEvents(), 1);
}

TEST_F(ClientTest, TheGuildTroopWalksInAfterItsDelayOnlyAtHome) {
    boot();
    GameObject* castle = build("GuildCastle", 12, 12);
    ASSERT_NE(castle, nullptr);
    ASSERT_EQ(castle->ID(), key("GuildCastle"));
    auto infantryCount = [] {
        const auto& troops = GameWorld::instance().troopCenter()->troops();
        const auto it = troops.find(key("Infantry"));
        return it == troops.end() ? size_t{0} : it->second.size();
    };
    client_.addSoliderToGuildCastle(key("Infantry"), 1, 0.5f);
    client_.addSoliderToGuildCastle(0, 1, 0.5f);
    client_.addSoliderToGuildCastle(key("Nothing"), 1, 0.5f);
    step(20);
    EXPECT_EQ(infantryCount(), 0u) << "not before its delay";
    step(20);
    ASSERT_EQ(infantryCount(), 1u);
    GameObject* guest = GameWorld::instance().troopCenter()->troops().at(key("Infantry")).front().get();
    EXPECT_EQ(guest->userData(), 2u);
    EXPECT_EQ(guest->position(), (Coord{0, 0, true})) << "it starts at the map's corner";
    // And walks to the castle.
    const SoldierBase* walker = asSoldier(guest->agent());
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->moveBody, nullptr);
    EXPECT_EQ(walker->moveBody->getTarget(), castle->agent());
    EXPECT_EQ(walker->moveBody->active, 1);
    // Away from home the call does nothing.
    client_.setGameMode(6);
    client_.addSoliderToGuildCastle(key("Infantry"), 1, 0.1f);
    step(20);
    EXPECT_EQ(infantryCount(), 1u);
}

// Each troop on its way waits in an action for a delay the scripts choose: past the
// cap more are refused (logged once), and as the first arrive there is room again.
TEST_F(ClientTest, GuildTroopsOnTheirWayAreCapped) {
    boot();
    ASSERT_NE(build("GuildCastle", 12, 12), nullptr);
    const auto infantryCount = [] {
        const auto& troops = GameWorld::instance().troopCenter()->troops();
        const auto it = troops.find(key("Infantry"));
        return it == troops.end() ? size_t{0} : it->second.size();
    };
    kestrel::Logger::instance()->setEnabled(true);
    testing::internal::CaptureStderr();
    client_.addSoliderToGuildCastle(key("Infantry"), 1, 0.5f);
    for (int i = 0; i < 1000; ++i) client_.addSoliderToGuildCastle(key("Infantry"), 1, 1e9f);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string refusal = "refused: guild troops past 64 on their way";
    const size_t first = log.find(refusal);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(refusal, first + 1), std::string::npos) << "logged once:\n" << log;
    step(40);
    EXPECT_EQ(infantryCount(), 1u);
    // The first arrived: one more may set off.
    client_.addSoliderToGuildCastle(key("Infantry"), 1, 0.5f);
    client_.addSoliderToGuildCastle(key("Infantry"), 1, 0.5f);
    step(40);
    EXPECT_EQ(infantryCount(), 2u);
}

TEST_F(ClientTest, TheCameraLooksAtAPointOnceTheControllerIsUp) {
    boot();
    kestrel::ISceneCamera* camera = kestrel::Kestrel::sceneMgr()->getCamera();
    ASSERT_NE(camera, nullptr);
    const float eyeX = camera->getEyeX();
    client_.setCameraLookAt(kestrel::Vector2F(3, 4), 12, 20);
    EXPECT_FLOAT_EQ(camera->getEyeX(), eyeX) << "no camera controller yet";
    EXPECT_EQ(Tips::instance()->getActionManager()->getActionByTag(CameraController::kMoveTag, Tips::instance()), nullptr);
    app_->initGame();
    client_.setCameraLookAt(kestrel::Vector2F(3, 4), 12, 20);
    EXPECT_FLOAT_EQ(camera->getEyeX(), 3);
    EXPECT_FLOAT_EQ(camera->getEyeY(), 4);
    EXPECT_FLOAT_EQ(camera->getEyeZ(), 20);
    EXPECT_FLOAT_EQ(camera->getTargetX(), 3);
    // The camera then moves over a second towards the height asked for.
    EXPECT_NE(Tips::instance()->getActionManager()->getActionByTag(CameraController::kMoveTag, Tips::instance()), nullptr);
    // The world's play area takes the scripts' box.
    client_.setWorldBox(kestrel::RectF(1, 2, 30, 40));
    EXPECT_FLOAT_EQ(GameWorld::instance().sceneCreator()->playArea().rb.x, 30);
}

TEST_F(ClientTest, TheAnalyticsKeyIsPassedOnAndNeverLoggedOrKept) {
    wren::platform::RecordingAnalyticsClient* analytics = wren::platform::RecordingAnalyticsClient::instance();
    analytics->reset();
    kestrel::Logger::instance()->setEnabled(true);
    ::testing::internal::CaptureStderr();
    runLua("local t = TrackServer:getInstance() "
           "KEYS = {t:start('secret-app-key-123', 'channel-7')} "
           "t:trackEvent('battle_won') t:trackEvent(nil)");
    const std::string log = ::testing::internal::GetCapturedStderr();
    kestrel::Logger::instance()->setEnabled(false);
    EXPECT_EQ(analytics->calls(),
              (std::vector<std::string>{"start policy 0 channel channel-7 key given", "event battle_won"}));
    EXPECT_EQ(log.find("secret-app-key-123"), std::string::npos);
    for (const std::string& call : analytics->calls()) EXPECT_EQ(call.find("secret"), std::string::npos);
    // The scripts get their own texts back, as every reference argument.
    EXPECT_EQ(evalLua("KEYS[2]"), "channel-7");
}

}  // namespace
