#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Kestrel/src/net/TransferPool.h"
#include "src/script/update/UpdateManagerDelegateProtocol.h"
#include "src/script/update/VersionFile.h"
#include "wren/base/Ref.h"

// The asset updater: brings the data files and scripts in the writable folder up to
// date before the game proper starts. It fetches the update server's version file,
// works out which files are newer than the installed version, removes what later
// versions dropped, downloads the changed files on worker threads and checks each
// against the digest the version file gives, and reports progress, errors, success,
// maintenance and new builds to its delegate on the main thread. The script
// datafiles/script/AssetUpdater.lua drives it; the loading screen is its delegate.
//
// Nothing from the server is trusted further than it is checked: a version file that
// names a path outside the writable folder is refused whole; every download goes to a
// temporary file beside its target, created exclusively, and is renamed over it only
// once its length and digest are right; and the files' successes reach the delegate
// only after every file of the update has been verified, so that no script runs on a
// file that is not. The files of the writable folder are reached folder by folder from
// the folder itself without following any link: the update never creates a link nor
// writes, reads or removes through one; a link at a target is replaced, a link at a
// folder on the way fails the file.
//
// Nothing from the server holds the game up either: every transfer has an overall
// deadline and a floor on its speed, and fails as any other failed transfer does when
// it misses either; the local copies are checked on the workers, each file read once
// an update; and the temporary files of an update killed on its way are removed by the
// next one.
//
// Every operation is for the main thread; transfers and the checks of local copies run
// on a pool of at most kMaxTransfers workers and report through a message pump that
// delivers one message per frame.
class UpdateManager {
public:
    // Error codes, as the scripts know them (only the first two are reported).
    enum ErrorCode : int32_t { kCreateFile = 0, kNetwork = 1, kNoNewVersion = 2, kUncompress = 3 };

    static constexpr const char* kVersionFileName = "flist.lua";
    static constexpr const char* kCurrentVersionKey = "current-version-code";
    static constexpr const char* kDownloadedVersionKey = "downloaded-version-code";
    static constexpr const char* kNewVersionKey = "new-version";
    static constexpr const char* kProgressPrefix = "downloading   ";
    static constexpr size_t kMaxTransfers = 4;
    // Connect time-out of a transfer, and how long one may stay under kLowSpeedBytes a
    // second, when the scripts set no time-out.
    static constexpr uint32_t kDefaultTimeoutSeconds = 30;
    // The floor on a transfer's speed, in bytes a second, averaged over the time-out
    // above: a slow mobile link shared by four transfers still brings more, while a
    // server that trickles a byte now and then to hold the loading screen up does not.
    static constexpr long kLowSpeedBytes = 1024;
    // How long a transfer may take in all, however it trickles. The version file (at
    // most 4 MiB, and fetched on the main thread while the loading screen waits for the
    // answer, since the scripts' call for it returns the outcome) has half a minute, the
    // longest the game stands still for it: a version file of some hundred kilobytes
    // takes a few seconds on a slow mobile link. A file (at most the engine's 64 MiB
    // response cap) has ten minutes, which a link of a megabit a second meets for the
    // largest.
    static constexpr std::chrono::seconds kVersionFileDeadline{30};
    static constexpr std::chrono::seconds kFileDeadline{600};
    // How long an update may take in all, from `update` to its last file: many files each
    // trickling just above the speed floor would otherwise hold the loading screen for as
    // long as there are files. Past it the files not yet in place fail as a failed
    // transfer does (the loading screen offers a retry); those already verified stay in
    // place, so a retry of a large update on a slow link goes on from where it stopped.
    static constexpr std::chrono::seconds kUpdateDeadline{900};
    // How long clearing waits for the transfers it cancels.
    static constexpr std::chrono::milliseconds kCancelWait{3000};

    using downInfoItem = versionfile::Entry;

    // A report on its way to the main thread. Kinds: 0 the update succeeded, 1 one
    // verified file (`folder` is its folder in the writable folder), 2 progress
    // (`value` the percentage), 3 an error (`value` its code).
    struct _Message {
        int32_t kind = 0;
        int32_t value = 0;
        std::string folder;
    };

    // The message pump: scheduled for every frame while it lives, it hands one message
    // per frame to the updater's delegate.
    class Helper : public wren::Ref {
    public:
        ~Helper() override;
        void update(float dt);

    private:
        friend class UpdateManager;
        struct Mailbox;
        Helper(UpdateManager* owner, std::shared_ptr<Mailbox> mailbox);

        UpdateManager* owner_;
        std::shared_ptr<Mailbox> mailbox_;
    };

    UpdateManager();
    virtual ~UpdateManager();
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // ---- the operations the scripts call ----------------------------------------------
    // clear, then the version-file URL a/b/<platform name>/c/flist.bin, a new message
    // pump, and the loading screen as the delegate (told onUpdateStart) when it is
    // registered.
    void start(std::string& a, std::string& b, std::string& c);
    // Cancels running transfers and ends their workers (waiting up to kCancelWait), lets
    // the pump go, forgets the delegate and resets the version texts, the time-out, the
    // restart flag, the version difference and the highest percentage. URLs, file names
    // and the lists stay.
    void clear();
    // Fetches the version file and works out what the versions call for fetching and
    // removing (the local copies are left to `update`). False on any failure (the
    // errors are reported), for a refused version file, and for maintenance or a new
    // build (told to the delegate); true otherwise, also with nothing to fetch.
    virtual bool checkUpdate();
    // checkUpdate, then, on a worker, removes the dropped files, reads the local copies
    // and starts the downloads of those not in place (or reports success when nothing
    // is to be fetched). False while an update runs.
    virtual bool update();

    std::string getPackageUrl() const;
    void setPackageUrl(const char* url);
    const std::string& getVersionFileUrl() const { return versionFileUrl_; }
    void setVersionFileUrl(const char* url) { versionFileUrl_ = url ? url : ""; }
    // The stored "current-version-code", not the version to compare.
    std::string getVersion() const;
    void setVersion(const std::string& version) { version_ = version; }
    void deleteVersion();
    void setDelegate(UpdateManagerDelegateProtocol* delegate) { delegate_ = delegate; }
    void setConnectionTimeout(uint32_t seconds) { timeoutSeconds_ = seconds; }
    uint32_t getConnectionTimeout() const { return timeoutSeconds_; }
    void setlistfileName(const std::string& name) { listFileName_ = name; }
    const std::string& getlistfileName() const { return listFileName_; }
    void setdownfileName(const std::string& name) { downFileName_ = name; }
    const std::string& getdownfileName() const { return downFileName_; }
    void setVerSionMaxDif(int32_t difference) { maxVersionDifference_ = difference; }
    void setAllRestart(bool restartAll) { restartAll_ = restartAll; }
    bool getAllRestart() const { return restartAll_; }

    // The digest local copies are checked by: 32 lower-case hex digits of the file's MD5;
    // empty when it is no readable regular file.
    static std::string fileDigest(const std::string& path);
    // A name of the temporary files downloads are written to (".update-" and eight
    // lower-case letters or digits): `start` removes those an earlier run left.
    static bool isTemporaryName(std::string_view name);

    // ---- for tests --------------------------------------------------------------------
    // The deadlines of the transfers that start from now on, in place of
    // kVersionFileDeadline and kFileDeadline (a test cannot wait for those); zero
    // restores them.
    static void setDeadlines(std::chrono::milliseconds versionFile, std::chrono::milliseconds file);
    // The same for kUpdateDeadline.
    static void setUpdateDeadline(std::chrono::milliseconds update);
    // Called with the path of every local copy just before its digest is taken, on the
    // thread that takes it; null for none.
    static void observeLocalDigests(std::function<void(const std::string& path)> observer);

    // ---- state ------------------------------------------------------------------------
    // The last update still runs: its removals, its checks or its transfers.
    bool isDownloading() const;
    UpdateManagerDelegateProtocol* delegate() const { return delegate_; }
    Helper* pump() const { return pump_; }
    const std::vector<downInfoItem>& entries() const { return entries_; }
    // The files to fetch: after checkUpdate, those the versions call for; once update
    // has checked the local copies, those it fetches.
    std::vector<std::string> downloadList() const;
    const std::vector<std::string>& removalList() const { return removals_; }
    const std::string& versionToCompare() const { return version_; }
    const std::string& newestVersion() const { return newestVersion_; }
    int32_t maxVersionDifference() const { return maxVersionDifference_; }
    // "downloading   " and the paths being fetched, once update has worked them out.
    std::string progressText() const;

private:
    struct Run;
    struct Shared;
    struct Sweep;

    // The version file's bytes; false (reported) when the transfer fails.
    bool fetchVersionFile(std::string& body);
    // Every record path stays inside the writable folder; false (logged) otherwise.
    bool recordPathsAllowed(const std::vector<versionfile::Records>& records) const;
    void post(int32_t kind, int32_t value);
    void deliver(const _Message& message);
    void cancelTransfers();

    // On a worker, once the start's sweep is over: removes the files the versions drop,
    // reads the local copies and starts the transfers of those not in place.
    static void planFiles(const std::shared_ptr<Run>& run);
    static void fetchFile(const std::shared_ptr<Run>& run, size_t index);
    // `error` -1 for a file that is in place.
    static void finishFile(const std::shared_ptr<Run>& run, int32_t error);
    static void complete(Run& run);

    std::string version_;
    std::string versionFileUrl_;
    std::string newestVersion_;
    Helper* pump_ = nullptr;
    std::shared_ptr<Helper::Mailbox> mailbox_;
    uint32_t timeoutSeconds_ = 0;
    std::vector<downInfoItem> entries_;
    std::string listFileName_;
    std::string downFileName_;
    std::vector<std::string> downloads_;
    std::vector<std::string> removals_;
    // The listed files whose local copies are checked, beside the downloads.
    std::vector<std::string> checks_;
    std::map<std::string, std::string> digests_;
    UpdateManagerDelegateProtocol* delegate_ = nullptr;
    bool restartAll_ = false;
    int32_t maxVersionDifference_ = 10;
    // The package URL, which each transfer records.
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Run> run_;
    std::shared_ptr<Sweep> sweep_;
    // Shared with the running update, whose checks start its transfers from a worker.
    std::shared_ptr<kestrel::TransferPool> pool_ = std::make_shared<kestrel::TransferPool>(kMaxTransfers);
};
