#pragma once

// The asset updater's tests: an update server (the tests' HTTP server answering a
// folder the test fills), the shared temporary writable folder the updater writes
// into, a delegate that notes every report, and frames pumped by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "src/app/AppDelegate.h"
#include "src/script/update/UpdateManager.h"
#include "tests/Kestrel/src/net/RequestFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/VersionFileWriter.h"
#include "wren/base/UserDefault.h"

namespace skyfort::test {

// Each report as a line: "onSuccess", "onError(1)", "onProgress(42)",
// "onMaintenance(100, 60)", "onNewAppRequired(link)", "onUpdateStart".
class RecordingUpdateDelegate : public UpdateManagerDelegateProtocol {
public:
    void onUpdateStart() override { note("onUpdateStart"); }
    void onError(int32_t code) override { note("onError(" + std::to_string(code) + ")"); }
    void onProgress(int32_t percentage, const std::string& text) override {
        progressText = text;
        note("onProgress(" + std::to_string(percentage) + ")");
    }
    void onSuccess() override { note("onSuccess"); }
    void onNewAppRequired(const std::string& link) override { note("onNewAppRequired(" + link + ")"); }
    void onMaintenance(uint32_t start, uint32_t period) override {
        note("onMaintenance(" + std::to_string(start) + ", " + std::to_string(period) + ")");
    }

    // The reports but progress.
    std::vector<std::string> outcomes() const {
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            if (call.rfind("onProgress", 0) != 0) out.push_back(call);
        }
        return out;
    }
    std::vector<int> percentages() const {
        std::vector<int> out;
        for (const std::string& call : calls) {
            if (call.rfind("onProgress(", 0) == 0) out.push_back(std::stoi(call.substr(11)));
        }
        return out;
    }

    std::vector<std::string> calls;
    std::string progressText;
    // Runs on each report, after it was noted.
    std::function<void(const std::string&)> onReport;

private:
    void note(const std::string& call) {
        calls.push_back(call);
        if (onReport) onReport(call);
    }
};

// The servers, the folders and the frames are the HTTP request tests'.
class UpdateTest : public kestrel::test::RequestTest {
public:
    // The update's address parts: files are served from <served>/up/linux/v/.
    static constexpr const char* kBranch = "up";
    static constexpr const char* kChannel = "v";

    void SetUp() override {
        wren::UserDefault::destroyInstance();
        kestrel::test::RequestTest::SetUp();
        if (HasFatalFailure()) return;
        kestrel::Logger::instance()->setEnabled(true);
        for (wren::test::HttpTestServer* server : {plain_, tls_}) {
            server->serveFolder(served_.path());
            server->clearFaults();
            server->setDripMillis(20);
        }
        wren::setTrustedCertificatesFile(tls_->certificateFile());
        updater_ = std::make_unique<UpdateManager>();
    }
    void TearDown() override {
        // Transfers still running end with the updater.
        updater_.reset();
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
        wren::UserDefault::destroyInstance();
        kestrel::test::RequestTest::TearDown();
    }

    // ---- the server's side ----
    // A file of the update, beside the version file.
    void serve(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(served_.write(folderOnServer() + path, bytes)) << path;
    }
    // The version file of the entries.
    void serveVersionFile(const std::vector<wren::test::VersionEntry>& entries) {
        serve("flist.bin", wren::test::versionFileText(entries));
    }
    // A record of a served file, with its digest.
    wren::test::VersionRecord served(const std::string& path) const {
        return wren::test::recordOf(served_.path() + "/" + folderOnServer(), path);
    }
    static std::string folderOnServer() { return std::string(kBranch) + "/linux/" + kChannel + "/"; }
    // `start` towards the server; the recording delegate set.
    void startUpdater(wren::test::HttpTestServer* server) {
        std::string base = server->url("/files"), branch = kBranch, channel = kChannel;
        updater_->start(base, branch, channel);
        updater_->setDelegate(&delegate_);
    }

    // ---- the writable folder ----
    bool writeLocal(const std::string& path, const std::string& bytes) const {
        return folders_.writeWritable(path, bytes);
    }
    std::string readLocal(const std::string& path) const { return folders_.readWritable(path); }
    bool localExists(const std::string& path) const {
        std::error_code ec;
        return std::filesystem::exists(folders_.writable() + "/" + path, ec);
    }
    // Files the updater must never leave: temporary downloads.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folders_.writable(), ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename().string().rfind(".update-", 0) == 0) out.push_back(it->path().string());
        }
        return out;
    }

    // ---- frames ----
    // Frames until the downloads are over and every report has been handed over: one a
    // frame, and an update may leave up to a hundred rising percentages besides a
    // report for each file and its end (a loaded machine sees more of them).
    bool settle() {
        if (!pumpUntil([this] { return !updater_->isDownloading(); })) return false;
        for (int i = 0; i < 128; ++i) frame();
        return true;
    }

    wren::test::TempDir served_;
    // The platform's name ("linux") in the version file's address comes from it.
    AppDelegate application_;
    RecordingUpdateDelegate delegate_;
    std::unique_ptr<UpdateManager> updater_;
};

}  // namespace skyfort::test
