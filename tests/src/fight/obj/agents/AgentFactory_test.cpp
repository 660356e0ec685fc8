/*
 * Exercises the step from a game object to its fighting counterpart: which agent class and kind an
 * object gets, where a unit lands, and what the battle's records keep of it. Objects are made
 * through the fixture's helpers or attachAI, and the results are read back from the agents and
 * from the process-wide SpellEffectMgr, FightResult and VideoMgr. The state of FightModel matters
 * and has to be set before a unit is made, since both its landing point and its recording are
 * checked against a running battle.
 */
#include "src/fight/obj/agents/AgentFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/traps/BombTrap.h"
#include "src/fight/obj/buffs/BuffBase.h"
#include "src/fight/obj/agents/BuildingAgent.h"
#include "src/fight/obj/traps/DeliverTrap.h"
#include "src/fight/obj/traps/MoatTrap.h"
#include "src/fight/obj/agents/NannyBase.h"
#include "src/fight/obj/traps/OilTrap.h"
#include "src/fight/obj/agents/People.h"
#include "src/fight/obj/traps/SkyBomb.h"
#include "src/fight/obj/agents/TowerAgent.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/world/objects/Worker.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;
using fighttest::id;

// Each row is made for side 2 and must come out held (hold 1), with the kind and the C++ class
// listed.
TEST_F(FightTest, ObjectClassesMakeTheirAgents) {
    struct Row {
        const char* name;
        bool unit;
        int32_t kind;
        const char* agentClass;
    } rows[] = {
        {"TownHall", false, 4, "building"},      {"MilitaryCamp", false, 4, "building"},
        {"CrystalStorage", false, 3, "building"}, {"Vault", false, 0, "building"},
        {"Tower", false, 2, "tower"},            {"Moat", false, 6, "moat"},
        {"OilTrap", false, 6, "oil"},            {"ExplosiveElf", false, 6, "bomb"},
        {"TransferMatrix", false, 6, "teleport"}, {"LightPillar", false, 6, "sky"},
        {"MagicMissile", false, 6, "sky"},       {"Infantry", true, 1, "soldier"},
        {"Oracle", true, 1, "healer"},           {"Worker", true, 10, "worker"},
        {"Villager", true, 13, "villager"},
    };
    int32_t i = 0;
    for (const Row& row : rows) {
        // Rows are laid out six to a line, 6 cells apart, so that even a footprint of 5 does not
        // touch its neighbour: i = 7 gives (6, 6). Units stand one cell further in on both axes.
        const int32_t x = i % 6 * 6;
        const int32_t y = i / 6 * 6;
        ++i;
        AgentObject* agent = row.unit ? unit(row.name, x + 1, y + 1, 2) : building(row.name, x, y);
        ASSERT_NE(agent, nullptr) << row.name;
        EXPECT_EQ(agent->kind, row.kind) << row.name;
        EXPECT_EQ(agent->side, 2) << row.name;
        EXPECT_EQ(agent->hold, 1) << row.name;
        // The first cast that succeeds names the class. A class must therefore be asked about
        // before any of its bases, or the base's name would hide it; a new agent class has to be
        // put in with that in mind.
        const char* made = dynamic_cast<Worker*>(agent)         ? "worker"
                           : dynamic_cast<NannyBase*>(agent)    ? "healer"
                           : dynamic_cast<People*>(agent)       ? "villager"
                           : dynamic_cast<SoldierBase*>(agent)  ? "soldier"
                           : dynamic_cast<TowerAgent*>(agent)   ? "tower"
                           : dynamic_cast<BuildingAgent*>(agent) ? "building"
                           : dynamic_cast<MoatTrap*>(agent)     ? "moat"
                           : dynamic_cast<OilTrap*>(agent)      ? "oil"
                           : dynamic_cast<BombTrap*>(agent)     ? "bomb"
                           : dynamic_cast<DeliverTrap*>(agent)  ? "teleport"
                           : dynamic_cast<SkyBomb*>(agent)      ? "sky"
                                                                : "plain";
        EXPECT_STREQ(made, row.agentClass) << row.name;
    }
    // Within OBJC_DEFENSES the id decides between a tower (2) and a trap (6). The other three
    // classes are asked with id 0 and get their kind from the class alone.
    EXPECT_EQ(agentKindFor(OBJC_DEFENSES, id("Tower")), 2);
    EXPECT_EQ(agentKindFor(OBJC_DEFENSES, id("LightPillar")), 6);
    EXPECT_EQ(agentKindFor(OBJC_SHIELD, 0), 0);
    EXPECT_EQ(agentKindFor(OBJC_UNKNOWN, 0), 0);
    EXPECT_EQ(agentKindFor(OBJC_SPELL, 0), 11);
}

// Attaching a spell leaves agent() null and instead adds one live buff, which carries the spell's
// id, the side given to attachAI and the drop point in cells. The cast also counts among the
// attackers' losses or uses in FightResult, at the object's level of 2.
TEST_F(FightTest, ASpellIsCastAtItsCellAndMakesNoAgent) {
    GameObject* spell = object("BerserkSpell", 2);
    spell->setCoord({14, 9, true}, false);
    spell->attachAI(1);
    EXPECT_EQ(spell->agent(), nullptr);
    // Has to stop the test when it fails: the next line dereferences begin(), which an empty map
    // does not allow.
    ASSERT_EQ(SpellEffectMgr::instance().liveBuffs().size(), 1u);
    const BuffBase& buff = *SpellEffectMgr::instance().liveBuffs().begin()->second.buff;
    const kestrel::Vector2F s = Coord{14, 9, true}.toScene();
    const XPoint<float> c = sceneToCell(s.x, s.y);
    EXPECT_EQ(buff.dropPoint, c);
    EXPECT_EQ(buff.spellClass, id("BerserkSpell"));
    EXPECT_EQ(buff.side, 1);
    EXPECT_EQ(buff.buffType, BuffBase::kBerserk);
    EXPECT_EQ(FightResult::instance().attackers.at(id("BerserkSpell")).front().level, 2);
}

TEST_F(FightTest, UnitsLandBesideTheirPointByStateAndKind) {
    const kestrel::Vector2F s = Coord{10, 10, true}.toScene();
    const XPoint<float> c = sceneToCell(s.x, s.y);
    AgentObject* home = unit("Infantry", 10, 10, 2);
    EXPECT_EQ(home->position, (XPoint<float>{c.x, c.y - 1.5f})) << "at home: 1.5 lower";
    FightModel::instance().setState(FightModel::kStateRunning);
    AgentObject* walker = unit("Infantry", 10, 10);
    AgentObject* flyer = unit("Griffin", 10, 10);
    EXPECT_EQ(walker->position, c);
    EXPECT_EQ(flyer->position, (XPoint<float>{c.x - 1.2f, c.y - 1.2f})) << "flyers 1.2 lower on both axes";
    // The cell is taken from the shifted position, with the fraction cut off, and not from the
    // point where the flyer was dropped.
    EXPECT_EQ(flyer->cell, (XPoint<int>{int(c.x - 1.2f), int(c.y - 1.2f)}));
}

// The rows run in order and share one counter, so a row's key depends on those before it. The
// attacker's units take numbers 0 to 4, even the marked one and the SmallTreants that are not
// recorded. The defender's unit takes the clock, 420, and the AirShip keeps key 0; neither uses up
// a number.
TEST_F(FightTest, UnitsDroppedInABattleAreKeyedAndRecorded) {
    FightModel::instance().setState(FightModel::kStateRunning);
    VideoMgr& video = VideoMgr::instance();
    video.clock = 420;
    const auto attacker = [](int32_t n) { return VideoMgr::attackerKey(n); };
    struct Row {
        const char* name;
        int32_t side;
        uint32_t tag;
        int32_t key;
        bool recorded;
    } rows[] = {
        {"Infantry", 1, 0, attacker(0), true},
        {"Griffin", 1, 2, attacker(1), true},
        // The defender's units are recorded under the clock: the replay drops them.
        {"Infantry", 2, 0, 420, true},
        {"AirShip", 1, 0, 0, false},
        {"Infantry", 1, kCampTroopMark, attacker(2), false},
        {"SmallTreants", 1, 0, attacker(3), false},
        {"Oracle", 1, 0, attacker(4), true},
    };
    for (const Row& row : rows) {
        auto* soldier = asSoldier(unit(row.name, 5, 5, row.side, 1, row.tag));
        ASSERT_NE(soldier, nullptr) << row.name;
        EXPECT_EQ(soldier->videoKey, row.key) << row.name;
        const auto found = video.drops.find(row.key);
        // Finding the key is not enough: type and tag must match too, so that an entry left by
        // another unit under the same key does not count as this row's.
        const bool recorded = found != video.drops.end() && found->second.type == id(row.name) &&
                              found->second.tag == static_cast<int32_t>(row.tag);
        EXPECT_EQ(recorded, row.recorded) << row.name << " of side " << row.side;
    }
    // Seven units were dropped, but the defender's and the AirShip drew no number, which leaves 5.
    EXPECT_EQ(video.dropCounter, 5);
    EXPECT_TRUE(VideoMgr::isAttackerKey(attacker(4)) && !VideoMgr::isAttackerKey(420));
    const VideoSoliderData& griffin = video.drops.find(attacker(1))->second;
    EXPECT_EQ(griffin.level, 1);
    EXPECT_EQ(griffin.skip, 0);
    EXPECT_EQ(griffin.race, 1);
    EXPECT_EQ(griffin.key, attacker(1));
    const kestrel::Vector2F s = Coord{5, 5, true}.toScene();
    EXPECT_FLOAT_EQ(griffin.x, s.x);
    EXPECT_FLOAT_EQ(griffin.y, s.y);
    std::vector<std::pair<int32_t, int32_t>> events(video.events.begin(), video.events.end());
    // The defender's unit was the third to land but is listed last, so the list does not follow
    // the order of the drops. The unrecorded numbers 2 and 3 have no event.
    EXPECT_THAT(events, ::testing::ElementsAre(std::pair{attacker(0), 1}, std::pair{attacker(1), 1},
                                               std::pair{attacker(4), 1}, std::pair{420, 1}));

    // A video being played records nothing; the keys are given all the same.
    video.playing = 1;
    // The counter goes on from 5 during playback, so units get the same keys as in the recorded
    // battle while the drops stay untouched.
    EXPECT_EQ(asSoldier(unit("Infantry", 5, 5))->videoKey, attacker(5));
    EXPECT_EQ(video.drops.count(attacker(5)), 0u);
}

// Reading a record hands back a separate set of values. A null record gives valid 0 and zero
// damage, and the values kept for the current race still show 50 after that read.
TEST_F(FightTest, AirShipValuesComeFromItsRecord) {
    const AirShipValues read = readAirShipValues(record("AirShip"));
    EXPECT_EQ(read.valid, 1);
    EXPECT_FLOAT_EQ(read.AttackRange, 3.0f);
    EXPECT_FLOAT_EQ(read.Damage, 50.0f);
    EXPECT_FLOAT_EQ(read.DamageRadius, 4.0f);
    EXPECT_FLOAT_EQ(read.AttackValue1, 0.0f);
    const AirShipValues missing = readAirShipValues(nullptr);
    EXPECT_EQ(missing.valid, 0) << "a race without an air ship";
    EXPECT_FLOAT_EQ(missing.Damage, 0.0f);
    EXPECT_FLOAT_EQ(airShipValues().Damage, 50.0f) << "the current race's, kept";
}

}  // namespace
