/*
 * Checks the text, number and ordering helpers of the interface by comparing literal inputs with
 * exact expected outputs. Tests of helpers that read translated words or call Lua run on
 * HelpersTest, which starts a game and empties the word caches before and after each test; the
 * others are plain tests that need no running game. Many rows probe the edges of a range, since
 * the helpers answer bad input with a fallback value such as an empty text, zero or a default
 * index.
 */
#include "src/ui/FormatHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Variant.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/VariantDatabase.h"
#include "tests/support/GameFixture.h"

namespace {

using skyfort::test::GameTest;

uint32_t id(const char* name) { return kestrel::HashString(name).id(); }

// The game running with the sample unit words of the fixture's English texts
// (" days", " hours", " min", " s") and Lua, the word caches empty.
class HelpersTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A skip raised in the base set-up only returns from that function, so without this check
        // the rest would go on to start a game for a skipped test.
        if (IsSkipped()) return;
        writeBundle("datafiles/language/ZHO.mlt", skyfort::test::languageFile(skyfort::test::chineseTexts()));
        writeBundle("datafiles/ui/gui.cfg", "<gui/>");
        startWithScripts();
        // Both files are there, so the game started in Chinese.
        kestrel::Kestrel::setLanguage("ENG");
        // Words fetched while the game was starting in Chinese would otherwise stay cached and
        // turn up in the English expectations.
        clearWordCaches();
    }
    void TearDown() override {
        clearWordCaches();
        GameTest::TearDown();
    }
};

// The largest non-zero unit comes first, then the next non-zero one, and the rest is dropped:
// 90061 seconds is 1 day, 1 hour, 1 minute and 1 second but shows only days and hours. Units of
// zero are passed over, so 86401 goes straight from days to seconds. Negative spans count as zero.
TEST_F(HelpersTest, TimeSpansHaveAtMostTwoUnits) {
    const struct {
        int seconds;
        const char* text;
    } rows[] = {
        {86400, "1 days"},
        {86401, "1 days1 s"},
        {86400 + 60, "1 days1 min"},
        {86400 + 3600 + 60 + 1, "1 days1 hours"},
        {3600, "1 hours"},
        {3661, "1 hours1 min"},
        {59, "59 s"},
        {0, "0 s"},
        {-5, "0 s"},
    };
    for (const auto& row : rows) EXPECT_EQ(formatTimeSpan(row.seconds), row.text) << row.seconds;
}

TEST_F(HelpersTest, UnitWordsAreFetchedAgainAfterClearingTheCaches) {
    EXPECT_EQ(formatTimeSpan(60), "1 min");
    kestrel::Kestrel::setLanguage("ZHO");
    EXPECT_EQ(formatTimeSpan(60), "1 min") << "the words stay until the caches are cleared";
    clearWordCaches();
    EXPECT_EQ(formatTimeSpan(60), "1\xE5\x88\x86");
    // The settings screen's change of language goes through the home screen's refresh.
    AppGame* app = AppGame::instance();
    app->initLogic();
    app->setLanguage(0);
    EXPECT_EQ(formatTimeSpan(60), "1 min");
}

// Careers run from 1 to 4, join types from 0 to 2 and star counts from 0 to 3. Values outside give
// an empty word, or for stars the same text as a count of 0. In the glyph text each star earned
// raises one digit by 2, from the left: 323, 523, 543, 545.
TEST_F(HelpersTest, GuildWordsAndStarTextsOutOfRange) {
    const struct {
        std::string got;
        const char* want;
    } rows[] = {
        {guildCareerText(0), ""},        {guildCareerText(1), "Member"}, {guildCareerText(4), "Leader"},
        {guildCareerText(5), ""},        {guildCareerText(-1), ""},      {guildJoinTypeText(0), "Open"},
        {guildJoinTypeText(2), "Closed"}, {guildJoinTypeText(3), ""},    {guildJoinTypeText(0xFFFFFFFFu), ""},
        {starMaskText(0), "000"},        {starMaskText(1), "100"},       {starMaskText(2), "110"},
        {starMaskText(3), "111"},        {starMaskText(4), "000"},       {starMaskText(-1), "000"},
        {starGlyphText(0), "323"},       {starGlyphText(1), "523"},      {starGlyphText(2), "543"},
        {starGlyphText(3), "545"},       {starGlyphText(4), "323"},      {starGlyphText(-2), "323"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].got, rows[i].want) << "row " << i;
}

// The first three checks must run before runLua defines the functions, because they pin the
// fallback each helper returns when its function is absent.
TEST_F(HelpersTest, ScriptBackedValuesWithAndWithoutTheirFunctions) {
    EXPECT_EQ(getTotalExpByLevel(4), 1);
    EXPECT_EQ(resourceToGems(100), 999999);
    EXPECT_EQ(timeToGems(60), 0);
    runLua("UserData = {} function UserData.getTotalExpByLevel(l) return l * 100 end "
           "FuncUtil = {} function FuncUtil.resourceToGems(n) return n / 10 end "
           "function FuncUtil.timeToGems(s) return s + 1 end");
    // The helper passes level 4 to Lua as 5, and 5 * 100 gives 500.
    EXPECT_EQ(getTotalExpByLevel(4), 500) << "the scripts count levels from 1";
    EXPECT_EQ(resourceToGems(100), 10);
    EXPECT_EQ(timeToGems(60), 61);
}

// Hours are neither wrapped at a day nor limited to two digits, so 360000 seconds reads as 100
// hours.
TEST(Helpers, ClocksAndGroupedNumbers) {
    const struct {
        int seconds;
        const char* text;
    } clocks[] = {
        {3725, "01:02:05"}, {359999, "99:59:59"}, {360000, "100:00:00"}, {59, "00:00:59"},
        {1, "00:00:01"},    {0, "00:00:00"},      {-1, "00:00:00"},
    };
    for (const auto& row : clocks) EXPECT_EQ(formatClock(row.seconds), row.text) << row.seconds;

    const struct {
        uint32_t value;
        const char* text;
    } numbers[] = {
        {0, "0"},           {999, "999"},           {1000, "1 000"},
        {100000, "100 000"}, {123456, "123 456"},   {1234567, "1 234 567"},
        {100000000, "100 000 000"}, {4294967295u, "4 294 967 295"},
    };
    for (const auto& row : numbers) EXPECT_EQ(formatThousands(row.value), row.text) << row.value;
    EXPECT_EQ(intToString(-42), "-42");
    EXPECT_EQ(uintToString(4294967295u), "4294967295");
}

TEST(Helpers, TrimSpacesTakesOnlyOuterBlanks) {
    EXPECT_EQ(trimSpaces("  a b  "), "a b");
    EXPECT_EQ(trimSpaces("\t a b \t"), "\t a b \t");
    // Trimming stops at the first character that is not a space, so the tabs stay although they
    // are blanks too.
    EXPECT_EQ(trimSpaces(" \ta\t "), "\ta\t");
    EXPECT_EQ(trimSpaces("    "), "");
    EXPECT_EQ(trimSpaces(""), "");
    EXPECT_EQ(trimSpaces(nullptr), "");
}

// Text is read in fixed steps of two characters. A pair whose first character is no digit is
// dropped whole, while a bad or absent second one leaves the first as the value: "a z1" splits
// into "a ", giving 0x0A, and "z1", giving nothing.
TEST(Helpers, Hexadecimal) {
    const struct {
        const char* text;
        std::vector<uint8_t> bytes;
        const char* why;
    } rows[] = {
        {"0a1B", {0x0A, 0x1B}, "either case"},
        {"zz10", {0x10}, "a pair without digits gives nothing"},
        {"", {}, "nothing"},
        {"abc", {0xAB, 0x0C}, "a last lone digit"},
        {"a z1", {0x0A}, "a pair's leading digit alone"},
        {"ffFF00", {0xFF, 0xFF, 0x00}, "the ends of the range"},
    };
    for (const auto& row : rows) EXPECT_EQ(hexToBytes(row.text), row.bytes) << row.why;

    const uint8_t bytes[] = {0x05, 0xAB, 0x00, 0xFF};
    EXPECT_EQ(bytesToHex(bytes, sizeof bytes), "05ab00ff");
    std::string out = "x:";
    appendHex(out, bytes, sizeof bytes);
    EXPECT_EQ(out, "x:05ab00ff");
    // A null pointer gives an empty text even when the length is not zero.
    EXPECT_EQ(bytesToHex(nullptr, 3), "");
    std::vector<uint8_t> all(256);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(hexToBytes(bytesToHex(all.data(), all.size())), all);
}

TEST(Helpers, TroopOrder) {
    const char* const names[] = {"Infantry", "Archers", "BountyHunter", "IntrepidPioneer", "WindSpirit", "Oracle",
                                 "Griffin", "Treants", "FireBallSpell", "HealingSpell", "BerserkSpell"};
    for (int rank = 0; rank < 11; ++rank) EXPECT_EQ(troopDisplayRank(id(names[rank])), rank) << names[rank];
    // Unlisted types share rank 0 with "Infantry", so a rank of 0 does not prove that a type is in
    // the order.
    EXPECT_EQ(troopDisplayRank(id("StrengthenSpell")), 0);
    EXPECT_EQ(troopDisplayRank(id("IceSpell")), 0);
    EXPECT_EQ(troopDisplayRank(250), 0);

    // Types outside the order sort with "Infantry"; the sort is not stable, and this is
    // where its steps leave each entry.
    std::vector<TroopEntry> list = {
        {id("HealingSpell"), 1, 0}, {id("Archers"), 1, 0},       {id("Infantry"), 1, 0},
        {id("StrengthenSpell"), 1, 0}, {id("Griffin"), 1, 0},    {id("Infantry"), 2, 0},
        {id("FireBallSpell"), 1, 0}, {id("IceSpell"), 3, 0},     {id("Archers"), 2, 0},
    };
    // The last argument is the index of the final entry, not the count. The differing counts tell
    // entries of the same type apart, which lets the expected list pin the order of ties.
    sortTroopEntries(list, 0, static_cast<int>(list.size()) - 1);
    const std::vector<std::pair<const char*, int>> sorted = {
        {"IceSpell", 3}, {"Infantry", 2}, {"Infantry", 1}, {"StrengthenSpell", 1}, {"Archers", 2},
        {"Archers", 1},  {"Griffin", 1},  {"FireBallSpell", 1}, {"HealingSpell", 1},
    };
    // A differing size has to end the test here, as the loop indexes both lists by the expected
    // length.
    ASSERT_EQ(list.size(), sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(list[i].type, id(sorted[i].first)) << "place " << i;
        EXPECT_EQ(list[i].count, sorted[i].second) << "place " << i;
    }

    // Only the range given moves; a range reaching past the list is cut to it.
    std::vector<TroopEntry> part = {{id("Griffin"), 1, 0}, {id("Oracle"), 1, 0}, {id("Archers"), 1, 0}};
    // The range 1 to 10 is cut to 1 to 2. "Griffin" has rank 6 and would move last in a full sort,
    // but it stays at place 0.
    sortTroopEntries(part, 1, 10);
    EXPECT_EQ(part[0].type, id("Griffin"));
    EXPECT_EQ(part[1].type, id("Archers"));
    EXPECT_EQ(part[2].type, id("Oracle"));
}

TEST(Helpers, ObjectClassIndexOfARecord) {
    DataCenter data;
    auto add = [&data](const char* name, const char* className) {
        auto* record = new VariantDatabase();
        record->setId(id(name));
        kestrel::Variant value;
        value.setString(className);
        record->setValue({DataKeys::Class, 0}, value);
        data.addObject(record);
    };
    add("Tower", "Defenses");
    add("Castle", "TownHall");
    add("Statue", "Statues");
    add("Lower", "defenses");
    EXPECT_EQ(objectClassIndex(&data, id("Tower")), 5);
    EXPECT_EQ(objectClassIndex(&data, id("Castle")), 0);
    // A class outside the known ones gives 11, the same answer as for an id without a record or a
    // null data center.
    EXPECT_EQ(objectClassIndex(&data, id("Statue")), 11);
    EXPECT_EQ(objectClassIndex(&data, id("Lower")), 11) << "the class compares exactly";
    EXPECT_EQ(objectClassIndex(&data, id("Nothing")), 11);
    EXPECT_EQ(objectClassIndex(nullptr, id("Tower")), 11);
    // No world is loaded yet.
    EXPECT_EQ(objectClassIndex(id("Tower")), 11);
}

}  // namespace
