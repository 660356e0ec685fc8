/*
 * Checks spell casting and the fight configuration: tables read from XML, then spells cast through
 * SpellEffectMgr and run by update with the seconds handed in. The code under test sits in shared
 * singletons, so what one step changes is what the next step sees. A cast is followed through the
 * live buffs, the fight result, the recorded video and the script calls, which calls() hands over
 * and forgets.
 */
#include "src/fight/SpellEffectMgr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

#include "src/fight/FightConfig.h"
#include "src/fight/obj/buffs/BuffBase.h"
#include "tests/src/fight/FightFixture.h"

namespace {

using fighttest::FightTest;
using fighttest::id;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST_F(FightTest, TheConfigurationKeepsEachRecordsValues) {
    const FightConfig& config = FightConfig::instance();
    ASSERT_EQ(config.bullets().size(), 6u);
    const BulletData* chain = config.bullet(2);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->type, 3) << "the first record of an id wins";
    EXPECT_EQ(chain->move, 3);
    EXPECT_FLOAT_EQ(chain->speed, 5.0f);
    EXPECT_FLOAT_EQ(chain->value1, 1.5f);
    EXPECT_FLOAT_EQ(chain->value2, 4.0f) << "value3 does not overwrite value2";
    EXPECT_FLOAT_EQ(chain->value3, 7.0f);
    EXPECT_FLOAT_EQ(config.bullet(1)->value2, 0.0f) << "absent values are 0";
    EXPECT_EQ(config.bullet(3), nullptr);
    const BuffData* berserk = config.buff(4);
    ASSERT_NE(berserk, nullptr);
    EXPECT_FLOAT_EQ(berserk->life, 2.5f) << "milliseconds in the file";
    EXPECT_FLOAT_EQ(berserk->speed, 1.5f);
    EXPECT_FLOAT_EQ(berserk->value1, 1.5f);
    EXPECT_FLOAT_EQ(config.buff(1)->life, 3.0f);
}

// The file can be replaced by download: anything it holds gives tables, never a crash
// or a partial record of another kind.
TEST_F(FightTest, ConfigurationsFromOutsideAreTakenAsTheyCome) {
    FightConfig& config = FightConfig::instance();
    struct Row {
        const char* what;
        const char* xml;
        size_t bullets;
        size_t buffs;
    } rows[] = {
        {"no root", "<other><Bullets><b id='1'/></Bullets></other>", 0, 0},
        {"any element names, text between", "<root><Bullets>x<q id='5'/><r id='6'/></Bullets><Buffs><z/></Buffs></root>",
         2, 1},
        {"numbers out of range", "<root><Bullets><b id='99999999999' type='-99999999999' speed='1e39'/></Bullets></root>",
         1, 0},
    };
    // Each read replaces the tables of the row before, so the counts do not add up over the rows.
    // In the second row q and r give two bullets and z one buff, while the bare text x gives none.
    for (const Row& row : rows) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(row.xml)) << row.what;
        config.read(document);
        EXPECT_EQ(config.bullets().size(), row.bullets) << row.what;
        EXPECT_EQ(config.buffs().size(), row.buffs) << row.what;
    }
    // These lines look at the tables of the last row: the id 99999999999 is held at 2147483647 and
    // the type at the lowest int. That lowest value is spelled as a subtraction because 2147483648
    // does not fit an int.
    ASSERT_NE(config.bullet(2147483647), nullptr);
    EXPECT_EQ(config.bullet(2147483647)->type, -2147483647 - 1);
    // A failed load empties the tables instead of keeping the earlier ones, here for an absent
    // file and below for one that breaks off.
    EXPECT_FALSE(config.load("datafiles/fight/missing.xml"));
    EXPECT_TRUE(config.bullets().empty());
    ASSERT_TRUE(folders_.writeBundle("datafiles/fight/broken.xml", "<root><Bullets><b id='1'"));
    EXPECT_FALSE(config.load("datafiles/fight/broken.xml"));
    EXPECT_TRUE(config.bullets().empty());
    // Loads the regular file again, as the one FightConfig instance would otherwise stay empty.
    EXPECT_TRUE(config.load(FightConfig::kFile));
}

TEST_F(FightTest, ASecondBerserkRestartsTheFirst) {
    SpellEffectMgr& spells = SpellEffectMgr::instance();
    spells.useSpell(id("BerserkSpell"), record("BerserkSpell"), 0, 1, 3, 5, 5);
    spells.update(1.5f);
    spells.useSpell(id("BerserkSpell"), record("BerserkSpell"), 0, 1, 3, 9, 9);
    ASSERT_EQ(spells.liveBuffs().size(), 1u);
    const BuffBase& running = *spells.liveBuffs().begin()->second.buff;
    EXPECT_FLOAT_EQ(running.elapsed, 0.0f);
    // The second cast asked for 9, 9, but the running buff keeps its place and restarts its time
    // alone.
    EXPECT_EQ(running.dropPoint, (XPoint<float>{5, 5}));
    EXPECT_EQ(FightResult::instance().attackers.at(id("BerserkSpell")).front().count, 2) << "both are counted";
    // This is 3.0 s after the first cast but 1.5 s after the second, from which the time now
    // counts.
    spells.update(1.5f);
    EXPECT_THAT(calls(), IsEmpty()) << "2 s from the restart";
}

// Buffs run in cast order; one is freed per tick, and those after it skip that tick.
TEST_F(FightTest, BuffsEndingTogetherAreFreedOnSuccessiveTicksEarlierCastFirst) {
    SpellEffectMgr& spells = SpellEffectMgr::instance();
    const uint32_t heal = id("HealingSpell");
    spells.useSpell(heal, record("HealingSpell"), 0, 1, 7, 5, 5);
    spells.useSpell(heal, record("HealingSpell"), 0, 1, 8, 6, 6);
    // Nine ticks of 0.5 s make 4.5 s. The tenth reaches 5.0 s, when both buffs are due but one is
    // freed; the other waits for the eleventh.
    for (int i = 0; i < 9; ++i) spells.update(0.5f);
    EXPECT_THAT(calls(), IsEmpty());
    spells.update(0.5f);
    EXPECT_THAT(calls(), ElementsAre("freeEffect 7 " + std::to_string(heal)));
    spells.update(0.5f);
    EXPECT_THAT(calls(), ElementsAre("freeEffect 8 " + std::to_string(heal)));
    EXPECT_TRUE(spells.liveBuffs().empty());
}

TEST_F(FightTest, DefenderSpellsAreRecordedAndUnknownSpellsCastNothing) {
    SpellEffectMgr& spells = SpellEffectMgr::instance();
    VideoMgr& video = VideoMgr::instance();
    video.clock = 1200;
    spells.useSpell(id("HealingSpell"), record("HealingSpell"), 1, 2, 2, 7.5f, 8.5f);
    ASSERT_EQ(video.drops.count(1200), 1u);
    const VideoSoliderData& drop = video.drops.find(1200)->second;
    EXPECT_EQ(drop.type, id("HealingSpell"));
    EXPECT_EQ(drop.level, 1);
    EXPECT_EQ(drop.tag, 1);
    EXPECT_EQ(drop.race, 1);
    EXPECT_EQ(drop.skip, 0);
    EXPECT_FLOAT_EQ(drop.x, 7.5f);
    EXPECT_FLOAT_EQ(drop.y, 8.5f);
    EXPECT_EQ(video.events.find(1200)->second, VideoMgr::kEventDefenderSpell);

    video.clock = 1260;
    // The fourth argument tells the sides apart: 2 above was a defender, 1 here is an attacker.
    spells.useSpell(id("HealingSpell"), record("HealingSpell"), 1, 1, 2, 7.5f, 8.5f);
    EXPECT_EQ(video.drops.count(1260), 0u) << "an attacker's spell is recorded with its drop";

    const std::string log = fighttest::capturedLog([&] {
        spells.useSpell(id("Infantry"), record("Infantry"), 0, 2, 1, 1, 1);
    });
    EXPECT_THAT(log, HasSubstr("makes no buff"));
    // The two are the healing spells cast above, one for each side.
    EXPECT_EQ(spells.liveBuffs().size(), 2u);
    EXPECT_EQ(video.drops.size(), 1u);
    EXPECT_EQ(FightResult::instance().defenders.count(id("Infantry")), 0u);
}

}  // namespace
