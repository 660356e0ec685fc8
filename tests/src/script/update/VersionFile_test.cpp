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

// A version file is refused whole for one file named two ways, a file listed twice in
// one block, or a text over its cap; a path may stand again in another entry, and in
// the removals beside the files. The refusal names what was refused.
TEST(VersionFile, RefusalTable) {
    using versionfile::FileRecord;
    using versionfile::Records;
    const std::string digest(32, 'a');
    auto files = [&digest](std::vector<std::string> paths) {
        std::vector<FileRecord> out;
        for (const std::string& path : paths) out.push_back({path, digest, "0"});
        return out;
    };
    struct Row {
        const char* name;
        std::vector<Records> entries;
        std::string refusal;  // a part of it; empty for none
    } rows[] = {
        {"plain paths", {{"1.0.1", files({"a", "d/b"}), {"r", "d/r"}}}, ""},
        {"a file changed in two versions", {{"1.0.0", files({"a"}), {}}, {"1.0.1", files({"a"}), {"a"}}}, ""},
        {"a file fetched and removed by one version", {{"1.0.1", files({"a"}), {"a"}}}, ""},
        {"a '.' step", {{"1.0.1", files({"./big.bin"}), {}}}, "names a refused path: ./big.bin (a '.' step)"},
        {"a '.' step within", {{"1.0.1", files({"d/./big.bin"}), {}}}, "(a '.' step)"},
        {"two slashes", {{"1.0.1", files({"d//big.bin"}), {}}}, "names a refused path: d//big.bin (an empty step)"},
        {"a slash at the end", {{"1.0.1", {}, {"d/"}}}, "names a refused path: d/ (an empty step)"},
        {"a lone dot", {{"1.0.1", {}, {"."}}}, "(a '.' step)"},
        {"absolute", {{"1.0.1", files({"/etc/x"}), {}}}, "(absolute)"},
        {"a '..' step", {{"1.0.1", files({"d/../x"}), {}}}, "(a '..' step)"},
        {"too long", {{"1.0.1", files({std::string(256, 'p')}), {}}}, "(too long)"},
        {"a control byte", {{"1.0.1", files({"a\nb"}), {}}}, "(a backslash or a control byte)"},
        {"twice in one entry's files", {{"1.0.1", files({"big.bin", "x", "big.bin"}), {}}},
         "lists big.bin twice in the files of the version 1.0.1"},
        {"twice in one entry's removals", {{"1.0.1", {}, {"r", "r"}}},
         "lists r twice in the removals of the version 1.0.1"},
        {"a name at its cap", {{std::string(versionfile::kMaxNameBytes, 'v'), {}, {}}}, ""},
        {"a name over its cap", {{std::string(versionfile::kMaxNameBytes + 1, 'v'), {}, {}}},
         "names a version longer than 1024 bytes: " + std::string(64, 'v') + "..."},
        {"a digest over its cap", {{"1.0.1", {{"a", std::string(65, 'd'), "0"}}, {}}},
         "gives a a digest or mode longer than 64 bytes"},
        {"a mode over its cap", {{"1.0.1", {{"a", digest, std::string(65, '0')}}, {}}},
         "gives a a digest or mode longer than 64 bytes"},
    };
    for (const Row& row : rows) {
        const std::string refusal = versionfile::refusal(row.entries);
        if (row.refusal.empty()) {
            EXPECT_EQ(refusal, "") << row.name;
        } else {
            EXPECT_THAT(refusal, testing::HasSubstr(row.refusal)) << row.name;
        }
    }
}

// A name as long as the text is kept only one byte past its cap, to be refused: a
// 3 MiB version name costs no 3 MiB.
TEST(VersionFile, LongNamesAreKeptCut) {
    const std::string text = "{{\"" + std::string(size_t{3} << 20, 'v') + "\", {}, {}}}";
    const std::vector<versionfile::Entry> entries = versionfile::parseEntries(text);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name.size(), versionfile::kMaxNameBytes + 1);
    std::vector<versionfile::Records> records;
    ASSERT_TRUE(versionfile::readRecords(entries, records));
    EXPECT_THAT(versionfile::refusal(records), testing::HasSubstr("names a version longer than"));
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
