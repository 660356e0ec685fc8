#include "src/script/update/UpdateManager.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/src/script/update/UpdateFixture.h"
#include "Kestrel/src/os/FileSystem.h"
#include "wren/platform/FileUtils.h"

namespace {

using skyfort::test::UpdateTest;
using testing::ElementsAre;
using testing::Each;
using testing::HasSubstr;
using testing::Not;
using wren::test::HttpTestServer;
using wren::test::VersionEntry;
using wren::test::VersionRecord;
using Fault = HttpTestServer::Fault;

class UpdateTransferTest : public UpdateTest {
public:
    // Paths the server was asked for, below the update's folder.
    static std::vector<std::string> fetched(HttpTestServer* server) {
        std::vector<std::string> out;
        const std::string prefix = "/files/" + folderOnServer();
        for (const HttpTestServer::Request& request : server->requests()) {
            if (request.path().rfind(prefix, 0) == 0) out.push_back(request.path().substr(prefix.size()));
        }
        return out;
    }
};

// Three files over TLS: each verified file reports a success, then the update does;
// every success stores the version compared; the files are in place as served.
TEST_F(UpdateTransferTest, ThreeFilesOverTls) {
    const std::string big = HttpTestServer::patternBody(300000);
    serve("datafiles/script/main.lua", "print('updated')");
    serve("datafiles/data/table.bin", big);
    serve("top.txt", "top");
    // Removals delete plain files only: a folder named by one stays.
    serveVersionFile({{"1.0.0", {}, {"gone.txt", "folder"}},
                      {"1.0.1",
                       {served("datafiles/script/main.lua"), served("datafiles/data/table.bin"), served("top.txt")},
                       {}}});
    ASSERT_TRUE(writeLocal("gone.txt", "old"));
    ASSERT_TRUE(writeLocal("folder/inside.txt", "inside"));
    ASSERT_TRUE(writeLocal("datafiles/data/table.bin", "stale"));
    std::vector<std::string> stored;
    delegate_.onReport = [&stored](const std::string& call) {
        if (call != "onSuccess") return;
        wren::UserDefault* defaults = wren::UserDefault::getInstance();
        stored.push_back(defaults->getStringForKey(UpdateManager::kDownloadedVersionKey));
        defaults->setStringForKey(UpdateManager::kDownloadedVersionKey, "");
    };
    startUpdater(tls_);
    updater_->setVersion("1.0.0");
    ASSERT_TRUE(updater_->update());
    ASSERT_TRUE(settle());
    EXPECT_EQ(updater_->progressText(), "downloading   datafiles/script/main.lua,datafiles/data/table.bin,top.txt");

    EXPECT_THAT(delegate_.outcomes(), ElementsAre("onSuccess", "onSuccess", "onSuccess", "onSuccess"));
    EXPECT_THAT(stored, ElementsAre("1.0.0", "1.0.0", "1.0.0", ""));
    EXPECT_EQ(readLocal("datafiles/script/main.lua"), "print('updated')");
    EXPECT_TRUE(readLocal("datafiles/data/table.bin") == big);
    EXPECT_EQ(readLocal("top.txt"), "top");
    EXPECT_FALSE(localExists("gone.txt"));
    EXPECT_EQ(readLocal("folder/inside.txt"), "inside");
    EXPECT_EQ(updater_->newestVersion(), "1.0.1");
    // Progress came once each transfer had told its length, and never fell.
    const std::vector<int> percentages = delegate_.percentages();
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
    EXPECT_THAT(percentages, Each(testing::AllOf(testing::Ge(0), testing::Le(100))));
    EXPECT_EQ(delegate_.progressText, updater_->progressText());
    // The folders of the new files are searched from now on.
    const std::vector<std::string>& paths = wren::FileUtils::getInstance()->getSearchPaths();
    const std::string folder = kestrel::FileSystem::instance()->getCachePath() + "datafiles/script/";
    EXPECT_NE(std::find(paths.begin(), paths.end(), folder), paths.end()) << folder;

    // A second update with everything current fetches nothing and succeeds at once.
    tls_->clearRequests();
    delegate_.calls.clear();
    ASSERT_TRUE(updater_->update());
    ASSERT_TRUE(settle());
    EXPECT_THAT(delegate_.outcomes(), ElementsAre("onSuccess"));
    EXPECT_TRUE(fetched(tls_) == std::vector<std::string>{"flist.bin"});
}

// A file that fails in any way reports its error; no success reaches the delegate,
// the file that was there stays as it was and no temporary file is left. The other
// file of the update is fetched all the same.
TEST_F(UpdateTransferTest, FaultTable) {
    struct Row {
        const char* name;
        Fault fault;
        bool wrongDigest;
        bool trusted;
        bool plain;
        int code;
        bool updateStarts;
    } rows[] = {
        {"404", Fault::NotFound, false, true, false, UpdateManager::kNetwork, true},
        {"a short body", Fault::ShortBody, false, true, false, UpdateManager::kNetwork, true},
        {"a wrong digest", Fault::None, true, true, false, UpdateManager::kNetwork, true},
        {"over the cap", Fault::OverCap, false, true, false, UpdateManager::kNetwork, true},
        {"a stall past the time-out", Fault::Stall, false, true, false, UpdateManager::kNetwork, true},
        {"an http URL redirecting to file:", Fault::RedirectToFile, false, true, true, UpdateManager::kNetwork, true},
        {"an untrusted certificate", Fault::None, false, false, false, UpdateManager::kNetwork, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        folders_.clear();
        HttpTestServer* server = row.plain ? plain_ : tls_;
        server->clearFaults();
        serve("f.bin", HttpTestServer::patternBody(5000));
        serve("g.bin", "good");
        VersionRecord f = served("f.bin");
        if (row.wrongDigest) f.digest = wren::test::md5Hex("something else");
        serveVersionFile({{"1.0.1", {f, served("g.bin")}, {}}});
        server->setFault(folderOnServer() + "f.bin", row.fault);
        ASSERT_TRUE(writeLocal("f.bin", "old"));
        wren::setTrustedCertificatesFile(row.trusted ? tls_->certificateFile() : "");
        delegate_.calls.clear();
        startUpdater(server);
        updater_->setConnectionTimeout(1);
        EXPECT_EQ(updater_->update(), row.updateStarts);
        ASSERT_TRUE(settle());
        EXPECT_THAT(delegate_.outcomes(), ElementsAre("onError(" + std::to_string(row.code) + ")"));
        EXPECT_EQ(readLocal("f.bin"), "old");
        EXPECT_EQ(readLocal("g.bin"), row.updateStarts ? "good" : "");
        EXPECT_THAT(leftovers(), testing::IsEmpty());
    }
}

// Digests are compared as written, and the format's are lower-case: a capital digest
// never matches, so its file is fetched on every update and refused at its check.
TEST_F(UpdateTransferTest, CapitalDigestsNeverMatch) {
    serve("f.bin", "fresh");
    VersionRecord f = served("f.bin");
    for (char& c : f.digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    serveVersionFile({{"1.0.1", {f}, {}}});
    ASSERT_TRUE(writeLocal("f.bin", "old"));
    startUpdater(plain_);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        plain_->clearRequests();
        delegate_.calls.clear();
        ASSERT_TRUE(updater_->update());
        ASSERT_TRUE(settle());
        EXPECT_TRUE(fetched(plain_) == (std::vector<std::string>{"flist.bin", "f.bin"}));
        EXPECT_THAT(delegate_.outcomes(), ElementsAre("onError(1)"));
        EXPECT_EQ(readLocal("f.bin"), "old");
    }
}

// Six dripping files through four transfers at a time: the percentage is over the
// transfers started so far, and only ever rises. While they run, `update` is refused.
TEST_F(UpdateTransferTest, ProgressOverStartedTransfersNeverFalls) {
    std::vector<VersionRecord> files;
    for (int i = 0; i < 6; ++i) {
        const std::string path = "drip" + std::to_string(i);
        serve(path, std::string(40, static_cast<char>('a' + i)));
        files.push_back(served(path));
        plain_->setFault(folderOnServer() + path, Fault::Drip);
    }
    plain_->setDripMillis(5);
    serveVersionFile({{"1.0.1", files, {}}});
    startUpdater(plain_);
    ASSERT_TRUE(updater_->update());
    EXPECT_TRUE(updater_->isDownloading());
    EXPECT_FALSE(updater_->update());
    ASSERT_TRUE(settle());
    const std::vector<int> percentages = delegate_.percentages();
    ASSERT_FALSE(percentages.empty());
    for (size_t i = 1; i < percentages.size(); ++i) EXPECT_GT(percentages[i], percentages[i - 1]) << i;
    EXPECT_LE(percentages.back(), 100);
    EXPECT_EQ(delegate_.outcomes().size(), 7u);
    EXPECT_EQ(delegate_.outcomes().back(), "onSuccess");
}

// No percentage is reported while a started transfer has not told its length.
TEST_F(UpdateTransferTest, NoProgressUntilEveryTransferHasALength) {
    serve("quick", HttpTestServer::patternBody(200000));
    serve("silent", "never sent");
    plain_->setFault(folderOnServer() + "silent", Fault::Stall);
    serveVersionFile({{"1.0.1", {served("quick"), served("silent")}, {}}});
    startUpdater(plain_);
    updater_->setConnectionTimeout(1);
    ASSERT_TRUE(updater_->update());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(delegate_.percentages().empty());
    EXPECT_THAT(delegate_.outcomes(), ElementsAre("onError(1)"));
    EXPECT_EQ(readLocal("quick").size(), 200000u) << "a file already in place stays";
}

// Links planted in the writable folder where an update writes, reads or removes: the
// update never goes through one and never makes one. A record whose file or folder is
// a link (to anywhere) refuses the version file whole, as a name that climbs out does;
// a link at the stored version file is replaced by the file itself.
TEST_F(UpdateTransferTest, LinksPlantedInTheWritableFolderAreNeverFollowed) {
    wren::test::TempDir outside;
    ASSERT_TRUE(outside.write("victim.txt", "victim"));
    ASSERT_TRUE(outside.write("dir/.keep", ""));
    serve("a.txt", "victim");
    serve("sub/b.txt", "served");
    struct Row {
        const char* name;
        const char* planted;  // where the link is, in the writable folder
        std::string target;
        bool asRemoval;
        bool refused;
    } rows[] = {
        {"a link to a file outside at a file", "a.txt", outside.file("victim.txt"), false, true},
        {"a dangling link at a file", "a.txt", outside.file("none.txt"), false, true},
        {"a link to a folder outside on the way", "sub", outside.file("dir"), false, true},
        {"a link inside to a file inside", "a.txt", "real.txt", false, true},
        {"a link named for removal", "a.txt", outside.file("victim.txt"), true, true},
        {"a link at the stored version file", UpdateManager::kVersionFileName, outside.file("victim.txt"), false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        folders_.clear();
        ASSERT_TRUE(writeLocal("real.txt", "real"));
        const std::string link = folders_.writable() + "/" + row.planted;
        ASSERT_EQ(symlink(row.target.c_str(), link.c_str()), 0);
        VersionEntry entry{"1.0.1", {served("sub/b.txt")}, {}};
        if (row.asRemoval) {
            entry.removals.push_back("a.txt");
        } else {
            entry.files.push_back(served("a.txt"));
        }
        serveVersionFile({entry});
        delegate_.calls.clear();
        startUpdater(plain_);
        testing::internal::CaptureStderr();
        EXPECT_EQ(updater_->update(), !row.refused);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(settle());
        std::error_code ec;
        if (row.refused) {
            EXPECT_THAT(log, HasSubstr("the version file names a refused path"));
            EXPECT_THAT(delegate_.outcomes(), ElementsAre("onError(0)"));
            EXPECT_TRUE(std::filesystem::is_symlink(link, ec)) << "left as it was";
            EXPECT_FALSE(localExists("sub/b.txt"));
        } else {
            EXPECT_THAT(delegate_.outcomes(), Each(std::string("onSuccess")));
            EXPECT_FALSE(std::filesystem::is_symlink(link, ec));
            EXPECT_EQ(readLocal("sub/b.txt"), "served");
            EXPECT_EQ(readLocal("a.txt"), "victim");
        }
        EXPECT_EQ(readLocal("real.txt"), "real");
        EXPECT_EQ(outside.read("victim.txt"), "victim");
        EXPECT_FALSE(std::filesystem::exists(outside.file("none.txt"), ec));
        EXPECT_FALSE(std::filesystem::exists(outside.file("dir/b.txt"), ec));
        updater_->clear();
    }
}

// A transfer queued behind four slow ones finds its file current when its turn comes
// (the test puts it there after the local copies were read): the new copy is read,
// nothing is fetched, and it counts as a success.
TEST_F(UpdateTransferTest, AFileFoundCurrentCountsAsASuccess) {
    std::vector<VersionRecord> files;
    for (int i = 0; i < 4; ++i) {
        const std::string path = "slow" + std::to_string(i);
        serve(path, std::string(30, 's'));
        files.push_back(served(path));
        plain_->setFault(folderOnServer() + path, Fault::Drip);
    }
    plain_->setDripMillis(20);
    serve("late", "late bytes");
    files.push_back(served("late"));
    serveVersionFile({{"1.0.1", files, {}}});
    plain_->clearRequests();
    startUpdater(plain_);
    ASSERT_TRUE(updater_->update());
    // Once the local copies were read and the first transfers asked for.
    ASSERT_TRUE(pumpUntil([] { return plain_->requestCount() >= 2; }));
    ASSERT_TRUE(writeLocal("late", "late bytes"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate_.outcomes(), std::vector<std::string>(6, "onSuccess"));
    const std::vector<std::string> paths = fetched(plain_);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "late"), 0);
}

// The successes wait for the last transfer, and the last check looks at every file
// again: a file spoilt after its own check fails the update, which says so.
TEST_F(UpdateTransferTest, TheCompletionChecksEveryFileAgain) {
    serve("first", "first");
    serve("second", std::string(50, 'x'));
    plain_->setFault(folderOnServer() + "second", Fault::Drip);
    plain_->setDripMillis(20);
    serveVersionFile({{"1.0.1", {served("first"), served("second")}, {}}});
    startUpdater(plain_);
    ASSERT_TRUE(updater_->update());
    ASSERT_TRUE(pumpUntil([this] { return readLocal("first") == "first"; }));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_TRUE(delegate_.outcomes().empty()) << "held until the update is verified";
    ASSERT_TRUE(writeLocal("first", "spoilt"));
    ASSERT_TRUE(settle());
    EXPECT_THAT(delegate_.outcomes(), ElementsAre("onError(1)"));
}

// Clearing the updater while a transfer runs ends it: no report follows, no temporary
// file is left, and the update can start again.
TEST_F(UpdateTransferTest, ClearCancelsRunningTransfers) {
    serve("stuck", "stuck");
    plain_->setFault(folderOnServer() + "stuck", Fault::Stall);
    serveVersionFile({{"1.0.1", {served("stuck")}, {}}});
    startUpdater(plain_);
    ASSERT_TRUE(updater_->update());
    ASSERT_TRUE(pumpUntil([] { return plain_->requestCount() >= 2; }));
    const auto before = std::chrono::steady_clock::now();
    updater_->clear();
    EXPECT_LT(std::chrono::steady_clock::now() - before, UpdateManager::kCancelWait);
    EXPECT_FALSE(updater_->isDownloading());
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_TRUE(delegate_.calls.empty());
    EXPECT_THAT(leftovers(), testing::IsEmpty());

    plain_->clearFaults();
    startUpdater(plain_);
    ASSERT_TRUE(updater_->update());
    ASSERT_TRUE(settle());
    EXPECT_THAT(delegate_.outcomes(), ElementsAre("onSuccess", "onSuccess"));
}

// The local copies are read on the workers, and each once in an update however often
// the versions list it: a 4 MiB file changed in three versions is read once, a current
// file and a differing one once each, and the files put in place are not read again
// for the final check. A second update reads each once more and fetches nothing.
TEST_F(UpdateTransferTest, EachLocalCopyIsReadOnceOffTheMainThread) {
    serve("big.bin", HttpTestServer::patternBody(size_t{4} << 20));
    serve("same.txt", "same");
    serve("changed.txt", "new");
    const VersionRecord big = served("big.bin");
    serveVersionFile({{"1.0.0", {big, served("same.txt")}, {}},
                      {"1.0.1", {big, served("changed.txt")}, {}},
                      {"1.0.2", {big}, {}}});
    ASSERT_TRUE(writeLocal("big.bin", "an older big file"));
    ASSERT_TRUE(writeLocal("same.txt", "same"));
    ASSERT_TRUE(writeLocal("changed.txt", "old"));
    std::mutex mutex;
    std::map<std::string, int> reads;
    int readsOnTheMainThread = 0;
    const std::thread::id mainThread = std::this_thread::get_id();
    UpdateManager::observeLocalDigests([&](const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        ++reads[path];
        if (std::this_thread::get_id() == mainThread) ++readsOnTheMainThread;
    });
    const std::map<std::string, int> once{{"big.bin", 1}, {"changed.txt", 1}, {"same.txt", 1}};
    startUpdater(plain_);
    updater_->setVersion("1.0.0");
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        plain_->clearRequests();
        delegate_.calls.clear();
        ASSERT_TRUE(updater_->update());
        ASSERT_TRUE(settle());
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(reads, once);
        EXPECT_EQ(readsOnTheMainThread, 0);
        reads.clear();
        if (round == 1) {
            EXPECT_THAT(fetched(plain_), ElementsAre("flist.bin", testing::_, testing::_));
            EXPECT_THAT(delegate_.outcomes(), ElementsAre("onSuccess", "onSuccess", "onSuccess"));
            EXPECT_EQ(readLocal("changed.txt"), "new");
        } else {
            EXPECT_THAT(fetched(plain_), ElementsAre("flist.bin"));
            EXPECT_THAT(delegate_.outcomes(), ElementsAre("onSuccess"));
        }
    }
    UpdateManager::observeLocalDigests(nullptr);
}

// The deadlines of a test, undone when it ends.
class ShortDeadlines {
public:
    ShortDeadlines(std::chrono::milliseconds versionFile, std::chrono::milliseconds file) {
        UpdateManager::setDeadlines(versionFile, file);
    }
    ~ShortDeadlines() { UpdateManager::setDeadlines({}, {}); }
};

// A server that sends a byte every 20 ms, for ever as far as the updater can tell: the
// transfer fails at its deadline (a short one, set here) or under the speed floor
// (over the time-out the scripts set), and the update fails as for any failed transfer,
// told on a later frame. A file's transfer runs while frames go on; the version file's
// holds the check until its deadline. The file there stays as it was and no temporary
// file is left; the log names the transfer and the limit it missed.
TEST_F(UpdateTransferTest, TricklingTransfersEndAtTheirLimits) {
    struct Row {
        const char* name;
        bool versionFile;  // the version file trickles, else the file
        uint32_t timeout;
        std::chrono::milliseconds deadline;
        const char* logged;
    } rows[] = {
        {"a file past its deadline", false, 30, std::chrono::milliseconds(800), "Operation timed out after"},
        {"a file under the speed floor", false, 1, std::chrono::milliseconds(0),
         "Less than 1024 bytes/sec transferred the last 1 seconds"},
        {"the version file past its deadline", true, 30, std::chrono::milliseconds(800), "Operation timed out after"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        folders_.clear();
        plain_->clearFaults();
        serve("f.bin", HttpTestServer::patternBody(5000));
        serveVersionFile({{"1.0.1", {served("f.bin")}, {}}});
        plain_->setFault(folderOnServer() + (row.versionFile ? "flist.bin" : "f.bin"), Fault::Drip);
        ASSERT_TRUE(writeLocal("f.bin", "old"));
        const ShortDeadlines deadlines(row.versionFile ? row.deadline : std::chrono::milliseconds(0),
                                       row.versionFile ? std::chrono::milliseconds(0) : row.deadline);
        delegate_.calls.clear();
        startUpdater(plain_);
        updater_->setConnectionTimeout(row.timeout);
        testing::internal::CaptureStderr();
        EXPECT_EQ(updater_->update(), !row.versionFile);
        int framesWhileFetching = 0;
        EXPECT_TRUE(pumpUntil([&] { return !updater_->isDownloading() || (++framesWhileFetching, false); }));
        EXPECT_TRUE(settle());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_THAT(log, HasSubstr(row.versionFile ? "flist.bin failed: " : "f.bin failed: "));
        EXPECT_THAT(log, HasSubstr(row.logged));
        if (!row.versionFile) {
            EXPECT_GT(framesWhileFetching, 0);
        }
        EXPECT_THAT(delegate_.outcomes(), ElementsAre("onError(1)"));
        EXPECT_EQ(readLocal("f.bin"), "old");
        EXPECT_EQ(localExists(UpdateManager::kVersionFileName), !row.versionFile);
        EXPECT_THAT(leftovers(), testing::IsEmpty());
    }
}

// Eight files, each trickling just above the speed floor and well inside its own
// deadline: the update as a whole fails at its overall deadline (a short one, set
// here) as for any failed transfer, the running transfers cut there and the queued ones
// failing without a transfer. No file is replaced and no temporary file is left.
TEST_F(UpdateTransferTest, AnUpdateTricklingAboveTheFloorFailsAtItsOverallDeadline) {
    struct Undo {
        HttpTestServer* server;
        ~Undo() {
            UpdateManager::setUpdateDeadline({});
            server->setDripBytes(1);
        }
    } undo{plain_};
    std::vector<VersionRecord> records;
    for (int i = 0; i < 8; ++i) {
        const std::string path = "trickle" + std::to_string(i) + ".bin";
        serve(path, HttpTestServer::patternBody(33000));
        plain_->setFault(folderOnServer() + path, Fault::Drip);
        records.push_back(served(path));
    }
    serveVersionFile({{"1.0.1", records, {}}});
    // 24 bytes every 20 ms: 1,200 bytes a second, above the floor of 1,024.
    plain_->setDripBytes(24);
    UpdateManager::setUpdateDeadline(std::chrono::milliseconds(1500));
    startUpdater(plain_);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(updater_->update());
    EXPECT_TRUE(settle());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("the update ran past its deadline of 1500 ms"));
    EXPECT_THAT(log, Not(HasSubstr("Less than 1024 bytes/sec")));
    ASSERT_FALSE(delegate_.outcomes().empty());
    EXPECT_THAT(delegate_.outcomes(), Each(testing::Eq("onError(1)")));
    for (const VersionRecord& record : records) EXPECT_FALSE(localExists(record.path)) << record.path;
    EXPECT_THAT(leftovers(), testing::IsEmpty());
}

// An update killed on its way (the process ended under it) leaves its temporary files;
// the next start removes them wherever they are in the writable folder, whatever the
// update then does, and says so in the log. Nothing else goes: not a file of another
// name, not a file behind a link.
TEST_F(UpdateTransferTest, TemporariesLeftByAKilledUpdateGoAtTheNextStart) {
    wren::test::TempDir outside;
    ASSERT_TRUE(outside.write(".update-0utside0", "outside"));
    serve("f.bin", "fresh");
    const char* const kLeft[] = {".update-abc12345", "datafiles/deep/.update-zz99zz99"};
    for (const bool versionFileFound : {true, false}) {
        SCOPED_TRACE(versionFileFound);
        folders_.clear();
        plain_->clearFaults();
        for (const char* left : kLeft) ASSERT_TRUE(writeLocal(left, "half a file"));
        ASSERT_TRUE(writeLocal(".update-notes", "mine"));
        ASSERT_EQ(symlink(outside.path().c_str(), (folders_.writable() + "/linked").c_str()), 0);
        serveVersionFile({{"1.0.1", {served("f.bin")}, {}}});
        if (!versionFileFound) plain_->setFault(folderOnServer() + "flist.bin", Fault::NotFound);
        delegate_.calls.clear();
        testing::internal::CaptureStderr();
        startUpdater(plain_);
        EXPECT_EQ(updater_->update(), versionFileFound);
        ASSERT_TRUE(pumpUntil([&] { return !localExists(kLeft[0]) && !localExists(kLeft[1]); }));
        ASSERT_TRUE(settle());
        // The sweep's last line is written once it is over.
        updater_->clear();
        const std::string log = testing::internal::GetCapturedStderr();
        for (const char* left : kLeft) {
            EXPECT_THAT(log, HasSubstr(std::string("removed a temporary file an earlier update left: ") + left));
        }
        EXPECT_EQ(readLocal(".update-notes"), "mine");
        // (The fixture's own check counts any such name as left.)
        std::filesystem::remove(folders_.writable() + "/.update-notes");
        EXPECT_EQ(outside.read(".update-0utside0"), "outside");
        const std::vector<std::string> outcomes = versionFileFound
                                                      ? std::vector<std::string>{"onSuccess", "onSuccess"}
                                                      : std::vector<std::string>{"onError(1)"};
        EXPECT_EQ(delegate_.outcomes(), outcomes);
        EXPECT_EQ(readLocal("f.bin"), versionFileFound ? "fresh" : "");
    }
}

}  // namespace
