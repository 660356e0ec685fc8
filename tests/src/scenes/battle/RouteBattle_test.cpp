/*
 * Fights the sample battle of routes without drawing it and checks that its recording replays to
 * the same state at every tick. The fixture brings up the scripts, the world, the fight config and
 * a scratch video folder before a test starts the battle. One test runs the battle to its end
 * live, reads the record out of the shared VideoMgr, saves it, then replays it twice against the
 * live run's digests. The other ticks once by hand, to see the input queue before and after. Both
 * tests work on process-wide singletons, so the teardown shuts down or resets what the setup
 * changed.
 */
#include "src/scenes/battle/RouteBattle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/fight/FightConfig.h"
#include "src/fight/FightDigest.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"
#include "src/scenes/battle/ReplayScene.h"
#include "src/script/GameBindings.h"
#include "src/world/GameWorld.h"
#include "tests/support/TempDir.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace {

// Entry i of digests is the state at the end of tick i + 1, so two runs agree only when the
// lengths and each entry match.
struct RouteRun {
    std::vector<uint64_t> digests;
    RouteBattle::Outcome outcome;
};

// Ticks until the battle is over (or far past any end it could have), a digest a tick.
RouteRun fightToEnd(RouteBattle& battle) {
    RouteRun run;
    FightModel::instance().setTickEndHook([&run] { run.digests.push_back(fightDigest()); });
    // The cap keeps a battle that never ends from hanging the test. Reaching it looks the same as
    // a normal end here, so the live run's caller checks over() afterwards.
    for (int i = 0; i < 10000 && battle.tick(); ++i) {
    }
    // The hook refers to the local run, while FightModel outlives this call: left in place, a
    // later tick would write to a dead object.
    FightModel::instance().setTickEndHook(nullptr);
    run.outcome = battle.outcome();
    return run;
}

// The world of the sample battles of routes, read from the program's sample data.
class RouteBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before any assertion can fail: gtest runs TearDown even after a fatal failure in
        // SetUp, and it puts this value back.
        root_ = wren::FileUtilsLinux::getBundleRoot();
        wren::FileUtilsLinux::setBundleRoot(SKYFORT_SOURCE_DIR "/assets");
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        ASSERT_TRUE(scripts.init());
        tolua_game_open(scripts.state());
        GameWorld& world = GameWorld::instance();
        world.setRace(1);
        world.loadWorld(ReplayScene::kWorldFile);
        ASSERT_NE(world.dateCenter(), nullptr);
        ASSERT_TRUE(FightConfig::instance().load(FightConfig::kFile));
        VideoMgr::instance().scanVideos(videos_.path());
    }
    void TearDown() override {
        // The battle goes before the world and the scripts it was started on; left to the
        // fixture's destructor, it would outlive both.
        battle_.reset();
        GameWorld::instance().shutdown();
        kestrel::ScriptSystem::instance().shutdown();
        VideoMgr::instance().scanVideos("");
        wren::FileUtilsLinux::setBundleRoot(root_);
    }

    std::string root_;
    wren::test::TempDir videos_;
    // Made while the fixture is constructed, so before SetUp loads the world; only startLive or
    // startReplay may rely on that world.
    std::unique_ptr<RouteBattle> battle_{RouteBattle::makeSample()};
};

// The sample battle of three routes is recorded with every kind of input, saved, and
// replayed twice in this process: the same state tick for tick, the same result, and
// each replay stops at the recorded clock.
TEST_F(RouteBattleTest, TheSampleBattleReplaysAsItWasFought) {
    battle_->startLive();
    const RouteRun live = fightToEnd(*battle_);
    ASSERT_TRUE(battle_->over());
    ASSERT_EQ(live.digests.size(), battle_->ticks());
    EXPECT_TRUE(battle_->anyShipDowned()) << "a ship is shot down";

    const VideoMgr& video = VideoMgr::instance();
    int attackers = 0;
    bool guild = false;
    for (const auto& [key, drop] : video.drops) {
        if (VideoMgr::isAttackerKey(key)) ++attackers;
        if (drop.tag == 12) guild = true;
    }
    EXPECT_GT(attackers, 60) << "the routes' units";
    EXPECT_TRUE(guild) << "a guild unit dropped";
    // Counts by clock time: one key with the value 2 means both inputs landed in the same tick.
    std::map<int32_t, int> taps, spells;
    for (const auto& [time, point] : video.controlFires) ++taps[time];
    for (const auto& [time, type] : video.events) {
        if (type == VideoMgr::kEventDefenderSpell) ++spells[time];
    }
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps.begin()->second, 2) << "two taps in one tick";
    EXPECT_EQ(taps.begin()->first, 660) << "given at 600, made at the next tick";
    ASSERT_EQ(spells.size(), 1u);
    EXPECT_EQ(spells.begin()->second, 2) << "two defender spells in one tick";
    // The defender's units, put down at 1200, are made and recorded at the next tick under
    // the clock (not under attacker keys), with their tags: by hand 1, from the guild 2.
    std::vector<int32_t> defenderTags;
    for (const auto& [time, type] : video.events) {
        if (type != VideoMgr::kEventDrop || VideoMgr::isAttackerKey(time)) continue;
        EXPECT_EQ(time, 1260);
        // One lookup gathers all drops of that time, hence the break: a second drop event at 1260
        // would add the same tags again.
        for (auto [at, last] = video.drops.equal_range(time); at != last; ++at) defenderTags.push_back(at->second.tag);
        break;
    }
    EXPECT_EQ(defenderTags, (std::vector<int32_t>{1, 2}));
    std::vector<int32_t> moat;
    for (const auto& [time, state] : video.moatSpells) moat.push_back(state);
    EXPECT_EQ(moat, (std::vector<int32_t>{VideoMgr::kMoatBurnStarted, VideoMgr::kMoatSpellEnded}));
    // Each tick adds 60 to the clock, so 25 ticks would end at 1500.
    EXPECT_EQ(live.outcome.clock, int32_t(60 * battle_->ticks()));
    EXPECT_GT(live.outcome.result, 0) << "buildings fell";
    EXPECT_FALSE(live.outcome.destroyed.empty());
    ASSERT_TRUE(VideoMgr::instance().saveVideo(1, nullptr));

    for (int replay = 1; replay <= 2; ++replay) {
        SCOPED_TRACE("replay " + std::to_string(replay));
        ASSERT_TRUE(battle_->startReplay("1.video"));
        const RouteRun again = fightToEnd(*battle_);
        // Equal lengths must hold before the loop, which indexes both runs by the live run's size.
        ASSERT_EQ(again.digests.size(), live.digests.size()) << "stopped at the recorded clock";
        for (size_t i = 0; i < live.digests.size(); ++i) {
            ASSERT_EQ(again.digests[i], live.digests[i]) << "tick " << i + 1;
        }
        EXPECT_EQ(again.outcome.clock, live.outcome.clock);
        EXPECT_EQ(again.outcome.result, live.outcome.result);
        EXPECT_EQ(again.outcome.stars, live.outcome.stars);
        EXPECT_EQ(again.outcome.percentage, live.outcome.percentage);
        EXPECT_EQ(again.outcome.plundered, live.outcome.plundered);
        EXPECT_EQ(again.outcome.destroyed, live.outcome.destroyed);
    }
}

// Inputs made between two ticks wait for the next one, and none is taken while a
// video plays.
TEST_F(RouteBattleTest, DefenderInputsWaitForTheNextTick) {
    VideoMgr& video = VideoMgr::instance();
    battle_->startLive();
    video.queueDefenderSpell(kestrel::HashString("StrengthenSpell").id(), 0, 12.0f, 13.0f);
    video.queueMoatSpell(VideoMgr::kMoatBurnStarted);
    video.queueMoatSpell(VideoMgr::kMoatSpellEnded);
    // Three calls leave two entries: the defender spell and the moat's start count, the moat's end
    // does not.
    EXPECT_EQ(video.queuedInputs(), 2u) << "only a start is an input";
    EXPECT_TRUE(video.events.empty()) << "nothing made before the tick";
    battle_->tick();
    EXPECT_EQ(video.queuedInputs(), 0u);
    // Both events carry the time 60, so only their sequence in the container shows which was made
    // first.
    std::vector<std::pair<int32_t, int32_t>> made(video.events.begin(), video.events.end());
    EXPECT_EQ(made, (std::vector<std::pair<int32_t, int32_t>>{{60, VideoMgr::kEventDefenderSpell},
                                                             {60, VideoMgr::kEventMoatSpell}}))
        << "made at the tick, in the order given";
    ASSERT_EQ(video.moatSpells.size(), 1u);
    EXPECT_EQ(video.moatSpells.begin()->second, VideoMgr::kMoatBurnStarted);
    video.playing = 1;
    video.queueControlFire({1.0f, 2.0f});
    video.queueDefenderSpell(1, 0, 3.0f, 4.0f);
    EXPECT_EQ(video.queuedInputs(), 0u);
    // The manager is shared by the whole process, so the flag set by hand is cleared by hand.
    video.playing = 0;
}

}  // namespace
