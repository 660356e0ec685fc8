#include "src/script/update/UpdateManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/net/HttpHandles.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "Kestrel/src/net/WebUrl.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/ScriptFiles.h"
#include "src/app/AppGame.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/base/UserDefault.h"
#include "wren/platform/FileUtils.h"

namespace {

constexpr const char* kUpdateLogTag = "AssetUpdater";
constexpr const char* kVersionFileLeaf = "flist.bin";
constexpr const char* kTemporaryPrefix = ".update-";
constexpr size_t kTemporaryLetters = 8;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// The deadlines in force, in milliseconds; 0 for the constants.
std::atomic<int64_t> s_versionFileDeadline{0};
std::atomic<int64_t> s_fileDeadline{0};
std::atomic<int64_t> s_updateDeadline{0};

std::chrono::milliseconds deadlineOf(const std::atomic<int64_t>& set, std::chrono::seconds standard) {
    const int64_t millis = set.load(std::memory_order_relaxed);
    return millis > 0 ? std::chrono::milliseconds(millis) : std::chrono::milliseconds(standard);
}

std::mutex s_observerMutex;
std::function<void(const std::string&)> s_digestObserver;

void noteLocalDigest(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_observerMutex);
    if (s_digestObserver) s_digestObserver(path);
}

std::string writableFolder() { return kestrel::FileSystem::instance()->getCachePath(); }

// The folder part of a record's path, "" for none.
std::string folderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string leafPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The digest of what is open at `fd` (taken over and closed), or empty when it is not a
// plain file or a read fails.
std::string digestOfOpenFile(int fd) {
    if (fd < 0) return std::string();
    struct stat info {};
    FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        close(fd);
        return std::string();
    }
    kestrel::MD5 md5;
    md5.update(file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? std::string() : md5.toString();
}

// The folder `folders` below `root` (both may be ""), opened without following any
// link: each folder on the way is opened from the one before it and must be a plain
// folder, so a link planted at a folder, before the walk or while it runs, ends the
// walk instead of leading out. With `make`, missing folders on the way are made. -1
// when it cannot be reached.
int openFolderBelow(const std::string& root, const std::string& folders, bool make) {
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t start = 0;
    while (folder >= 0 && start < folders.size()) {
        size_t end = folders.find('/', start);
        if (end == std::string::npos) end = folders.size();
        const std::string step = folders.substr(start, end - start);
        start = end + 1;
        if (step.empty() || step == ".") continue;
        int next = -1;
        if (step != ".." && (!make || mkdirat(folder, step.c_str(), 0755) == 0 || errno == EEXIST)) {
            next = openat(folder, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        close(folder);
        folder = next;
    }
    return folder;
}

// The names of the temporary files this process is writing: the sweep of what earlier
// runs left runs beside this run's transfers and its storing of the version file, and
// leaves these alone. (A name is drawn from 36^8: one of another folder by the same
// name is left for the next sweep.)
class LiveTemporaries {
public:
    // False when the name is in use already.
    bool take(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        return names_.insert(name).second;
    }
    void forget(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        names_.erase(name);
    }
    // Removes `name` in the folder `folder` unless it is in use; true when removed.
    bool removeLeftover(int folder, const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        return !names_.count(name) && unlinkat(folder, name.c_str(), 0) == 0;
    }

private:
    std::mutex mutex_;
    std::set<std::string> names_;
};

LiveTemporaries& liveTemporaries() {
    // Never destroyed: a transfer left running at the exit may still finish.
    static LiveTemporaries* const live = new LiveTemporaries();
    return *live;
}

// A file of the writable folder reached without following any link (see
// openFolderBelow): the file is only ever named inside the folder held open. Nothing
// here creates a link or writes through one.
class LocalFile {
public:
    // `relative` below `root`; with `makeFolders`, missing folders on the way are made.
    LocalFile(const std::string& root, const std::string& relative, bool makeFolders)
        : folder_(openFolderBelow(root, folderPart(relative), makeFolders)), leaf_(leafPart(relative)) {
        if (leaf_.empty() || leaf_ == "." || leaf_ == "..") reset();
    }
    ~LocalFile() { reset(); }
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    bool reached() const { return folder_ >= 0; }
    // The file's own status (a link's, not its target's); false when nothing is there.
    bool status(struct stat& info) const {
        return folder_ >= 0 && fstatat(folder_, leaf_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    }
    bool isRegular() const {
        struct stat info {};
        return status(info) && S_ISREG(info.st_mode);
    }
    std::string digest() const {
        if (folder_ < 0) return std::string();
        return digestOfOpenFile(openat(folder_, leaf_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    }
    // A new temporary file beside it, created exclusively (nothing already there, a link
    // included, is opened); its name is short whatever the target's. -1 when none can
    // be made.
    // The name stays known as in use until replaceWith or removeTemporary.
    int createTemporary(std::string& name) const {
        thread_local std::mt19937 random{std::random_device{}()};
        for (int attempt = 0; folder_ >= 0 && attempt < 64; ++attempt) {
            name = kTemporaryPrefix;
            for (size_t i = 0; i < kTemporaryLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
            if (!liveTemporaries().take(name)) continue;
            const int fd = openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) return fd;
            liveTemporaries().forget(name);
            if (errno != EEXIST) return -1;
        }
        return -1;
    }
    // The temporary file renamed over this one: a link at the target is replaced, never
    // followed.
    bool replaceWith(const std::string& temporary) const {
        const bool renamed = folder_ >= 0 && renameat(folder_, temporary.c_str(), folder_, leaf_.c_str()) == 0;
        if (renamed) liveTemporaries().forget(temporary);
        return renamed;
    }
    void removeTemporary(const std::string& temporary) const {
        if (folder_ >= 0) unlinkat(folder_, temporary.c_str(), 0);
        liveTemporaries().forget(temporary);
    }
    // Removes it when it is a plain file: never a folder, never a link's target.
    void removeIfRegular() const {
        if (isRegular()) unlinkat(folder_, leaf_.c_str(), 0);
    }

private:
    void reset() {
        if (folder_ >= 0) close(folder_);
        folder_ = -1;
    }

    int folder_ = -1;
    std::string leaf_;
};

// Removals from the server delete plain files only: never a folder, never a link's
// target.
void removeRegularFile(const std::string& root, const std::string& path) {
    LocalFile(root, path, false).removeIfRegular();
}

std::string localDigest(const std::string& root, const std::string& path) {
    noteLocalDigest(path);
    return LocalFile(root, path, false).digest();
}

// Removes the temporary files that updates killed on their way (the process ended
// under them) left anywhere below `root`, with a log line each: nothing else removes
// them, and each holds up to a whole file. Folders are walked one after the other
// from a list, without following a link and without recursion. Stops early when
// `cancelled` is set.
void sweepTemporaries(const std::string& root, const std::atomic<bool>& cancelled) {
    std::vector<std::string> folders{std::string()};
    while (!folders.empty() && !cancelled.load(std::memory_order_acquire)) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        const int fd = openFolderBelow(root, folder, false);
        DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
        if (!listing) {
            if (fd >= 0) close(fd);
            continue;
        }
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            unsigned char type = entry->d_type;
            struct stat info {};
            if (type == DT_UNKNOWN && fstatat(dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            const std::string relative = folder.empty() ? name : folder + "/" + name;
            if (type == DT_DIR) {
                folders.push_back(relative);
            } else if (type == DT_REG && UpdateManager::isTemporaryName(name) &&
                       liveTemporaries().removeLeftover(dirfd(listing), name)) {
                kestrel::Logger::instance()->warn(kUpdateLogTag, "removed a temporary file an earlier update left: %s",
                                                  relative.c_str());
            }
        }
        closedir(listing);
    }
}

// A record's path as the path of a URL: bytes other than unreserved ones and "/" are
// percent-encoded, so that a name never changes what is asked for ("?", "#", " ").
std::string urlPath(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// One transfer of the updater. Bodies arrive through `write` (false fails the
// transfer); `progress` sees the expected and received byte counts and may abort. A
// transfer succeeds only with the status 200 and a body exactly as long as declared
// and no longer than `cap`. The connect time-out, the speed floor and the overall
// deadline always apply.
class UpdateTransfer {
public:
    enum class Outcome { Done, Failed, WriteFailed, Aborted };

    std::function<bool(const char* data, size_t size)> write;
    std::function<bool(int64_t expected, int64_t received)> progress;

    UpdateTransfer(std::string url, uint32_t timeoutSeconds, std::chrono::milliseconds deadline, size_t cap)
        : url_(std::move(url)), timeoutSeconds_(timeoutSeconds), deadline_(deadline), cap_(cap) {}

    Outcome run() {
        CURL* curl = kestrel::newHttpHandle(url_.c_str());
        if (!curl) return fail("cannot make a transfer");
        char why[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, why);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &UpdateTransfer::bodyArrived);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &UpdateTransfer::progressed);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds_));
        // A transfer slower than the floor for that long, or not over by its deadline,
        // fails: a server that sends a byte now and then must not hold the game for ever.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, UpdateManager::kLowSpeedBytes);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeoutSeconds_));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline_.count()));
        // A declared length over the cap fails before any byte of the body arrives.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap_));
        const CURLcode result = kestrel::performHttpTransfer(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t declared = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        kestrel::freeHttpHandle(curl);

        if (aborted_) return Outcome::Aborted;
        if (writeFailed_) return fail("cannot write what arrives", Outcome::WriteFailed);
        if (tooLarge_) return fail("the body is over the cap");
        // libcurl's own words say which time-out it was, with its figures.
        if (result != CURLE_OK) return fail(why[0] ? why : curl_easy_strerror(result));
        if (status != 200) return fail(("the status " + std::to_string(status)).c_str());
        if (declared >= 0 && static_cast<uint64_t>(declared) != received_) return fail("the body is short");
        return Outcome::Done;
    }

    uint64_t received() const { return received_; }

private:
    Outcome fail(const char* why, Outcome outcome = Outcome::Failed) {
        kestrel::Logger::instance()->error(kUpdateLogTag, "the transfer of %s failed: %s",
                                           kestrel::urlForLog(url_).c_str(), why);
        return outcome;
    }

    static size_t bodyArrived(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<UpdateTransfer*>(user);
        const size_t bytes = size * count;
        if (bytes > self->cap_ - std::min<uint64_t>(self->received_, self->cap_)) {
            self->tooLarge_ = true;
            return 0;
        }
        if (self->write && !self->write(data, bytes)) {
            self->writeFailed_ = true;
            return 0;
        }
        self->received_ += bytes;
        return bytes;
    }

    static int progressed(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
        auto* self = static_cast<UpdateTransfer*>(user);
        if (self->progress && !self->progress(expected, received)) {
            self->aborted_ = true;
            return 1;
        }
        return 0;
    }

    std::string url_;
    uint32_t timeoutSeconds_;
    std::chrono::milliseconds deadline_;
    size_t cap_;
    uint64_t received_ = 0;
    bool tooLarge_ = false;
    bool writeFailed_ = false;
    bool aborted_ = false;
};

// Writes the bytes to a temporary file beside `path` (below `root`) and renames it over
// the file, so that nobody ever reads half a file. False (nothing changed) on any
// failure.
bool replaceFile(const std::string& root, const std::string& path, const std::string& bytes) {
    const LocalFile target(root, path, false);
    std::string temporary;
    const int fd = target.createTemporary(temporary);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t written = 0; ok && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        ok = n > 0;
        if (ok) written += static_cast<size_t>(n);
    }
    ok = close(fd) == 0 && ok;
    ok = ok && target.replaceWith(temporary);
    if (!ok) target.removeTemporary(temporary);
    return ok;
}

}  // namespace

// ---- shared with the transfers --------------------------------------------------------------

struct UpdateManager::Shared {
    std::mutex mutex;
    std::string packageUrl;
};

// The removal of the temporary files earlier runs left, which `start` begins on a
// worker: the checks of an update wait for it, as its transfers make temporary files of
// their own. It counts as over once its job has run or was dropped unrun.
struct UpdateManager::Sweep {
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
    std::atomic<bool> cancelled{false};

    void finish() {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        over.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        over.wait(lock, [this] { return done; });
    }
    // Starts it on the pool; it is over at once when no worker takes it.
    static std::shared_ptr<Sweep> begin(kestrel::TransferPool& pool, const std::string& root) {
        auto sweep = std::make_shared<Sweep>();
        // Whatever becomes of the job, its end says the sweep is over.
        struct Finisher {
            std::shared_ptr<Sweep> sweep;
            ~Finisher() { sweep->finish(); }
        };
        auto finisher = std::make_shared<Finisher>(Finisher{sweep});
        pool.submit([finisher, root] { sweepTemporaries(root, finisher->sweep->cancelled); });
        return sweep;
    }
};

struct UpdateManager::Helper::Mailbox {
    std::mutex mutex;
    std::deque<_Message> messages;

    void post(_Message message) {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(std::move(message));
    }
    bool take(_Message& message) {
        std::lock_guard<std::mutex> lock(mutex);
        if (messages.empty()) return false;
        message = std::move(messages.front());
        messages.pop_front();
        return true;
    }
};

// One update's downloads, held by every transfer of it: an update that is cleared
// while its transfers run frees nothing under them.
struct UpdateManager::Run {
    // A file as it stood when its digest was checked. The same file unchanged since (by
    // identity, size and times) needs no second reading; any write or replacement
    // changes what this records.
    struct Identity {
        bool known = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};

        static Identity of(const std::string& root, const std::string& path) {
            Identity identity;
            struct stat info {};
            if (!LocalFile(root, path, false).status(info) || !S_ISREG(info.st_mode)) return identity;
            identity.known = true;
            identity.device = info.st_dev;
            identity.inode = info.st_ino;
            identity.size = info.st_size;
            identity.modified = info.st_mtim;
            identity.changed = info.st_ctim;
            return identity;
        }
        bool unchanged(const std::string& root, const std::string& path) const {
            const Identity now = of(root, path);
            auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
            return known && now.known && now.device == device && now.inode == inode && now.size == size &&
                   same(now.modified, modified) && same(now.changed, changed);
        }
    };
    // What the one reading of a local copy found, for as long as it stays as it was.
    struct Checked {
        Identity identity;
        bool inPlace = false;  // it has the listed digest

        // Reads the copy's digest (when there is a plain file to read).
        static Checked of(const std::string& root, const std::string& path, const std::string& expected) {
            Checked checked;
            // What the digest is taken of is at least as new as the identity kept.
            checked.identity = Identity::of(root, path);
            checked.inPlace = checked.identity.known && localDigest(root, path) == expected;
            return checked;
        }
        // Whether the copy is in place now, read again only when it changed since.
        bool inPlaceNow(const std::string& root, const std::string& path, const std::string& expected) const {
            if (identity.unchanged(root, path)) return inPlace;
            return of(root, path, expected).inPlace;
        }
    };

    // Fixed before the checks start.
    std::string writable;
    std::string baseUrl;
    uint32_t timeoutSeconds = kDefaultTimeoutSeconds;
    std::chrono::milliseconds deadline{kFileDeadline};
    // The whole update's deadline: no transfer runs past it.
    std::chrono::milliseconds wholeDeadline{kUpdateDeadline};
    std::chrono::steady_clock::time_point until;
    bool current = false;  // the newest version recorded is the one compared
    // The files the versions call for, then the other listed files, whose local copies
    // the checks read.
    std::vector<std::string> candidates;
    std::vector<std::string> removals;
    std::map<std::string, std::string> digests;
    std::shared_ptr<Helper::Mailbox> mailbox;
    std::shared_ptr<Shared> shared;
    std::weak_ptr<kestrel::TransferPool> pool;
    std::shared_ptr<Sweep> sweep;
    std::atomic<bool> cancelled{false};
    // Fixed by the checks before the first transfer starts: the files to fetch, each
    // as its copy was checked (then written by that file's transfer only, and read by
    // the completion after every transfer has finished).
    std::vector<std::string> downloads;
    std::vector<Checked> checked;

    // Under `mutex`: the transfers still to finish (the checks count as one until they
    // are over), whether one failed, and the progress of the started ones by path.
    // `planned` is set, and `progressText` made, once the checks have fixed the
    // downloads.
    std::mutex mutex;
    size_t running = 0;
    bool planned = false;
    std::string progressText;
    bool failed = false;
    std::map<std::string, int64_t> totals;
    int64_t sumTotals = 0;
    int64_t sumReceived = 0;
    std::map<std::string, int64_t> received;
    int32_t highest = 0;

    void post(int32_t kind, int32_t value, std::string folder = std::string()) {
        if (mailbox && !cancelled.load(std::memory_order_acquire)) mailbox->post({kind, value, std::move(folder)});
    }
    const std::string& digestOf(const std::string& path) const {
        static const std::string none;
        const auto it = digests.find(path);
        return it == digests.end() ? none : it->second;
    }
    // The overall percentage over the started transfers, once each has told its length.
    void started(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        totals.emplace(path, 0);
    }
    // A transfer counted as started that fetches nothing after all (its file found
    // current, or the run cancelled) no longer holds the percentage back.
    void fetchesNothing(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = totals.find(path);
        if (it != totals.end() && it->second == 0) totals.erase(it);
    }
    void progressed(const std::string& path, int64_t expected, int64_t got) {
        if (expected <= 0) return;
        std::lock_guard<std::mutex> lock(mutex);
        // The sums are kept as the maps change: an update of many files reports often.
        int64_t& total = totals[path];
        if (total == 0) {
            total = expected;
            sumTotals += expected;
        }
        const auto [reported, first] = received.emplace(path, got);
        sumReceived += first ? got : got - reported->second;
        reported->second = got;
        if (totals.size() != received.size() || sumTotals <= 0) return;
        const auto percentage =
            static_cast<int32_t>(std::min(100.0, static_cast<double>(sumReceived) * 100.0 / static_cast<double>(sumTotals)));
        if (percentage <= highest) return;
        highest = percentage;
        post(2, percentage);
    }
};

// ---- the message pump -------------------------------------------------------------------------

UpdateManager::Helper::Helper(UpdateManager* owner, std::shared_ptr<Mailbox> mailbox)
    : owner_(owner), mailbox_(std::move(mailbox)) {
    wren::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
}

UpdateManager::Helper::~Helper() { wren::Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void UpdateManager::Helper::update(float) {
    _Message message;
    if (!owner_ || !mailbox_->take(message)) return;
    // The delegate's scripts may clear the updater, which lets this pump go.
    retain();
    owner_->deliver(message);
    release();
}

// ---- the updater ------------------------------------------------------------------------------

std::string UpdateManager::fileDigest(const std::string& path) {
    return digestOfOpenFile(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

bool UpdateManager::isTemporaryName(std::string_view name) {
    const std::string_view prefix = kTemporaryPrefix;
    return name.size() == prefix.size() + kTemporaryLetters && name.substr(0, prefix.size()) == prefix &&
           name.substr(prefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

void UpdateManager::setDeadlines(std::chrono::milliseconds versionFile, std::chrono::milliseconds file) {
    s_versionFileDeadline.store(versionFile.count(), std::memory_order_relaxed);
    s_fileDeadline.store(file.count(), std::memory_order_relaxed);
}

void UpdateManager::setUpdateDeadline(std::chrono::milliseconds update) {
    s_updateDeadline.store(update.count(), std::memory_order_relaxed);
}

void UpdateManager::observeLocalDigests(std::function<void(const std::string& path)> observer) {
    std::lock_guard<std::mutex> lock(s_observerMutex);
    s_digestObserver = std::move(observer);
}

UpdateManager::UpdateManager() : shared_(std::make_shared<Shared>()) {}

UpdateManager::~UpdateManager() {
    cancelTransfers();
    if (pump_) {
        pump_->owner_ = nullptr;
        pump_->release();
    }
}

void UpdateManager::cancelTransfers() {
    if (run_) run_->cancelled.store(true, std::memory_order_release);
    if (sweep_) sweep_->cancelled.store(true, std::memory_order_release);
    // The workers end here, not at the process's exit: what their threads keep (the TLS
    // library's state among it) goes with them while the program still runs.
    if (!pool_->close(kCancelWait)) {
        kestrel::Logger::instance()->warn(kUpdateLogTag, "transfers still running after the update was cancelled");
    }
}

void UpdateManager::start(std::string& a, std::string& b, std::string& c) {
    clear();
    versionFileUrl_ = a + "/" + b + "/" + AppGame::instance()->getPlatformName() + "/" + c + "/" + kVersionFileLeaf;
    mailbox_ = std::make_shared<Helper::Mailbox>();
    pump_ = new Helper(this, mailbox_);
    // An update killed on its way (the process ended under it) left its temporary files.
    sweep_ = Sweep::begin(*pool_, writableFolder());
    BaseAppState* loading = AppGame::instance()->findState("LoadingBarState");
    if (auto* screen = dynamic_cast<UpdateManagerDelegateProtocol*>(loading)) {
        delegate_ = screen;
        screen->onUpdateStart();
    }
}

void UpdateManager::clear() {
    cancelTransfers();
    run_.reset();
    sweep_.reset();
    if (pump_) {
        Helper* pump = pump_;
        pump_ = nullptr;
        pump->owner_ = nullptr;
        pump->release();
    }
    mailbox_.reset();
    delegate_ = nullptr;
    entries_.clear();
    version_.clear();
    newestVersion_.clear();
    timeoutSeconds_ = 0;
    restartAll_ = false;
    maxVersionDifference_ = 10;
}

std::vector<std::string> UpdateManager::downloadList() const {
    if (run_) {
        std::lock_guard<std::mutex> lock(run_->mutex);
        if (run_->planned) return run_->downloads;
    }
    return downloads_;
}

std::string UpdateManager::progressText() const {
    if (!run_) return std::string();
    std::lock_guard<std::mutex> lock(run_->mutex);
    return run_->progressText;
}

void UpdateManager::post(int32_t kind, int32_t value) {
    if (mailbox_) mailbox_->post({kind, value, std::string()});
}

std::string UpdateManager::getPackageUrl() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->packageUrl;
}

void UpdateManager::setPackageUrl(const char* url) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->packageUrl = url ? url : "";
}

std::string UpdateManager::getVersion() const {
    return wren::UserDefault::getInstance()->getStringForKey(kCurrentVersionKey);
}

void UpdateManager::deleteVersion() { wren::UserDefault::getInstance()->setStringForKey(kCurrentVersionKey, ""); }

bool UpdateManager::isDownloading() const {
    if (!run_) return false;
    std::lock_guard<std::mutex> lock(run_->mutex);
    return run_->running > 0;
}

bool UpdateManager::fetchVersionFile(std::string& body) {
    body.clear();
    UpdateTransfer transfer(versionFileUrl_, timeoutSeconds_ ? timeoutSeconds_ : kDefaultTimeoutSeconds,
                            deadlineOf(s_versionFileDeadline, kVersionFileDeadline), versionfile::kMaxBytes);
    transfer.write = [&body](const char* data, size_t size) {
        body.append(data, size);
        return true;
    };
    if (transfer.run() == UpdateTransfer::Outcome::Done) return true;
    body.clear();
    post(3, kNetwork);
    return false;
}

bool UpdateManager::recordPathsAllowed(const std::vector<versionfile::Records>& records) const {
    auto allowed = [](const std::string& path) {
        // The writable folder's own rule (links on the way included), after the format's.
        if (!kestrel::scriptWritablePath(path.c_str(), "update").empty()) return true;
        kestrel::Logger::instance()->error(kUpdateLogTag, "the version file names a refused path: %s", path.c_str());
        return false;
    };
    for (const versionfile::Records& entry : records) {
        for (const versionfile::FileRecord& file : entry.files) {
            if (!allowed(file.path)) return false;
        }
        for (const std::string& path : entry.removals) {
            if (!allowed(path)) return false;
        }
    }
    return true;
}

bool UpdateManager::checkUpdate() {
    if (versionFileUrl_.empty()) return false;
    std::string body;
    if (!fetchVersionFile(body)) return false;
    entries_.clear();
    downloads_.clear();
    removals_.clear();
    checks_.clear();
    digests_.clear();
    if (body.empty()) return false;

    std::vector<downInfoItem> entries = versionfile::parseEntries(body);
    std::vector<versionfile::Records> records;
    if (!versionfile::readRecords(entries, records)) {
        kestrel::Logger::instance()->error(kUpdateLogTag, "the version file names more than %zu records",
                                           versionfile::kMaxRecords);
        post(3, kCreateFile);
        return false;
    }
    // Before anything of it is kept or acted on: one spelling of a file, one listing of
    // it in a block and texts of a bounded length, or nothing.
    const std::string refused = versionfile::refusal(records);
    if (!refused.empty()) {
        kestrel::Logger::instance()->error(kUpdateLogTag, "the version file %s", refused.c_str());
        post(3, kCreateFile);
        return false;
    }
    if (!recordPathsAllowed(records)) {
        post(3, kCreateFile);
        return false;
    }
    // Kept for the scripts, as checked.
    if (!replaceFile(writableFolder(), kVersionFileName, body)) {
        kestrel::Logger::instance()->error(kUpdateLogTag, "cannot store %s", kVersionFileName);
        post(3, kCreateFile);
        return false;
    }
    entries_ = std::move(entries);
    if (!entries_.empty() && entries_.back().name.find(versionfile::kNewAppPrefix) == std::string::npos) {
        wren::UserDefault::getInstance()->setStringForKey(kNewVersionKey, entries_.back().name);
    }

    for (const downInfoItem& entry : entries_) {
        uint32_t start = 0, period = 0;
        if (versionfile::readMaintenance(entry.name, start, period)) {
            if (delegate_) delegate_->onMaintenance(start, period);
            return false;
        }
        std::string link;
        if (versionfile::readNewApp(entry.name, link)) {
            if (delegate_) delegate_->onNewAppRequired(link);
            return false;
        }
    }

    // The local copies are read by the update, on a worker: reading them here would
    // hold the frame for as long as the files take.
    versionfile::Plan plan = versionfile::comparePlan(records, version_, restartAll_);
    const std::set<std::string> listed(plan.downloads.begin(), plan.downloads.end());
    std::erase_if(plan.checks, [&listed](const std::string& path) { return listed.count(path) != 0; });
    downloads_ = std::move(plan.downloads);
    removals_ = std::move(plan.removals);
    checks_ = std::move(plan.checks);
    digests_ = std::move(plan.digests);
    return true;
}

bool UpdateManager::update() {
    if (isDownloading()) return false;
    if (!checkUpdate()) return false;

    auto run = std::make_shared<Run>();
    run->writable = writableFolder();
    run->baseUrl = versionFileUrl_.substr(0, versionFileUrl_.rfind('/') + 1);
    run->timeoutSeconds = timeoutSeconds_ ? timeoutSeconds_ : kDefaultTimeoutSeconds;
    run->deadline = deadlineOf(s_fileDeadline, kFileDeadline);
    run->wholeDeadline = deadlineOf(s_updateDeadline, kUpdateDeadline);
    run->until = std::chrono::steady_clock::now() + run->wholeDeadline;
    run->current = !newestVersion_.empty() && newestVersion_ == version_;
    run->candidates = downloads_;
    run->candidates.insert(run->candidates.end(), checks_.begin(), checks_.end());
    run->removals = removals_;
    run->digests = digests_;
    run->mailbox = mailbox_;
    run->shared = shared_;
    run->pool = pool_;
    run->sweep = sweep_;
    // The removals and the checks count as a running transfer: `update` is refused until
    // they and the transfers they start are over.
    run->running = 1;
    run_ = run;
    if (!pool_->submit([run] { planFiles(run); })) {
        kestrel::Logger::instance()->error(kUpdateLogTag, "no thread to check the local files on");
        std::lock_guard<std::mutex> lock(run->mutex);
        run->running = 0;
        run->post(3, kNetwork);
    }
    return true;
}

// ---- on the transfer threads --------------------------------------------------------------------

void UpdateManager::planFiles(const std::shared_ptr<Run>& run) {
    // The sweep is not to take the temporary files of this update's transfers.
    if (run->sweep) run->sweep->wait();
    // The dropped files go before any is fetched. (Each is reached folder by folder: here
    // too many of them would hold the frame up.)
    for (const std::string& path : run->removals) {
        if (run->cancelled.load(std::memory_order_acquire)) break;
        removeRegularFile(run->writable, path);
    }
    // Each listed file is read once: a file the versions call for is fetched unless its
    // copy is in place; any other listed file is fetched when its copy is missing or
    // differs.
    std::vector<std::string> downloads;
    std::vector<Run::Checked> checked;
    for (const std::string& path : run->candidates) {
        if (run->cancelled.load(std::memory_order_acquire)) break;
        Run::Checked copy = Run::Checked::of(run->writable, path, run->digestOf(path));
        if (copy.inPlace) continue;
        downloads.push_back(path);
        checked.push_back(copy);
    }
    std::string progressText = kProgressPrefix;
    for (const std::string& path : downloads) progressText += path + ",";
    if (!downloads.empty()) progressText.erase(progressText.rfind(','));
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        run->downloads = std::move(downloads);
        run->checked = std::move(checked);
        run->progressText = std::move(progressText);
        run->planned = true;
        if (run->cancelled.load(std::memory_order_acquire)) {
            run->running = 0;
            return;
        }
        // The checks hand their count on to the transfers.
        run->running = std::max<size_t>(run->downloads.size(), 1);
    }
    if (run->downloads.empty()) {
        complete(*run);
        std::lock_guard<std::mutex> lock(run->mutex);
        run->running = 0;
        return;
    }
    // The transfers the pool begins at once count as started before any of them runs:
    // otherwise the first to tell its length could report a percentage over itself alone
    // while the others' threads are still starting.
    for (size_t i = 0; i < std::min(run->downloads.size(), kMaxTransfers); ++i) run->started(run->downloads[i]);
    const std::shared_ptr<kestrel::TransferPool> pool = run->pool.lock();
    for (size_t i = 0; i < run->downloads.size(); ++i) {
        if (!pool || !pool->submit([run, i] { fetchFile(run, i); })) {
            kestrel::Logger::instance()->error(kUpdateLogTag, "no thread for %s", run->downloads[i].c_str());
            finishFile(run, kNetwork);
        }
    }
}

void UpdateManager::fetchFile(const std::shared_ptr<Run>& run, size_t index) {
    const std::string& path = run->downloads[index];
    if (run->cancelled.load(std::memory_order_acquire)) {
        run->fetchesNothing(path);
        finishFile(run, kNetwork);
        return;
    }
    const std::string& expected = run->digestOf(path);
    // Nothing to fetch is a success like any other: the completion checks it with the
    // rest. A copy written since the checks read it (while this transfer waited its
    // turn) is read again; one left as it was is not.
    Run::Checked& copy = run->checked[index];
    if (!run->current && !copy.identity.unchanged(run->writable, path)) {
        copy = Run::Checked::of(run->writable, path, expected);
    }
    if (run->current || copy.inPlace) {
        run->fetchesNothing(path);
        finishFile(run, -1);
        return;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(run->until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        run->fetchesNothing(path);
        kestrel::Logger::instance()->error(kUpdateLogTag, "%s is not fetched: the update ran past its deadline of %lld ms",
                                           path.c_str(), static_cast<long long>(run->wholeDeadline.count()));
        finishFile(run, kNetwork);
        return;
    }
    run->started(path);
    // The folder is held open from here to the rename: the file lands in it whatever is
    // done meanwhile to the names on the way.
    const LocalFile target(run->writable, path, true);
    if (!target.reached()) {
        kestrel::Logger::instance()->error(kUpdateLogTag, "cannot make the folder of %s", path.c_str());
        finishFile(run, kCreateFile);
        return;
    }
    std::string temporary;
    const int fd = target.createTemporary(temporary);
    if (fd < 0) {
        kestrel::Logger::instance()->error(kUpdateLogTag, "cannot create a file for %s", path.c_str());
        finishFile(run, kCreateFile);
        return;
    }
    const std::string url = run->baseUrl + urlPath(path);
    {
        std::lock_guard<std::mutex> lock(run->shared->mutex);
        run->shared->packageUrl = url;
    }
    kestrel::MD5 digest;
    UpdateTransfer transfer(url, run->timeoutSeconds, std::min(run->deadline, left),
                            kestrel::WRHTTPRequest::maxResponseBytes());
    transfer.write = [fd, &digest](const char* data, size_t size) {
        digest.update(data, size);
        for (size_t written = 0; written < size;) {
            const ssize_t n = ::write(fd, data + written, size - written);
            if (n <= 0) return false;
            written += static_cast<size_t>(n);
        }
        return true;
    };
    transfer.progress = [&run, &path](int64_t expected, int64_t received) {
        if (run->cancelled.load(std::memory_order_acquire)) return false;
        run->progressed(path, expected, received);
        return true;
    };
    const UpdateTransfer::Outcome outcome = transfer.run();
    const bool closed = close(fd) == 0;
    int32_t error = -1;
    if (outcome != UpdateTransfer::Outcome::Done) {
        error = outcome == UpdateTransfer::Outcome::WriteFailed ? kCreateFile : kNetwork;
        if (outcome == UpdateTransfer::Outcome::Failed && std::chrono::steady_clock::now() >= run->until) {
            kestrel::Logger::instance()->error(kUpdateLogTag, "the update ran past its deadline of %lld ms",
                                               static_cast<long long>(run->wholeDeadline.count()));
        }
    } else if (!closed) {
        error = kCreateFile;
    } else if (digest.toString() != expected) {
        kestrel::Logger::instance()->error(kUpdateLogTag, "%s does not have its listed digest", path.c_str());
        error = kNetwork;
    } else if (!target.replaceWith(temporary)) {
        kestrel::Logger::instance()->error(kUpdateLogTag, "cannot put %s in place", path.c_str());
        error = kCreateFile;
    } else {
        // Digested as it arrived.
        copy.identity = Run::Identity::of(run->writable, path);
        copy.inPlace = true;
    }
    if (error >= 0) target.removeTemporary(temporary);
    finishFile(run, error);
}

void UpdateManager::finishFile(const std::shared_ptr<Run>& run, int32_t error) {
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        if (error >= 0) {
            run->failed = true;
            run->post(3, error);
        }
        // The last transfer counts as running until the update is complete: a new one
        // must not start under the final check.
        last = run->running == 1;
        if (!last) --run->running;
    }
    if (!last) return;
    complete(*run);
    std::lock_guard<std::mutex> lock(run->mutex);
    --run->running;
}

void UpdateManager::complete(Run& run) {
    if (run.cancelled.load(std::memory_order_acquire)) return;
    for (const std::string& path : run.removals) removeRegularFile(run.writable, path);
    // Each failed file has told its error.
    if (run.failed) return;
    for (size_t i = 0; i < run.downloads.size(); ++i) {
        const std::string& path = run.downloads[i];
        if (!run.checked[i].inPlaceNow(run.writable, path, run.digestOf(path))) {
            kestrel::Logger::instance()->error(kUpdateLogTag, "%s is not as listed after the update", path.c_str());
            run.post(3, kNetwork);
            return;
        }
    }
    for (const std::string& path : run.downloads) run.post(1, 0, run.writable + folderPart(path));
    run.post(0, 0);
}

// ---- on the main thread ---------------------------------------------------------------------------

void UpdateManager::deliver(const _Message& message) {
    wren::UserDefault* defaults = wren::UserDefault::getInstance();
    switch (message.kind) {
    case 1: {
        wren::FileUtils* files = wren::FileUtils::getInstance();
        const std::vector<std::string>& paths = files->getSearchPaths();
        const std::string folder = message.folder.empty() || message.folder.back() == '/' ? message.folder
                                                                                          : message.folder + "/";
        if (std::find(paths.begin(), paths.end(), folder) == paths.end()) files->addSearchPath(folder);
        // A flush writes through only what changed: an update of many files costs one
        // write, not one for each.
        if (defaults->getStringForKey(kDownloadedVersionKey) != version_) {
            defaults->setStringForKey(kDownloadedVersionKey, version_);
        }
        [[fallthrough]];
    }
    case 0:
        defaults->flush();
        if (message.kind == 0) newestVersion_ = defaults->getStringForKey(kNewVersionKey);
        if (delegate_) delegate_->onSuccess();
        break;
    case 2:
        if (delegate_) delegate_->onProgress(message.value, progressText());
        break;
    case 3:
        if (delegate_) delegate_->onError(message.value);
        break;
    default: break;
    }
}
