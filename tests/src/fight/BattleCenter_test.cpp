#include "src/fight/BattleCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/app/GameClient.h"
#include "src/data/DataKeys.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/sound/SoundController.h"
#include "src/world/visuals/BloodbarController.h"
#include "tests/src/fight/FightFixture.h"
#include "tests/src/world/VisualsFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"

namespace {

using fighttest::FightTest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A defence screen that notes what it hears.
class NotedDefenceScreen : public BattleCenter::DefenseStateListener {
public:
    void onShieldTime(int32_t seconds) override { heard.push_back("shield " + std::to_string(seconds)); }
    void onReceivedDeployedState(const char*, uint32_t, double, uint32_t, int32_t, int32_t, int32_t,
                                 int32_t) override {
        heard.push_back("deployed");
    }
    void onTick(uint64_t milliseconds) override { tickedMs += milliseconds; }
    void onMinute() override { heard.push_back("minute"); }
    void onWaitDefense(bool waiting) override { heard.push_back(std::string("wait ") + (waiting ? "1" : "0")); }

    std::vector<std::string> heard;
    uint64_t tickedMs = 0;
};

// Counts the fight loop's ticks: with it listening, each tick is one step of the
// battle's clock.
class TickCounter : public kestrel::ITimerCallBack {
public:
    bool onTimer(uint64_t) override {
        ++ticks;
        return true;
    }
    int ticks = 0;
};

// The battle centre of the world with the engine layer's time system on a clock the
// test moves, the server clock set by hand, and the collect sounds played into a
// recording output.
class BattleCenterTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        ASSERT_TRUE(folders_.writeBundle("datafiles/xapp.cfg", "<Kestrel fps=\"60\"/>"));
        ASSERT_TRUE(kestrel::Kestrel::create("datafiles/xapp.cfg"));
        ASSERT_NE(kestrel::Kestrel::timeSystem(), nullptr);
        kestrel::Kestrel::timeSystem()->start();
        ASSERT_TRUE(folders_.writeBundle("datafiles/test/crystal.wav", "RIFF"));
        ASSERT_TRUE(folders_.writeBundle("datafiles/sound.xml",
                                         "<g type='scene'><s id='crystal_collect' file='datafiles/test/crystal.wav'/></g>"));
        sounds_.clear();
        sounds_.setOutput(&output_);
        sounds_.load(SoundController::kTableFile);
        output_.take();
        GameClient::instance().notifySysncTime(1.0e6);
        GameController::instance().routeController().setAllRoutesDone(true);
        kestrel::ScriptSystem::instance().evaluateString(
            "Battle = {} function Battle.over(reason) calls[#calls + 1] = 'over ' .. reason end");
        calls();
    }
    void TearDown() override {
        center_.reset();
        center_.clearResources();
        sounds_.clear();
        sounds_.setOutput(nullptr);
        kestrel::Kestrel::destroy();
        // The layer put a view of its own, with a GL context, on the director; left
        // there, the next program run in this process drew on a stale state cache.
        wren::Director* director = wren::Director::getInstance();
        director->requestPurge();
        director->mainLoop();
        FightTest::TearDown();
    }
    // What the result function heard since the last read.
    std::vector<std::string> endCalls() {
        std::vector<std::string> told;
        for (const std::string& line : calls()) {
            if (line.rfind("over ", 0) == 0) told.push_back(line);
        }
        return told;
    }
    // The clocks `ms` later.
    void later(uint64_t ms) {
        clock_.advanceMicros(int64_t(ms) * 1000);
        kestrel::Kestrel::timeSystem()->update();
        GameClient::instance().notifySysncTime(GameClient::instance().getTime() + double(ms));
    }

    wren::test::FakeClock clock_;
    BattleCenter& center_ = *GameWorld::instance().battleCenter();
    SoundController& sounds_ = *SoundController::instance();
    worldtest::RecordingSoundOutput output_;
};

TEST_F(BattleCenterTest, TheEndOfABattleAndItsReason) {
    struct Row {
        const char* what;
        double length;
        bool building;
        bool attacker;
        bool routesDone;
        const char* function;
        std::vector<std::string> told;
    } rows[] = {
        {"length 0: time up at the first tick, before the target check", 0.0, false, false, true, "Battle.over",
         {"over 1"}},
        {"nothing left to destroy", 60000.0, false, true, true, "Battle.over", {"over 2"}},
        {"no attacker left and every route done", 60000.0, true, false, true, "Battle.over", {"over 3"}},
        {"routes still to drop: no end", 60000.0, true, false, false, "Battle.over", {}},
        {"an attacker on the field: no end", 60000.0, true, true, true, "Battle.over", {}},
        {"an empty result function still ends it", 0.0, true, true, true, "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.building) building("CrystalStorage", 10, 10);
        if (r.attacker) unit("Infantry", 30, 30);
        GameController::instance().routeController().setAllRoutesDone(r.routesDone);
        center_.startBattle(r.length, r.function);
        EXPECT_TRUE(center_.isFighting());
        EXPECT_EQ(FightModel::instance().getState(), FightModel::kStateRunning);
        later(50);
        center_.onTimer(50);
        EXPECT_EQ(endCalls(), r.told);
        const bool ends = r.length == 0.0 || !r.told.empty();
        EXPECT_EQ(center_.isFighting(), !ends);
        EXPECT_EQ(FightModel::instance().getState(), ends ? FightModel::kStateOver : FightModel::kStateRunning);
        if (ends) {
            center_.onTimer(50);
            EXPECT_THAT(endCalls(), IsEmpty()) << "told once";
        }
        fighttest::resetBattle();
        objects_.clear();
    }
}

// Bookings: what is taken, how it is reported, what it sounds like.
TEST_F(BattleCenterTest, PlunderBookings) {
    const uint32_t crystal = DataKeys::crystal;
    GameObject* store = object("CrystalStorage");
    GameObject* hall = object("TownHall", 2);
    ASSERT_TRUE(GameWorld::instance().buildingCenter()->addBuilding(store));
    center_.startBattle(60000.0, "Battle.over");
    center_.addHarriableResouce(crystal, 100);

    // At most what is stored.
    center_.harryResouce(store->ID(), crystal, 40, 150, false);
    EXPECT_EQ(center_.harriedResouce(crystal), 100);
    EXPECT_EQ(center_.harriedResouceAtStorer(crystal), 100);
    EXPECT_EQ(center_.stored().at(crystal), 0);
    later(100);
    center_.harryResouce(store->ID(), crystal, 70, 20, false);
    EXPECT_EQ(center_.harriedResouce(crystal), 100);
    EXPECT_EQ(center_.stored().at(crystal), 0) << "never below 0";
    // Two bookings of one building: one entry, summed, the latest percentage.
    ASSERT_EQ(center_.destroyed().size(), 1u);
    EXPECT_EQ(center_.destroyed()[0].nm, 170);
    EXPECT_EQ(center_.destroyed()[0].per, 70);

    // Crystal sounds: 100 ms after the last one played, none; 101 ms, another.
    later(100);
    output_.take();
    center_.harryResouce(store->ID(), crystal, 80, 1, false);
    EXPECT_EQ(output_.take().size(), 1u);
    later(100);
    center_.harryResouce(store->ID(), crystal, 80, 1, false);
    EXPECT_THAT(output_.take(), IsEmpty()) << "100 ms apart";
    later(1);
    center_.harryResouce(store->ID(), crystal, 80, 1, false);
    EXPECT_EQ(output_.take().size(), 1u) << "101 ms apart";

    // A multiplier of 1.5 turns 7 into 10.
    kestrel::ScriptSystem::instance().evaluateString("VIP = {} function VIP.getHaharryResouce() return 1.5 end");
    center_.harryResouce(hall->ID(), crystal, 100, 7, true);
    ASSERT_EQ(center_.destroyed().size(), 2u);
    EXPECT_EQ(center_.destroyed()[1].nm, 10);
    (void)hall;
}

// The town hall's nm 7 is reported as 3 of "crystal", a percentage above 100 as 100;
// the books stay, so every call gives the same text; no record: the empty text.
TEST_F(BattleCenterTest, TheDestroyedBuildingsAsJson) {
    center_.startBattle(60000.0, "Battle.over");
    EXPECT_EQ(center_.buildingDestoryJson(), "");
    AgentObject* hall = building("TownHall", 10, 10);
    AgentObject* hut = building("WorkerHut", 20, 20);
    ASSERT_TRUE(GameWorld::instance().buildingCenter()->addBuilding(hall->gameObject));
    ASSERT_TRUE(GameWorld::instance().buildingCenter()->addBuilding(hut->gameObject));
    center_.harryResouce(hall->gameObject->ID(), DataKeys::magicspring, 120, 7, false);
    center_.harryResouce(hut->gameObject->ID(), 0, 50, 0, false);
    const std::string json = center_.buildingDestoryJson();
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "[{\"gsd\":%u,\"lv\":0,\"gd\":%u,\"rt\":%u,\"nm\":3,\"per\":100},"
                  "{\"gsd\":%u,\"lv\":0,\"gd\":%u,\"rt\":0,\"nm\":0,\"per\":50}]",
                  hall->gameObject->ID(), DataKeys::TownHall, DataKeys::crystal, hut->gameObject->ID(),
                  fighttest::id("WorkerHut"));
    EXPECT_EQ(json, expected);
    EXPECT_EQ(center_.buildingDestoryJson(), json) << "the same text every call";
    EXPECT_EQ(center_.destroyed()[0].nm, 7);
}

// A listener added twice is kept once and greeted each time while the defence is
// deployed; the shield only ever counts down.
TEST_F(BattleCenterTest, DefenceListenersAndTheShield) {
    NotedDefenceScreen screen;
    center_.setDeployedState(true);
    center_.addDefenseStateListener(&screen);
    center_.addDefenseStateListener(&screen);
    center_.addDefenseStateListener(nullptr);
    EXPECT_THAT(center_.defenseListeners(), ElementsAre(&screen));
    EXPECT_THAT(screen.heard, ElementsAre("minute", "wait 0", "shield 0", "minute", "wait 0", "shield 0"));
    screen.heard.clear();

    center_.setDeployMethod("Battle.over");
    center_.onReceivedShiledTime(10);
    later(2500);
    center_.onTimer(50);
    EXPECT_EQ(center_.shieldRemaining(), 8);
    EXPECT_THAT(screen.heard, Contains("shield 8"));
    // Told only as it drops: ticks within the same second tell nothing.
    screen.heard.clear();
    later(400);
    center_.onTimer(50);
    EXPECT_EQ(center_.shieldRemaining(), 8);
    EXPECT_THAT(screen.heard, IsEmpty());
    later(20000);
    center_.onTimer(50);
    EXPECT_LE(center_.shieldRemaining(), 0);
    EXPECT_FALSE(center_.isShileding());
    center_.removeDefenseStateListener(&screen);
    EXPECT_THAT(center_.defenseListeners(), IsEmpty());
}

// The client's pause holds the battle: while paused the fight loop does not tick (the
// battle's clock and its units stand), no hit-point bar ages and the centre hears no
// tick; the resume goes on from where each stood, without the time paused. The
// sounds stop with the pause and do not come back with the resume.
TEST_F(BattleCenterTest, TheClientsPauseHoldsTheBattle) {
    kestrel::TimeSystem& time = *kestrel::Kestrel::timeSystem();
    building("CrystalStorage", 10, 10);
    AgentObject* attacker = unit("Infantry", 30, 30);
    center_.startClock();
    center_.startBattle(3600000.0, "Battle.over");
    time.addTimer(&FightModel::instance(), FightModel::kTickMs, true);
    TickCounter counter;
    FightModel::instance().addTickListener(&counter);
    NotedDefenceScreen screen;
    center_.addDefenseStateListener(&screen);
    Bloodbar* bar = BloodbarController::instance()->acquire(nullptr, 0, 0, {});
    ASSERT_NE(bar, nullptr);
    // Frames of 20 ms: short enough that no timer takes the long-frame path.
    const auto frames = [this](int n) {
        for (int i = 0; i < n; ++i) later(20);
    };
    struct Battle {
        int ticks;
        int32_t clock;
        XPoint<float> at;
        int32_t barAge;
        uint64_t centreMs;
    };
    const auto now = [&] {
        return Battle{counter.ticks, VideoMgr::instance().clock, attacker->position, bar->elapsed, screen.tickedMs};
    };
    const Battle start = now();
    frames(50);
    const Battle running = now();
    EXPECT_EQ(running.ticks, start.ticks + 20) << "a tick each 50 ms";
    EXPECT_EQ(running.clock, start.clock + 20 * 60);
    EXPECT_NE(running.at, start.at) << "the attacker walks";
    EXPECT_EQ(running.barAge, start.barAge + 25 * 40);
    EXPECT_EQ(running.centreMs, start.centreMs + 1000);
    EXPECT_TRUE(center_.isFighting());
    output_.take();

    GameClient::instance().pauseSomeThing();
    EXPECT_THAT(output_.take(), Contains("stop effects"));
    frames(500);
    const Battle paused = now();
    EXPECT_EQ(paused.ticks, running.ticks);
    EXPECT_EQ(paused.clock, running.clock);
    EXPECT_EQ(paused.at, running.at);
    EXPECT_EQ(paused.barAge, running.barAge);
    EXPECT_EQ(paused.centreMs, running.centreMs);
    ASSERT_EQ(BloodbarController::instance()->activeCount(), 1u) << "ten seconds paused: the bar stays";

    GameClient::instance().resumeSomeThing();
    EXPECT_THAT(output_.take(), IsEmpty()) << "the sounds are not started again";
    frames(5);
    const Battle resumed = now();
    EXPECT_EQ(resumed.ticks, paused.ticks + 2) << "the ten seconds paused are not caught up";
    EXPECT_EQ(resumed.clock, paused.clock + 2 * 60);
    EXPECT_NE(resumed.at, paused.at);
    EXPECT_EQ(resumed.barAge, paused.barAge + 2 * 40);
    EXPECT_EQ(resumed.centreMs, paused.centreMs + 100);

    FightModel::instance().removeTickListener(&counter);
    center_.removeDefenseStateListener(&screen);
    time.removeTimer(&FightModel::instance());
    BloodbarController::instance()->clear();
}

}  // namespace

namespace {

// While the defence is deployed: the handler every 30 s (more than), the minute ticks,
// and the attack check every 5 minutes unless a defence is awaited.
TEST_F(BattleCenterTest, TheDefenceSchedule) {
    kestrel::ScriptSystem::instance().evaluateString(
        "BattleDeployedUpdater = {}"
        " function BattleDeployedUpdater.deployedState(n) calls[#calls + 1] = 'handler ' .. n end"
        " function BattleDeployedUpdater.checkOffensive(n) calls[#calls + 1] = 'check ' .. n end");
    NotedDefenceScreen screen;
    center_.setDeployMethod("BattleDeployedUpdater.deployedState");
    center_.setDeployMethod("Battle.over");
    center_.setDeployedState(true);
    center_.addDefenseStateListener(&screen);
    EXPECT_THAT(calls(), ElementsAre("handler 0")) << "greeted; the second name was ignored";
    center_.startOffensiveChecks();
    screen.heard.clear();
    struct Step {
        uint64_t after;
        std::vector<std::string> called;
        std::vector<std::string> heard;
    } steps[] = {
        {30000, {}, {}},
        {1, {"handler 0"}, {}},
        {30000, {}, {"minute"}},
        {1, {"handler 0"}, {}},
        {240000, {"handler 0", "check 6"}, {"minute"}},
    };
    for (const Step& s : steps) {
        later(s.after);
        center_.onTimer(50);
        EXPECT_EQ(calls(), s.called) << s.after;
        EXPECT_EQ(screen.heard, s.heard) << s.after;
        screen.heard.clear();
    }
    center_.setWaitDefense(true);
    EXPECT_THAT(screen.heard, ElementsAre("wait 1"));
    later(300001);
    center_.onTimer(50);
    EXPECT_THAT(calls(), ElementsAre("handler 0")) << "no attack check while a defence is awaited";
    center_.reset();
    EXPECT_THAT(center_.defenseListeners(), IsEmpty());
    EXPECT_FALSE(center_.isWaitDefense());
    EXPECT_FALSE(center_.hasDeployMethod());
}

}  // namespace

namespace {

class NotedResultScreen : public BattleCenter::BattleResultListener {
public:
    void onReceiveBattleResult(int32_t a, const char* text, int32_t, int32_t, int32_t, const char* text2) override {
        heard.push_back(std::to_string(a) + " " + text + " " + text2);
    }
    std::vector<std::string> heard;
};

// The result goes to the result screens, which a reset keeps; a battle's video is saved
// only with extra data, the text going back to the script; its end reaches the scripts.
TEST_F(BattleCenterTest, ResultsAndVideos) {
    NotedResultScreen screen;
    center_.addBattleResultListener(&screen);
    center_.addBattleResultListener(&screen);
    center_.reset();
    center_.onReceiveBattleResult(3, "won", 0, 0, 0, "x");
    EXPECT_THAT(screen.heard, ElementsAre("3 won x"));
    center_.removeBattleResultListener(&screen);
    EXPECT_THAT(center_.resultListeners(), IsEmpty());

    wren::test::TempDir videos;
    VideoMgr::instance().scanVideos(videos.path());
    kestrel::ScriptSystem::instance().evaluateString(
        "BattleDefend = {} function BattleDefend.onVideoShootingFinish(a, b) calls[#calls + 1] = a .. '|' .. b end");
    calls();
    EXPECT_EQ(center_.notifyStatBattleResoult(7, ""), "");
    EXPECT_FALSE(std::filesystem::exists(videos.file("7.video")));
    EXPECT_EQ(center_.notifyStatBattleResoult(7, "{\"a\":1}"), "{\"a\":1}");
    EXPECT_TRUE(std::filesystem::exists(videos.file("7.video")));
    EXPECT_THAT(calls(), ElementsAre(videos.file("7.video") + "|7.video"));
    VideoMgr::instance().scanVideos("");
    center_.onVideoShootingFinish("v7", nullptr);
    EXPECT_THAT(calls(), ElementsAre("v7|"));
}

}  // namespace
