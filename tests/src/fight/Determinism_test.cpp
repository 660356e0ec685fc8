#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/data/DataCenter.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightDigest.h"
#include "src/fight/obj/bullets/BulletBase.h"
#include "src/fight/obj/traps/TrapAgent.h"
#include "src/scenes/battle/BattleScene.h"
#include "src/scenes/battle/ScriptedBattle.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;
using ::testing::Contains;
using ::testing::HasSubstr;

std::string hex(uint64_t digest) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, digest);
    return text;
}

// Runs battles to their end, a digest a tick; what each tick also shows is given to
// `watch`.
class BattleRun {
public:
    std::vector<uint64_t> run(ScriptedBattle& battle, uint64_t period, const std::function<void()>& watch = {}) {
        std::vector<uint64_t> digests;
        FightModel::instance().setTickEndHook([&digests, &watch] {
            digests.push_back(fightDigest());
            if (watch) watch();
        });
        battle.start();
        while (battle.tick(period)) {
        }
        FightModel::instance().setTickEndHook(nullptr);
        return digests;
    }
};

// The fixture base: the town hall, two defences, a store, a worker hut, a row of moat
// pieces, a trap and an air ship stored in the base (tag 9191); walkers, a flyer and
// the healer dropped at set times.
class ReplayTest : public FightTest, protected BattleRun {
protected:
    ScriptedBattle battle_{[this](const std::string& name) { return record(name.c_str()); },
                           {{"TownHall", 20, 20},
                            {"Tower", 10, 24},
                            {"Cannon", 28, 12},
                            {"CrystalStorage", 14, 12},
                            {"WorkerHut", 26, 26},
                            {"Moat", 8, 31},
                            {"Moat", 9, 31, 1},
                            {"Moat", 10, 31, 2},
                            {"Moat", 11, 31},
                            {"OilTrap", 30, 30},
                            {"AirShip", 5, 35, 0, kStoredTroopMark}},
                           {{60, "Infantry", 2, 2},
                            {120, "Infantry", 37, 3},
                            {300, "Griffin", 3, 37},
                            {360, "Oracle", 3, 3},
                            {600, "Archers", 37, 37},
                            {900, "BountyHunter", 20, 2, 0}},
                           3000};
};

TEST_F(ReplayTest, TheSameBattleGivesTheSameDigestsEveryTick) {
    const std::vector<uint64_t> first = run(battle_, 50);
    ASSERT_TRUE(battle_.over());
    EXPECT_LT(battle_.ticks(), 3000u) << "the battle came to its end";
    EXPECT_GT(FightResult::instance().destroyedBuildings, 0);
    EXPECT_GT(std::set<uint64_t>(first.begin(), first.end()).size(), first.size() / 2) << "the state moves";

    // Again after the scene's reset: the registration numbers start over (the town
    // hall, placed first, is held by the registry even once its ruin let it go), and a
    // tick of the loop at 60 ms simulates what one at 50 did.
    const std::vector<uint64_t> second = run(battle_, 60);
    ASSERT_NE(AgentRegistry::instance().townHall(), nullptr);
    EXPECT_EQ(AgentRegistry::instance().townHall()->registration, 0);
    const std::vector<uint64_t> third = run(battle_, 50);
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first);
}

// Ten archers against one tower: the tower shoots them one by one and they take it
// down, the same every time, in any process.
TEST_F(FightTest, TenArchersAgainstOneTowerEndAlikeEveryTime) {
    std::vector<ScriptedBattle::Drop> archers;
    for (int32_t i = 0; i < 10; ++i) archers.push_back({60 + 60 * i, "Archers", 10 + i, 10});
    ScriptedBattle battle([this](const std::string& name) { return record(name.c_str()); }, {{"Tower", 18, 18}},
                          archers, 3000);
    battle.setResultFunction("Battle.over");
    kestrel::ScriptSystem::instance().evaluateString(
        "Battle = {} function Battle.over(reason) calls[#calls + 1] = 'over ' .. reason end");
    BattleRun runner;
    const std::vector<uint64_t> first = runner.run(battle, 60);
    ASSERT_TRUE(battle.over());
    EXPECT_THAT(calls(), Contains("over 2")) << "nothing left to destroy";
    EXPECT_EQ(FightResult::instance().attackersDead, 3);
    const std::vector<uint64_t> second = runner.run(battle, 60);
    EXPECT_EQ(second, first);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), 123u);
    EXPECT_EQ(hex(first.back()), "f28a210cdbc70fa7");
}

std::string sampleAsset(const std::string& name) {
    std::ifstream in(std::string(SKYFORT_SOURCE_DIR "/assets/") + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The battle scene's sample, from the program's own tables: a tower of each bullet
// kind, a chain unit, bomb, oil, teleport and sky traps, a burning moat row, the four
// buffs (heal and berserk ending in one tick) and a control-fire tap. The final digest
// is the one the program's scene writes as its last line (optimised builds alike).
TEST_F(FightTest, TheSampleMixedBattleEndsAlikeEveryTime) {
    for (const char* name : {"datafiles/battle/tables.xml", "datafiles/battle/buildings.csv",
                             "datafiles/battle/units.csv", "datafiles/fight/config.xml"}) {
        const std::string text = sampleAsset(name);
        ASSERT_FALSE(text.empty()) << name;
        ASSERT_TRUE(folders_.writeBundle(name, text)) << name;
    }
    ASSERT_TRUE(FightConfig::instance().load(FightConfig::kFile));
    auto data = std::make_unique<DataCenter>();
    ASSERT_TRUE(BattleScene::loadTables(*data));
    std::unique_ptr<ScriptedBattle> battle = BattleScene::makeBattle(*data);
    std::set<int32_t> bulletKinds;
    size_t mostBuffs = 0;
    bool trapWentOff = false;
    const auto watch = [&] {
        for (const auto& bullet : FightModel::instance().bullets().bullets()) bulletKinds.insert(bullet->bulletKind);
        mostBuffs = std::max(mostBuffs, SpellEffectMgr::instance().liveBuffs().size());
        for (const auto& trap : AgentRegistry::instance().traps()) {
            if (const TrapAgent* t = dynamic_cast<const TrapAgent*>(trap.get()); t && t->removed) trapWentOff = true;
        }
    };
    BattleRun runner;
    const std::vector<uint64_t> first = runner.run(*battle, 60, watch);
    ASSERT_TRUE(battle->over());
    EXPECT_THAT(bulletKinds, ::testing::IsSupersetOf({BulletBase::kSingle, BulletBase::kBomb, BulletBase::kChain,
                                                      BulletBase::kLaser}));
    EXPECT_GE(mostBuffs, 2u);
    EXPECT_TRUE(trapWentOff);
    const std::vector<uint64_t> second = runner.run(*battle, 60);
    EXPECT_EQ(second, first) << "after the fight model's reset";
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), 443u);
    EXPECT_EQ(hex(first.back()), "9c7955f251b5db4f");
    battle.reset();
}

}  // namespace
