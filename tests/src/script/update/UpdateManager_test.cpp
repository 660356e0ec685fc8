#include "src/script/update/UpdateManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/src/script/update/UpdateFixture.h"

namespace {

using skyfort::test::UpdateTest;
using testing::ElementsAre;
using testing::HasSubstr;
using wren::test::HttpTestServer;
using wren::test::VersionEntry;
using wren::test::VersionRecord;

class UpdateCheckTest : public UpdateTest {
public:
    // An update whose version file is refused whole: the server is asked for nothing
    // else, and the error reaches the delegate on a later frame. What it logged.
    std::string refusedUpdateLog() {
        plain_->clearRequests();
        delegate_.calls.clear();
        startUpdater(plain_);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(updater_->update());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(delegate_.calls.empty()) << "reported on a later frame";
        EXPECT_TRUE(settle());
        EXPECT_THAT(delegate_.calls, ElementsAre("onError(0)"));
        EXPECT_EQ(plain_->requestCount(), 1u) << "the version file only";
        return log;
    }
};

// What the version file makes of the entries 1.0.0, 1.0.1 and 1.0.2: each names one
// file (a, b, c) and one removal (r0, r1, r2). Locally a is current, b differs and c
// is missing. The check works out what the versions call for; the update then reads
// the local copies and fetches what is not in place.
TEST_F(UpdateCheckTest, ComparisonTable) {
    serve("a", "A");
    serve("b", "B");
    serve("c", "C");
    const VersionRecord a = served("a"), b = served("b"), c = served("c");
    auto three = [&](std::vector<std::string> removals2 = {"r2"}) {
        return std::vector<VersionEntry>{{"1.0.0", {a}, {"r0"}}, {"1.0.1", {b}, {"r1"}}, {"1.0.2", {c}, removals2}};
    };
    struct Row {
        const char* name;
        std::vector<VersionEntry> entries;
        std::string version;
        bool restartAll;
        std::map<std::string, std::string> local;  // beyond a current, b differing
        bool result;
        std::vector<std::string> downloads;  // as the versions call for
        std::vector<std::string> removals;
        std::vector<std::string> reports;
        std::vector<std::string> fetched;  // by the update
    };
    const std::string maintenanceBlank = "underMaintenance:start=100, period=60";
    const std::string maintenanceTight = "underMaintenance:start=100,period=60";
    const Row rows[] = {
        {"the newer entry's files, and listed files missing or differing", three(), "1.0.1", false, {}, true,
         {"c"}, {"r0", "r1", "r2"}, {}, {"c", "b"}},
        {"the version not listed: every file", three(), "0.9", false, {}, true, {"a", "b", "c"},
         {"r0", "r1", "r2"}, {}, {"b", "c"}},
        {"restart-all: every file", three(), "1.0.1", true, {}, true, {"a", "b", "c"}, {"r0", "r1", "r2"}, {},
         {"b", "c"}},
        // c is fetched by the newer entry and removed by the newest: off both lists, and
        // fetched because its copy is missing.
        {"fetched and removed, copy missing", three({"c"}), "1.0.1", false, {}, true, {}, {"r0", "r1"}, {},
         {"b", "c"}},
        {"fetched and removed, copy current", three({"c"}), "1.0.1", false, {{"c", "C"}}, true, {}, {"r0", "r1"}, {},
         {"b"}},
        {"fetched and removed with restart-all: removed, not fetched", three({"c"}), "1.0.1", true, {}, true,
         {"a", "b"}, {"r0", "r1", "c"}, {}, {"b"}},
        {"maintenance", {{maintenanceBlank, {c}, {}}, {"1.0.2", {c}, {}}}, "1.0.1", false, {}, false, {}, {},
         {"onMaintenance(100, 60)"}, {}},
        {"maintenance, no blank", {{maintenanceTight, {c}, {}}, {"1.0.2", {c}, {}}}, "1.0.1", false, {}, false, {},
         {}, {"onMaintenance(100, 60)"}, {}},
        {"a new build", {{"1.0.1", {b}, {}}, {"download:https://store.example/skyfort", {}, {}}}, "1.0.1", false, {},
         false, {}, {}, {"onNewAppRequired(https://store.example/skyfort)"}, {}},
        {"no entries", {}, "1.0.1", false, {}, true, {}, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        folders_.clear();
        ASSERT_TRUE(writeLocal("a", "A"));
        ASSERT_TRUE(writeLocal("b", "old B"));
        for (const auto& [path, bytes] : row.local) ASSERT_TRUE(writeLocal(path, bytes));
        wren::UserDefault::getInstance()->setStringForKey(UpdateManager::kNewVersionKey, "before");
        serveVersionFile(row.entries);
        delegate_.calls.clear();
        startUpdater(plain_);
        updater_->setVersion(row.version);
        updater_->setAllRestart(row.restartAll);
        EXPECT_EQ(updater_->checkUpdate(), row.result);
        EXPECT_EQ(updater_->downloadList(), row.downloads);
        EXPECT_EQ(updater_->removalList(), row.removals);
        EXPECT_EQ(delegate_.calls, row.reports);
        EXPECT_EQ(updater_->entries().size(), row.entries.size());
        // The last entry's name is the newest version, but for a new build's.
        const std::string newest = wren::UserDefault::getInstance()->getStringForKey(UpdateManager::kNewVersionKey);
        const bool newBuildLast = !row.entries.empty() && row.entries.back().name.rfind("download:", 0) == 0;
        EXPECT_EQ(newest, row.entries.empty() || newBuildLast ? "before" : row.entries.back().name);
        // Nothing is fetched or removed by a check.
        EXPECT_EQ(readLocal("b"), "old B");
        EXPECT_FALSE(localExists("c") && !row.local.count("c"));
        if (!row.result) continue;
        ASSERT_TRUE(updater_->update());
        ASSERT_TRUE(settle());
        EXPECT_EQ(updater_->downloadList(), row.fetched);
    }
}

TEST_F(UpdateCheckTest, VersionTextsAndSettings) {
    std::string base = "https://updates.example", branch = "skyfort", channel = "release";
    updater_->start(base, branch, channel);
    EXPECT_EQ(updater_->getVersionFileUrl(), "https://updates.example/skyfort/linux/release/flist.bin");
    EXPECT_NE(updater_->pump(), nullptr);

    wren::UserDefault::getInstance()->setStringForKey(UpdateManager::kCurrentVersionKey, "1.0.0");
    updater_->setVersion("2.0.0");
    EXPECT_EQ(updater_->getVersion(), "1.0.0") << "the stored version, not the one to compare";
    EXPECT_EQ(updater_->versionToCompare(), "2.0.0");
    updater_->deleteVersion();
    EXPECT_EQ(updater_->getVersion(), "");

    updater_->setConnectionTimeout(7);
    updater_->setAllRestart(true);
    updater_->setVerSionMaxDif(3);
    updater_->setDelegate(&delegate_);
    updater_->clear();
    EXPECT_EQ(updater_->getConnectionTimeout(), 0u);
    EXPECT_FALSE(updater_->getAllRestart());
    EXPECT_EQ(updater_->maxVersionDifference(), 10);
    EXPECT_EQ(updater_->versionToCompare(), "");
    EXPECT_EQ(updater_->delegate(), nullptr);
    EXPECT_EQ(updater_->pump(), nullptr);
    // The addresses stay.
    EXPECT_EQ(updater_->getVersionFileUrl(), "https://updates.example/skyfort/linux/release/flist.bin");
    // Without an address nothing is fetched.
    updater_->setVersionFileUrl("");
    EXPECT_FALSE(updater_->checkUpdate());
    EXPECT_FALSE(updater_->update());
}

// A version file that names a path outside the writable folder is refused whole:
// nothing is fetched or removed, and the refusal names the path.
TEST_F(UpdateCheckTest, RefusedPathsRefuseTheWholeVersionFile) {
    serve("good", "G");
    const std::string outside = served_.path();
    ASSERT_TRUE(served_.write("outside/x", "outside"));
    struct Row {
        const char* name;
        std::string path;
        bool asRemoval;
        std::string planted;  // a link in the writable folder to `outside`
    } rows[] = {
        {"parent step", "../x", false, ""},
        {"absolute", "/etc/x", false, ""},
        {"backslash", "a\\\\b", false, ""},
        {"climbing", "a/../../b", true, ""},
        {"control byte", "a\tb", false, ""},
        {"too long", std::string(256, 'n'), false, ""},
        {"a link on the way", "linked/x", false, "linked"},
        // One file has one name: other spellings of it are refused, not planned again.
        {"a '.' step", "./keep", false, ""},
        {"a '.' step within", "d/./x", false, ""},
        {"two slashes", "d//x", true, ""},
        {"a slash at the end", "keep/", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        folders_.clear();
        ASSERT_TRUE(writeLocal("keep", "kept"));
        if (!row.planted.empty()) {
            ASSERT_EQ(symlink((outside + "/outside").c_str(), (folders_.writable() + "/" + row.planted).c_str()), 0);
        }
        VersionEntry entry{"1.0.1", {served("good")}, {"keep"}};
        if (row.asRemoval) {
            entry.removals.push_back(row.path);
        } else {
            entry.files.push_back({row.path, std::string(32, '0')});
        }
        serveVersionFile({entry});
        EXPECT_THAT(refusedUpdateLog(), HasSubstr("refused path: " + row.path.substr(0, 64)));
        EXPECT_EQ(readLocal("keep"), "kept");
        EXPECT_FALSE(localExists("good"));
        EXPECT_FALSE(localExists(UpdateManager::kVersionFileName));
        EXPECT_TRUE(updater_->downloadList().empty());
        EXPECT_EQ(readLocal("linked/x"), row.planted.empty() ? "" : "outside");
    }
}

// What a hostile server makes of one file: many spellings of it, a listing twice, a
// version name of megabytes, an endless digest. Each refuses the version file whole,
// before any local copy is read: nothing is fetched, removed, stored or remembered,
// the error reaches the delegate on a later frame and the log names what was refused.
TEST_F(UpdateCheckTest, AHostileVersionFileIsRefusedBeforeAnyFileIsRead) {
    const std::string big = HttpTestServer::patternBody(size_t{4} << 20);
    serve("big.bin", "served");
    const VersionRecord served = this->served("big.bin");
    std::vector<VersionRecord> aliases{served};
    for (std::string prefix = "./"; aliases.size() < 64; prefix += aliases.size() % 2 ? "/" : "./") {
        aliases.push_back({prefix + "big.bin", served.digest});
    }
    struct Row {
        const char* name;
        std::vector<VersionEntry> entries;
        std::string logged;
    } rows[] = {
        {"64 spellings of one file", {{"1.0.1", aliases, {}}}, "names a refused path: ./big.bin (a '.' step)"},
        {"a file listed twice", {{"1.0.1", {served, {"other", served.digest}, served}, {}}},
         "lists big.bin twice in the files of the version 1.0.1"},
        {"a version name of 3 MiB", {{"1.0.1", {served}, {}}, {std::string(size_t{3} << 20, '9'), {}, {}}},
         "names a version longer than 1024 bytes: 9999"},
        {"an endless digest", {{"1.0.1", {{"big.bin", std::string(100000, 'f')}}, {}}},
         "gives big.bin a digest or mode longer than 64 bytes"},
    };
    std::vector<std::string> read;
    UpdateManager::observeLocalDigests([&read](const std::string& path) { read.push_back(path); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        folders_.clear();
        ASSERT_TRUE(writeLocal("big.bin", big));
        wren::UserDefault::getInstance()->setStringForKey(UpdateManager::kNewVersionKey, "1.0.0");
        serveVersionFile(row.entries);
        EXPECT_THAT(refusedUpdateLog(), HasSubstr("error  the version file " + row.logged));
        EXPECT_TRUE(read.empty()) << read.front();
        EXPECT_TRUE(readLocal("big.bin") == big);
        EXPECT_FALSE(localExists(UpdateManager::kVersionFileName));
        EXPECT_TRUE(updater_->entries().empty());
        EXPECT_EQ(wren::UserDefault::getInstance()->getStringForKey(UpdateManager::kNewVersionKey), "1.0.0");
    }
    UpdateManager::observeLocalDigests(nullptr);
}

// What the server sends is bounded before it is kept: a version file over 4 MiB
// fails its transfer, and one naming more than 20,000 records is refused.
TEST_F(UpdateCheckTest, OversizedVersionFilesAreRefused) {
    struct Row {
        const char* name;
        std::string text;
        int code;
    } rows[] = {
        {"5 MiB", "{" + std::string(size_t{5} << 20, ' ') + "}", UpdateManager::kNetwork},
        {"20,001 records", [] {
             std::string records;
             for (int i = 0; i <= 20000; ++i) records += "{\"f" + std::to_string(i) + "\"},";
             return "{{\"1.0.1\", {}, {" + records + "}}}";
         }(),
         UpdateManager::kCreateFile},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serve("flist.bin", row.text);
        delegate_.calls.clear();
        startUpdater(plain_);
        EXPECT_FALSE(updater_->checkUpdate());
        EXPECT_TRUE(settle());
        EXPECT_THAT(delegate_.calls, ElementsAre("onError(" + std::to_string(row.code) + ")"));
        EXPECT_TRUE(updater_->entries().empty());
        EXPECT_FALSE(localExists(UpdateManager::kVersionFileName));
    }
    // 20,000 records pass.
    std::string records;
    for (int i = 0; i < 20000; ++i) records += "{\"f" + std::to_string(i) + "\"},";
    const std::string text = "{{\"1.0.1\", {}, {" + records + "}}}";
    serve("flist.bin", text);
    EXPECT_TRUE(updater_->checkUpdate());
    EXPECT_EQ(updater_->removalList().size(), 20000u);
    EXPECT_EQ(readLocal(UpdateManager::kVersionFileName), text);
}

}  // namespace
