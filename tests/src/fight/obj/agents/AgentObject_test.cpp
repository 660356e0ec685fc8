/*
 * Covers what an agent does when it is hit, healed, killed, measured against or aimed at. Damage
 * goes through takeDamage, which changes the hit points, reports to the bar and, at zero, leads to
 * the death that frees cells, counts the loss and informs the object. The geometry tests place
 * agents by hand and compare distances and aim points with a footprint shrunk by a margin. Reading
 * views() also empties it, so each check sees just what was reported since the one before.
 */
#include "src/fight/obj/agents/AgentObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "src/fight/obj/agents/TargetingSystem.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The bar gets the new fraction and the previous lastDamageFraction, which is replaced only
// afterwards. A hit of 100 on 300 of 500 shows 200 / 500 = 0.4 with the old 0.25, then stores 100
// / 500 = 0.2. A heal shows its fraction before the cap: 490 + 50 = 540 gives 1.08, while hp ends
// at 500.
TEST_F(FightTest, DamageHealsCapsAndKillsOnce) {
    FightModel::instance().setState(FightModel::kStateRunning);
    AgentObject* store = building("CrystalStorage", 10, 10);  // 500 hit points
    ASSERT_EQ(store->maxHp, 500);
    struct Row {
        const char* what;
        float hpBefore;
        float lastBefore;
        float damage;
        float hp;
        float last;
        const char* bar;  // the bar's fraction and the last fraction shown, or nothing
    } rows[] = {
        {"0 changes nothing, not even the bar", 300, 0.25f, 0, 300, 0.25f, nullptr},
        {"a hit", 300, 0.25f, 100, 200, 0.2f, "hitPoints CrystalStorage 0 2 0.4 0.25"},
        {"a heal caps at the most", 490, 0, -50, 500, -0.1f, "hitPoints CrystalStorage 0 2 1.08 0"},
    };
    for (const Row& row : rows) {
        // Both values are set afresh for each row, so no row depends on the result of the one
        // before.
        store->hp = row.hpBefore;
        store->lastDamageFraction = row.lastBefore;
        store->takeDamage(nullptr, row.damage);
        EXPECT_FLOAT_EQ(store->hp, row.hp) << row.what;
        EXPECT_FLOAT_EQ(store->lastDamageFraction, row.last) << row.what;
        if (row.bar) {
            EXPECT_THAT(views(), ElementsAre(row.bar)) << row.what;
        } else {
            EXPECT_THAT(views(), IsEmpty()) << row.what;
        }
    }

    // Damage equal to the hit points kills, once.
    store->hp = 120;
    // Two attackers are counted so that the single decrease at death can be told from a second
    // one.
    store->fireCount = 2;
    store->takeDamage(nullptr, 120);
    EXPECT_EQ(store->dead, 1);
    EXPECT_FLOAT_EQ(store->hp, 0);
    // A killing blow stores 1, not its share of the hit points, which would be 120 / 500 = 0.24.
    EXPECT_FLOAT_EQ(store->lastDamageFraction, 1.0f);
    EXPECT_EQ(store->fireCount, 1);
    EXPECT_THAT(views(), ElementsAre("hitPoints CrystalStorage 0 2 0 -0.1", "destroyed CrystalStorage"));
    EXPECT_THAT(calls(), ElementsAre("setDestroyBulding " + std::to_string(fighttest::id("CrystalStorage"))));
    EXPECT_EQ(FightResult::instance().destroyedBuildings, 1);
    // Both ways into a death are tried again on the dead agent, by die() and by more damage.
    // Neither may lower fireCount, report a view or count the building again.
    store->die();
    store->takeDamage(nullptr, 50);
    EXPECT_EQ(store->fireCount, 1) << "a second death changes nothing";
    EXPECT_THAT(views(), IsEmpty());
    EXPECT_EQ(FightResult::instance().destroyedBuildings, 1);
    EXPECT_EQ(MapGrid::instance().cellAt(11, 11)->agent, nullptr) << "its cells are free";
}

// What the battle asks reaches the object itself, even one without a scene node: a
// hit lends it a bar and marks it damaged, and its death leaves it destroyed, its bar
// given back and its agent let go (the registry still holds the agent).
TEST_F(FightTest, HitsAndDeathsReachTheObject) {
    FightModel::instance().setState(FightModel::kStateRunning);
    AgentObject* store = building("CrystalStorage", 10, 10);
    GameObject* object = store->gameObject;
    ASSERT_NE(object, nullptr);
    store->takeDamage(nullptr, 100);
    EXPECT_TRUE(object->isDamaged());
    EXPECT_NE(object->bloodbar(), nullptr);
    EXPECT_NE(object->getStatus(), uint32_t(STATUS_DESTROYED));

    // Keeps the agent alive by a reference of the test's own, because store is still read after
    // the object has let it go.
    const kestrel::ref_ptr<AgentObject> held = store;
    store->takeDamage(nullptr, store->hp);
    EXPECT_EQ(object->getStatus(), uint32_t(STATUS_DESTROYED));
    EXPECT_EQ(object->bloodbar(), nullptr);
    EXPECT_EQ(object->agent(), nullptr);
    EXPECT_EQ(store->gameObject, nullptr);
    EXPECT_TRUE(AgentRegistry::instance().buildings().contains(store)) << "until the registry's next walk";
}

// With a most of 0 the fractions would divide by zero, so they must come out as 0. The hit points,
// 10 - 4 = 6, are above that most and are cut to 0 as well.
TEST_F(FightTest, AHitPointRecordOfZeroShowsAndCountsZero) {
    AgentObject* moat = building("Moat", 5, 5);  // no hit points in its record
    ASSERT_EQ(moat->maxHp, 0);
    moat->hp = 10;
    moat->takeDamage(nullptr, 4);
    EXPECT_FLOAT_EQ(moat->hp, 0) << "at or above a most of 0";
    EXPECT_FLOAT_EQ(moat->lastDamageFraction, 0);
    EXPECT_THAT(views(), ElementsAre("hitPoints Moat 0 2 0 0"));
}

// The troop mark is put on the object before attachAI makes the agent. Such an agent still dies,
// but keeps its cells, adds nothing to the destroyed count and makes no call.
TEST_F(FightTest, MarkedObjectsKeepTheirCellsAndAreNotCounted) {
    FightModel::instance().setState(FightModel::kStateRunning);
    GameObject* stored = object("Vault");
    stored->setCoord({21, 21, true}, false);
    stored->setUserData(kStoredTroopMark);
    stored->attachAI(2);
    AgentObject* agent = stored->agent();
    ASSERT_NE(agent, nullptr);
    agent->markerFlags = AgentObject::kInRangeMark | AgentObject::kControlFireMark;
    agent->die();
    EXPECT_EQ(agent->dead, 1);
    EXPECT_EQ(MapGrid::instance().cellAt(20, 20)->agent, agent) << "the cells stay";
    EXPECT_EQ(FightResult::instance().destroyedCount, 0);
    EXPECT_THAT(calls(), IsEmpty());
    // Two flags were set, yet three animations are stopped, and no "destroyed" view is reported.
    EXPECT_THAT(views(), ElementsAre("stopAnimation Vault circle_red", "stopAnimation Vault circle_bule",
                                     "stopAnimation Vault ctlfire"))
        << "its markers go all the same";
    EXPECT_EQ(agent->markerFlags, 0u);
}

// A building is measured to the edges of its shrunken box, axis by axis, and the squares are
// added. Pairs that never fight get the largest float, so they lose every comparison for the
// nearest.
TEST_F(FightTest, FootprintDistances) {
    AgentObject* store = building("CrystalStorage", 10, 10);  // centre (11.5, 11.5)
    AgentObject* camp = building("MilitaryCamp", 20, 20);     // a 5 keeps a core of 3: centre (22.5, 22.5)
    AgentObject* tower = building("Tower", 30, 2);
    AgentObject* walker = unit("Infantry", 0, 0);
    AgentObject* other = unit("Infantry", 0, 0);
    // Half the core of 3 less two margins: 1.15, so the store's box runs from 10.35 to 12.65. From
    // (9, 11.5) the gap is 1.35 and the square 1.8225. Inside the box the distance is not zero
    // except at the centre: from y = 11.6 it is 1.05 to the high edge, squared 1.1025.
    const float e = 1.5f - (0.2f + 0.15f);
    struct Row {
        const char* what;
        AgentObject* from;
        XPoint<float> at;
        AgentObject* to;
        float expected;
    } rows[] = {
        {"at the centre", walker, {11.5f, 11.5f}, store, 0.0f},
        {"inside, toward high y", walker, {11.5f, 11.6f}, store, (11.6f - (11.5f + e)) * (11.6f - (11.5f + e))},
        {"left of the box", walker, {9.0f, 11.5f}, store, (11.5f - e - 9.0f) * (11.5f - e - 9.0f)},
        {"below and left", walker, {9.0f, 9.0f}, store, 2 * (11.5f - e - 9.0f) * (11.5f - e - 9.0f)},
        {"a footprint of 5", walker, {22.5f, 25.0f}, camp, (25.0f - (22.5f + e)) * (25.0f - (22.5f + e))},
        {"unit to unit", walker, {3.0f, 4.0f}, other, 3.0f * 3.0f + 4.0f * 4.0f},
        {"tower to unit", tower, {31.5f, 3.5f}, other, 31.5f * 31.5f + 3.5f * 3.5f},
        {"tower to building: never", tower, {31.5f, 3.5f}, store, 3.4028235e38f},
        {"building to unit: never", store, {11.5f, 11.5f}, walker, 3.4028235e38f},
    };
    for (const Row& row : rows) {
        row.from->position = row.at;
        // The unit rows expect their target at the origin, which is not where a unit made at cell
        // (0, 0) stands.
        other->position = {0.0f, 0.0f};
        EXPECT_FLOAT_EQ(row.from->distanceSqTo(*row.to), row.expected) << row.what;
    }
}

// A melee unit aims at the solid box beside it, spread along the edge by one number
// of the battle's sequence: 26 gives 6 x 0.0525 to the low side.
TEST_F(FightTest, AttackPoints) {
    AgentObject* store = building("CrystalStorage", 10, 10);
    AgentObject* walker = unit("Infantry", 0, 0);
    AgentObject* archer = unit("Archers", 0, 0);
    // The margin is smaller than for distances: 1.2, so the box runs from 10.3 to 12.7. The first
    // row expects (10.3, 11 - 0.315 = 10.685).
    const float e = 1.5f - (0.2f + 0.1f);
    struct Row {
        const char* what;
        AgentObject* from;
        XPoint<float> at;
        XPoint<float> expected;
        int32_t draws;
    } rows[] = {
        {"left of the box: on its left edge, spread", walker, {8.0f, 11.0f}, {11.5f - e, 11.0f - 6 * 0.0525f}, 1},
        {"below the box: on its low edge", walker, {11.0f, 8.0f}, {11.0f - 6 * 0.0525f, 11.5f - e}, 1},
        {"beyond a corner: the corner", walker, {14.0f, 14.0f}, {11.5f + e, 11.5f + e}, 1},
        {"a ranged unit aims at the centre", archer, {8.0f, 11.0f}, {11.5f, 11.5f}, 0},
    };
    // The archer shoots: a bullet id above 0 makes it a ranged soldier.
    archer->getTargetingSystem()->bulletId = 1;
    for (const Row& row : rows) {
        // Starting from the first entry gives each row the same number, 26, and makes the cursor
        // afterwards equal to the count of draws.
        MoveRand::getSingleton() = 0;
        row.from->position = row.at;
        XPoint<float> out{-1.0f, -1.0f};
        row.from->attackPoint(*store, out);
        EXPECT_FLOAT_EQ(out.x, row.expected.x) << row.what;
        EXPECT_FLOAT_EQ(out.y, row.expected.y) << row.what;
        // The count matters as much as the point: one draw more or less would shift all later
        // numbers of a replayed battle. The corner takes its number although it is not spread; the
        // centre takes none.
        EXPECT_EQ(MoveRand::getSingleton(), row.draws) << row.what;
    }
}

// The count goes 1, 2, 1, 2, and the effect is attached a single time. A unit is counted in the
// same way but gets no effect.
TEST_F(FightTest, TheFireEffectIsAttachedOnceAndNotToUnits) {
    AgentObject* store = building("CrystalStorage", 10, 10);
    AgentObject* tower = building("Tower", 20, 20);
    AgentObject* walker = unit("Infantry", 2, 2);
    AgentObject::setFireTarget(store, tower, true);
    AgentObject::setFireTarget(store, tower, true);
    AgentObject::setFireTarget(store, tower, false);
    AgentObject::setFireTarget(store, tower, true);
    EXPECT_EQ(store->fireCount, 2);
    AgentObject::setFireTarget(walker, tower, true);
    EXPECT_EQ(walker->fireCount, 1);
    EXPECT_THAT(calls(), ElementsAre("attachFireAtBuilding CrystalStorage"));
}

}  // namespace
