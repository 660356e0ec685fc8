#include "src/script/update/VersionFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;

std::string shown(const std::vector<versionfile::Entry>& entries) {
    std::string out;
    for (const versionfile::Entry& e : entries) out += "[" + e.name + "|" + e.files + "|" + e.removals + "]";
    return out;
}

// How the text splits into entries: only complete entries count, line ends vanish,
// braces nest inside a block, and the text ends at its first zero byte.
TEST(VersionFile, EntryTable) {
    struct Row {
        const char* name;
        std::string text;
        const char* entries;
    } rows[] = {
        {"two entries", R"({ {"1.0", {{"a","d","m"}}, {{"r"}}}, {"1.1", {}, {}}, })", R"([1.0|{"a","d","m"}|{"r"}][1.1||])"},
        {"line ends are skipped everywhere", "{{\"1.\r\n0\", {{\"a\"\n}}, {}}}", R"([1.0|{"a"}|])"},
        {"bytes between fields are ignored", R"(junk {x {y"v" z {f} w {r} }})", "[v|f|r]"},
        {"an entry without its removals is not one", R"({{"1.0", {{"a"}}, {}}, {"1.1", {{"b"}})", R"([1.0|{"a"}|])"},
        {"nothing before the list", R"("x" {"v", {}, {}})", ""},
        {"a zero byte ends the text", std::string("{{\"v\", {}, {}}\0{\"w\", {}, {}}}", 30), "[v||]"},
    };
    for (const Row& row : rows) EXPECT_EQ(shown(versionfile::parseEntries(row.text)), row.entries) << row.name;
}

// Records: each "}" ends one, its fields the next quoted texts; records without a path
// are skipped, and the count is bounded.
TEST(VersionFile, RecordTable) {
    std::vector<versionfile::FileRecord> files;
    ASSERT_TRUE(versionfile::readFileRecords(R"({"a","d1","0"},{"b","d2"},{},{"","x","y"},{"c"})", files));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path + "," + files[0].digest + "," + files[0].mode, "a,d1,0");
    EXPECT_EQ(files[1].path + "," + files[1].digest + "," + files[1].mode, "b,d2,");
    EXPECT_EQ(files[2].path + "," + files[2].digest, "c,");
    std::vector<std::string> removals;
    EXPECT_FALSE(versionfile::readRemovalRecords(R"({"a"},{"b"},{"c"})", removals, 2));
    EXPECT_THAT(removals, ElementsAre("a", "b"));
    // A field longer than any path is kept one byte past the longest, to be refused.
    files.clear();
    ASSERT_TRUE(versionfile::readFileRecords("{\"" + std::string(1000, 'p') + "\"}", files));
    EXPECT_EQ(files.at(0).path.size(), versionfile::kMaxPathBytes + 1);
    EXPECT_FALSE(versionfile::isSafeRecordPath(files[0].path));
}

TEST(VersionFile, NoticesReadAsTheirPatternsDo) {
    struct Row {
        const char* name;
        bool maintenance;
        uint32_t start, period;
    } rows[] = {
        {"underMaintenance:start=100, period=60", true, 100, 60},
        {"underMaintenance:start=100,period=60", true, 100, 60},
        {"underMaintenance:start=7", true, 7, 0},
        {"underMaintenance:soon", true, 0, 0},
        {"underMaintenance:start=99999999999, period=1", true, 4294967295u, 1},
        {"1.0.2", false, 0, 0},
    };
    for (const Row& row : rows) {
        uint32_t start = 1, period = 1;
        EXPECT_EQ(versionfile::readMaintenance(row.name, start, period), row.maintenance) << row.name;
        if (row.maintenance) {
            EXPECT_EQ(std::to_string(start) + "," + std::to_string(period),
                      std::to_string(row.start) + "," + std::to_string(row.period))
                << row.name;
        }
    }
    std::string link;
    EXPECT_TRUE(versionfile::readNewApp("download:https://store.example/app", link));
    EXPECT_EQ(link, "https://store.example/app");
    EXPECT_FALSE(versionfile::readNewApp("1.0.download:", link));
}

// A file changed in two versions is checked against the newest digest, the one the
// server has now; with restart-all every fetched file still has its digest.
TEST(VersionFile, ExpectedDigestsAreTheNewest) {
    const std::vector<versionfile::Records> entries = {
        {"1.0.0", {{"a", "old", "0"}}, {}},
        {"1.0.1", {{"a", "middle", "0"}, {"b", "b1", "0"}}, {}},
        {"1.0.2", {{"a", "new", "0"}}, {}},
    };
    for (const bool restartAll : {false, true}) {
        const versionfile::Plan plan = versionfile::comparePlan(entries, "1.0.0", restartAll);
        EXPECT_THAT(plan.downloads, ElementsAre("a", "b")) << restartAll;
        EXPECT_EQ(plan.digests.at("a"), "new");
        EXPECT_EQ(plan.digests.at("b"), "b1");
        EXPECT_EQ(plan.checks.size(), restartAll ? 0u : 2u);
    }
}

}  // namespace
