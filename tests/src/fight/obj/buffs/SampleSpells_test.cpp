// The game's sample spells, as each camp's production table gives them to the player
// (assets/datafiles/data/<camp>/production.csv), cast by the attacker in a battle: the
// fire ball, the healing and the berserk each have their effect from the columns the
// battle reads.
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
    void cast(const char* spell, float x, float y) {
        const IDatabaseObject* record = sample_->data(fighttest::id(spell));
        ASSERT_NE(record, nullptr) << spell;
        SpellEffectMgr::instance().useSpell(fighttest::id(spell), record, 0, 1, 1, x, y);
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

}  // namespace
