// The game's sample spells, as each camp's production table gives them to the player
// (assets/datafiles/data/<camp>/production.csv): cast by the attacker in a battle, the
// fire ball, the healing and the berserk each have their effect from the columns the
// battle reads; the strengthen and the freeze act only when the defender casts them,
// which is why the sample never offers them to the attacker.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "src/data/DataCenter.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/buffs/BuffBase.h"
#include "tests/src/fight/FightFixture.h"

namespace {

constexpr float kTick = 0.06f;

std::string sampleTable(const std::string& name) {
    std::ifstream in(std::string(SKYFORT_SOURCE_DIR "/assets/") + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SampleSpellTest : public fighttest::RunningFightTest {
protected:
    // The camp's production table, read as the game reads it.
    void loadCamp(const std::string& camp) {
        const std::string name = "datafiles/data/" + camp + "/production.csv";
        const std::string text = sampleTable(name);
        ASSERT_FALSE(text.empty()) << name;
        ASSERT_TRUE(folders_.writeBundle(name, text));
        pugi::xml_document list;
        list.append_child("t").append_attribute("file").set_value(name.c_str());
        sample_ = std::make_unique<DataCenter>();
        ASSERT_TRUE(sample_->loadSources(list));
    }
    // The attacker's (side 1) unless a side is given.
    void cast(const char* spell, float x, float y, int32_t side = 1) {
        const IDatabaseObject* record = sample_->data(fighttest::id(spell));
        ASSERT_NE(record, nullptr) << spell;
        SpellEffectMgr::instance().useSpell(fighttest::id(spell), record, 0, side, 1, x, y);
    }
    static void tick(float seconds) {
        for (float t = 0.0f; t < seconds; t += kTick) SpellEffectMgr::instance().update(kTick);
    }

    void TearDown() override {
        fighttest::RunningFightTest::TearDown();
    }

    std::unique_ptr<DataCenter> sample_;
};

TEST_F(SampleSpellTest, EachCampsSpellsTakeEffectInTheBattle) {
    for (const char* camp : {"mankind", "orc"}) {
        SCOPED_TRACE(camp);
        restartBattle();
        ASSERT_NO_FATAL_FAILURE(loadCamp(camp));

        // The fire ball burns the defence: its total of 150, half as much again on
        // buildings, once its three seconds' wait are over.
        AgentObject* store = building("CrystalStorage", 10, 10);
        ASSERT_NO_FATAL_FAILURE(cast("FireBallSpell", 11.5f, 11.5f));
        tick(2.5f);
        EXPECT_FLOAT_EQ(store->hp, 500.0f) << "the fire burns before its wait is over";
        tick(4.0f);
        EXPECT_FLOAT_EQ(store->hp, 500.0f - 150.0f * 1.5f) << "the fire ball does no damage";

        // The healing gives a hurt troop its 120 back over four seconds.
        AgentObject* giant = unit("Giant", 20, 20);
        giant->hp = 100.0f;
        ASSERT_NO_FATAL_FAILURE(cast("HealingSpell", 20.5f, 20.5f));
        tick(5.0f);
        EXPECT_FLOAT_EQ(giant->hp, 220.0f) << "the healing heals nothing";

        // Berserk makes the troops faster and hit twice as hard, then lets them go.
        AgentObject* walker = unit("Infantry", 24, 20);
        const float speed = walker->speed;
        const float damage = walker->getTargetingSystem()->damage;
        ASSERT_NO_FATAL_FAILURE(cast("BerserkSpell", 24.5f, 20.5f));
        tick(kTick);
        EXPECT_FLOAT_EQ(walker->speed, speed * 1.5f) << "berserk speeds nothing up";
        EXPECT_FLOAT_EQ(walker->getTargetingSystem()->damage, damage * 2.0f) << "berserk strengthens no blow";
        tick(5.0f);
        EXPECT_FLOAT_EQ(walker->speed, speed);
    }
}

// The attacker's strengthen and freeze change no agent; the defender's strengthen
// raises the hit points of what stands in its area for its five seconds, and the
// defender's freeze holds the raiders walking in its area when it ends.
TEST_F(SampleSpellTest, TheStrengthenAndTheFreezeActOnlyForTheDefender) {
    for (const char* camp : {"mankind", "orc"}) {
        SCOPED_TRACE(camp);
        restartBattle();
        ASSERT_NO_FATAL_FAILURE(loadCamp(camp));
        AgentObject* hall = building("TownHall", 10, 10);  // its centre at (12, 12)
        AgentObject* far = building("CrystalStorage", 30, 30);
        AgentObject* near = unit("Infantry", 12, 14);
        AgentObject* away = unit("Infantry", 30, 12);
        // Both walk.
        for (AgentObject* walker : {near, away}) walker->hold = 0;
        const int32_t hallHp = hall->maxHp;
        const int32_t walkerHp = near->maxHp;

        ASSERT_NO_FATAL_FAILURE(cast("StrengthenSpell", 12.0f, 12.0f));
        ASSERT_NO_FATAL_FAILURE(cast("IceSpell", 12.0f, 13.0f));
        tick(7.0f);
        EXPECT_EQ(SpellEffectMgr::instance().liveBuffs().size(), 0u);
        for (AgentObject* agent : {hall, far, near, away}) {
            EXPECT_EQ(agent->strengthened, 0) << "the attacker's strengthen acted";
        }
        EXPECT_EQ(near->maxHp, walkerHp);
        EXPECT_EQ(hall->maxHp, hallHp);
        EXPECT_EQ(near->hold, 0) << "the attacker's freeze acted";

        // The defender's strengthen, 0.5 more at its first level, from its first second.
        ASSERT_NO_FATAL_FAILURE(cast("StrengthenSpell", 12.0f, 12.0f, 2));
        tick(1.1f);
        EXPECT_EQ(hall->maxHp, static_cast<int32_t>(hallHp * 1.5f)) << "the defender's strengthen raised nothing";
        EXPECT_FLOAT_EQ(hall->hp, hallHp * 1.5f);
        EXPECT_EQ(far->strengthened, 0) << "out of its area";
        tick(5.0f);
        EXPECT_EQ(hall->maxHp, hallHp) << "the strengthen did not end";

        // The defender's freeze, four seconds at its first level, then the walkers in
        // its three cells stop.
        ASSERT_NO_FATAL_FAILURE(cast("IceSpell", 12.0f, 13.0f, 2));
        tick(3.5f);
        EXPECT_EQ(near->hold, 0) << "the freeze holds before it ends";
        tick(1.0f);
        EXPECT_EQ(near->hold, 1) << "the defender's freeze stopped nobody";
        EXPECT_EQ(away->hold, 0) << "out of its area";
    }
}

}  // namespace
