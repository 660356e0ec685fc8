// The asset update as it runs against a hostile update server: a loopback server
// answers the version file and the files the input makes, to the real updater, over
// a writable folder where the input has planted local copies, links out of the folder,
// a file where a folder is expected and a folder where a file is. After every input
// nothing outside the writable folder has changed, no temporary file is left, no link
// has been made, every file the update put in place holds the bytes served for a path
// the version file lists with their digest, and an update that reports success has
// every download in place and every removal gone.
//
// The input, so that the fuzzer reaches past the digests it cannot compute:
//   byte 0   options: bits 0-1 the installed version ("", "1.0.0", "1.0.1", one not
//            listed), bit 2 restart all, bit 3 a small transfer cap, bit 4 the version
//            file is the input's tail, bits 5-7 how the version file is served (5 not
//            found, 6 cut short, 7 a length over the cap, else whole)
//   byte 1   the things planted in the writable folder, a bit each (kPlants)
//   byte 2   the number of records (at most kMaxRecords)
//   records  each: a path byte (below 0xC0 one of kPaths, else that many bytes less
//            0xC0 of path follow), a flags byte (bits 0-1 the entry, bit 2 a removal,
//            bits 3-5 the digest listed, bits 6-7 the local copy), a fault byte (bits
//            0-2 how the file is served, bit 3 a redirect to a local file), a length
//            byte and that many bytes served for the path
//   the rest with bit 4: the version file's text, where "#0" to "#8" stand for the
//            digest of the bytes served for that record
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "Kestrel/src/os/FileSystem.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "src/app/AppGame.h"
#include "src/script/update/UpdateManager.h"
#include "src/script/update/VersionFile.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/VersionFileWriter.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/base/Scheduler.h"
#include "wren/base/UserDefault.h"

namespace {

namespace fs = std::filesystem;
using Fault = wren::test::HttpTestServer::Fault;

constexpr size_t kMaxRecords = 9;
// Small enough that a file of the input's sizes meets it; the large one never does.
constexpr size_t kSmallCap = 96;
constexpr size_t kLargeCap = size_t{1} << 20;
constexpr const char* kBranch = "up";
constexpr const char* kChannel = "v";
constexpr const char* kVictimBytes = "outside, never to change";

// Paths a version file may name: plain ones, ones that meet the planted things, and
// ones the updater must refuse.
const char* const kPaths[] = {
    "a",         "b",          "d/c",      "d/e/f",          "link/x",     "filelink",   "dangling",
    "flist.lua", "dir",        "dirlink/y", "d",             "a/b",        "./g",        "d//h",
    "d/",        ".update-AAAAAA", "../escape", "/abs/olute", "d/../i",     "x\\y",       "g",
    "dir/keep",  "new/deep/er/file", ".",     "d/.",            "sp ace?#%",
};
constexpr size_t kPathCount = sizeof kPaths / sizeof kPaths[0];

// What is planted in the writable folder before the update, one input bit each.
enum class Plant { LinkToFolder, LinkToFile, Dangling, ListLink, Folder, FileForFolder, FolderLink, InsideLink };
struct PlantRow {
    Plant plant;
    const char* path;
    const char* target;  // a link's, relative to the outside folder unless inside
};
const PlantRow kPlants[] = {
    {Plant::LinkToFolder, "link", "dir"},      {Plant::LinkToFile, "filelink", "victim"},
    {Plant::Dangling, "dangling", "made"},     {Plant::ListLink, "flist.lua", "victim"},
    {Plant::Folder, "dir", nullptr},           {Plant::FileForFolder, "d", nullptr},
    {Plant::FolderLink, "dirlink", "dir"},     {Plant::InsideLink, "a", "b"},
};

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "asset update: %s\n", what.c_str());
        std::abort();
    }
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string bytes(size_t n) {
        n = std::min(n, size_ - at_);
        std::string out(reinterpret_cast<const char*>(data_) + at_, n);
        at_ += n;
        return out;
    }
    std::string rest() { return bytes(size_ - at_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct Record {
    std::string path;
    size_t entry = 0;
    bool removal = false;
    int digestKind = 0;
    int localKind = 0;
    Fault fault = Fault::None;
    std::string bytes;
};

struct Case {
    std::string installed;
    bool restartAll = false;
    size_t cap = kLargeCap;
    bool rawText = false;
    Fault versionFault = Fault::None;
    uint8_t plants = 0;
    std::vector<Record> records;
    std::string text;
};

Fault fileFault(uint8_t b) {
    if (b & 8) return Fault::RedirectToFile;
    static const Fault kFaults[] = {Fault::None,     Fault::None,      Fault::None,    Fault::None,
                                    Fault::NotFound, Fault::ShortBody, Fault::OverCap, Fault::Drip};
    return kFaults[b & 7];
}

Case readCase(const uint8_t* data, size_t size) {
    Input in(data, size);
    Case c;
    const uint8_t options = in.byte();
    static const char* const kInstalled[] = {"", "1.0.0", "1.0.1", "0.9"};
    c.installed = kInstalled[options & 3];
    c.restartAll = (options & 4) != 0;
    c.cap = (options & 8) ? kSmallCap : kLargeCap;
    c.rawText = (options & 16) != 0;
    static const Fault kVersionFaults[] = {Fault::None, Fault::None,     Fault::None,      Fault::None,
                                           Fault::None, Fault::NotFound, Fault::ShortBody, Fault::OverCap};
    c.versionFault = kVersionFaults[options >> 5];
    c.plants = in.byte();
    const size_t count = in.byte() % (kMaxRecords + 1);
    for (size_t i = 0; i < count; ++i) {
        Record r;
        const uint8_t pathByte = in.byte();
        r.path = pathByte < 0xC0 ? kPaths[pathByte % kPathCount] : in.bytes(pathByte - 0xC0u);
        const uint8_t flags = in.byte();
        r.entry = std::min<size_t>(flags & 3, 2);
        r.removal = (flags & 4) != 0;
        r.digestKind = (flags >> 3) & 7;
        r.localKind = flags >> 6;
        r.fault = fileFault(in.byte());
        r.bytes = in.bytes(in.byte());
        c.records.push_back(std::move(r));
    }
    if (c.rawText) c.text = in.rest();
    return c;
}

// The digest a record lists: mostly the right one, sometimes one the bytes do not have.
std::string listedDigest(const Record& r) {
    const std::string right = wren::test::md5Hex(r.bytes);
    switch (r.digestKind) {
    case 4: return wren::test::md5Hex(r.bytes + "x");
    case 5: return std::string();
    case 6: {
        std::string upper = right;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return upper;
    }
    case 7: return right.substr(0, 31);
    default: return right;
    }
}

std::string versionText(const Case& c) {
    if (c.rawText) {
        std::string text;
        for (size_t i = 0; i < c.text.size(); ++i) {
            const size_t index = i + 1 < c.text.size() ? static_cast<size_t>(c.text[i + 1] - '0') : kMaxRecords;
            if (c.text[i] == '#' && index < c.records.size()) {
                text += wren::test::md5Hex(c.records[index].bytes);
                ++i;
            } else {
                text += c.text[i];
            }
        }
        return text;
    }
    std::vector<wren::test::VersionEntry> entries = {{"1.0.0", {}, {}}, {"1.0.1", {}, {}}, {"1.0.2", {}, {}}};
    for (const Record& r : c.records) {
        if (r.removal) {
            entries[r.entry].removals.push_back(r.path);
        } else {
            entries[r.entry].files.push_back({r.path, listedDigest(r)});
        }
    }
    return wren::test::versionFileText(entries);
}

// ---- the folders -----------------------------------------------------------------------------------

// A file system object as seen without following links.
struct Node {
    char type = '?';  // f file, d folder, l link, ? anything else
    std::string content;  // a file's bytes, a link's target
    friend bool operator==(const Node&, const Node&) = default;
};
using Tree = std::map<std::string, Node>;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Node nodeAt(const std::string& path) {
    Node node;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return node;
    if (S_ISREG(info.st_mode)) {
        node.type = 'f';
        node.content = readWhole(path);
    } else if (S_ISDIR(info.st_mode)) {
        node.type = 'd';
    } else if (S_ISLNK(info.st_mode)) {
        node.type = 'l';
        std::error_code ec;
        node.content = fs::read_symlink(path, ec).string();
    }
    return node;
}

// Everything below `root` (links not followed), by path relative to it; `skip` (a
// name directly below the root) left out.
Tree treeOf(const std::string& root, const std::string& skip = std::string()) {
    Tree tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string relative = it->path().lexically_relative(root).string();
        if (!skip.empty() && (relative == skip || relative.rfind(skip + "/", 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        tree[relative] = nodeAt(it->path().string());
    }
    check(!ec, "cannot walk " + root);
    return tree;
}

// Writes `bytes` to root/relative, folders on the way made; false when the name is
// not one to write (it climbs out or is absolute) or it cannot be written.
bool writeBelow(const std::string& root, const std::string& relative, const std::string& bytes) {
    if (relative.empty() || relative[0] == '/' || relative.find('\0') != std::string::npos) return false;
    const fs::path walked = fs::path(relative).lexically_normal();
    if (walked.empty() || *walked.begin() == ".." || !walked.has_filename()) return false;
    const std::string path = root + "/" + walked.string();
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Nothing the harness writes may go through a link it planted.
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
    for (fs::path step = fs::path(path).parent_path(); step.string().size() > root.size(); step = step.parent_path()) {
        if (lstat(step.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void remakeFolder(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path, ec);
    check(!ec, "cannot make " + path);
}

struct Folders {
    std::string root;      // the scratch folder
    std::string writable;  // without the trailing slash
    std::string outside;   // what planted links point at
    std::string served;    // what the server answers, the version file's folder in it
    std::string onServer;  // the version file's folder below `served`
};

const Folders& folders() {
    static const Folders made = [] {
        Folders f;
        f.root = skyfort::fuzz::ScratchFiles::folder();
        check(!f.root.empty(), "no scratch folder");
        f.writable = f.root + "/writable";
        f.outside = f.root + "/outside";
        f.served = f.root + "/served";
        f.onServer = std::string(kBranch) + "/" + AppGame::instance()->getPlatformName() + "/" + kChannel;
        // The updater's writable folder is the engine layer's, fixed on first use.
        check(kestrel::FileSystem::instance()->getCachePath() == f.writable + "/", "the writable folder moved");
        return f;
    }();
    return made;
}

void plant(const Folders& f, const PlantRow& row) {
    const std::string path = f.writable + "/" + row.path;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return;  // a local copy took the name
    switch (row.plant) {
    case Plant::Folder: writeBelow(f.writable, std::string(row.path) + "/keep", "kept"); break;
    case Plant::FileForFolder: writeBelow(f.writable, row.path, "a file where a folder goes"); break;
    case Plant::InsideLink: fs::create_symlink(row.target, path, ec); break;
    default: fs::create_symlink(f.outside + "/" + row.target, path, ec); break;
    }
}

// ---- the run ---------------------------------------------------------------------------------------

class Delegate : public UpdateManagerDelegateProtocol {
public:
    void onUpdateStart() override {}
    void onError(int32_t) override { ++errors; }
    void onProgress(int32_t percentage, const std::string&) override {
        check(percentage >= 0 && percentage <= 100, "a percentage out of range");
    }
    void onSuccess() override { ++successes; }
    void onNewAppRequired(const std::string&) override { ++notices; }
    void onMaintenance(uint32_t, uint32_t) override { ++notices; }

    int errors = 0;
    int successes = 0;
    int notices = 0;
};

wren::test::HttpTestServer& server() {
    // Kept for the life of the process, as its connections' threads are.
    static wren::test::HttpTestServer* made = new wren::test::HttpTestServer();
    return *made;
}

void frame() {
    wren::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
}

std::string normal(const std::string& path) { return fs::path(path).lexically_normal().string(); }

bool isTemporaryName(const std::string& relative) {
    return fs::path(relative).filename().string().rfind(".update-", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::Logger::instance()->setEnabled(false);
    const Folders& f = folders();
    wren::test::HttpTestServer& http = server();
    check(http.running(), "the loopback server did not start");
    const Case c = readCase(data, size);

    // Fresh folders and defaults for every input.
    wren::UserDefault::destroyInstance();
    remakeFolder(f.writable);
    remakeFolder(f.served);
    remakeFolder(f.outside);
    check(writeBelow(f.outside, "victim", kVictimBytes) && writeBelow(f.outside, "dir/victim", kVictimBytes),
          "cannot write the outside files");

    // What the server answers.
    const std::string text = versionText(c);
    const std::string servedRoot = f.served + "/" + f.onServer;
    check(writeBelow(servedRoot, "flist.bin", text), "cannot serve the version file");
    for (const Record& r : c.records) {
        if (r.path.find("..") == std::string::npos) writeBelow(servedRoot, r.path, r.bytes);
    }
    // The bytes the server has for each path as listed (the last of two spellings of one
    // file wins); none for a name it does not answer.
    std::map<std::string, std::string> served;
    for (const Record& r : c.records) {
        const Node node = nodeAt(servedRoot + "/" + r.path);
        if (!r.path.empty() && r.path[0] != '/' && r.path.find("..") == std::string::npos && node.type == 'f') {
            served[r.path] = node.content;
        }
    }
    http.clearRequests();
    http.clearFaults();
    http.setDripMillis(0);
    http.serveFolder(f.served);
    http.setFault(f.onServer + "/flist.bin", c.versionFault);
    for (const Record& r : c.records) {
        if (r.fault != Fault::None) http.setFault(f.onServer + "/" + r.path, r.fault);
    }

    // What the writable folder holds beforehand: local copies first, then the plants
    // where the copies left room.
    for (const Record& r : c.records) {
        if (r.localKind == 1) writeBelow(f.writable, r.path, r.bytes);
        if (r.localKind == 2) writeBelow(f.writable, r.path, "an older copy");
    }
    for (size_t i = 0; i < std::size(kPlants); ++i) {
        if (c.plants & (1u << i)) plant(f, kPlants[i]);
    }
    const Tree outsideBefore = treeOf(f.root, "writable");
    const Tree writableBefore = treeOf(f.writable);

    // The update, as the scripts run it.
    UpdateManager& updater = *AppGame::instance()->updater();
    Delegate delegate;
    std::string base = http.url("/files"), branch = kBranch, channel = kChannel;
    updater.start(base, branch, channel);
    updater.setDelegate(&delegate);
    updater.setVersion(c.installed);
    updater.setAllRestart(c.restartAll);
    updater.setConnectionTimeout(5);
    kestrel::WRHTTPRequest::setMaxResponseBytes(c.cap);
    const bool started = updater.update();
    const std::vector<std::string> removals = updater.removalList();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (updater.isDownloading() && std::chrono::steady_clock::now() < deadline) {
        frame();
        std::this_thread::yield();
    }
    check(!updater.isDownloading(), "the downloads did not end");
    // What the update fetched, once it had read the local copies.
    const std::vector<std::string> downloads = updater.downloadList();
    // Every report handed over: one a frame.
    for (size_t i = 0; i < 2 * kMaxRecords + 110; ++i) frame();
    updater.clear();

    // Nothing outside the writable folder changed.
    const Tree outsideAfter = treeOf(f.root, "writable");
    for (const auto& [path, node] : outsideBefore) {
        const auto it = outsideAfter.find(path);
        check(it != outsideAfter.end() && it->second == node, "changed outside the writable folder: " + path);
    }
    for (const auto& [path, node] : outsideAfter) {
        check(outsideBefore.count(path) != 0, "made outside the writable folder: " + path);
    }

    // What the version file lists, as the updater reads it: each path's digest is its
    // last record's.
    std::vector<versionfile::Records> records;
    std::map<std::string, std::string> digests;  // by the path as listed
    std::set<std::string> listedFiles;           // the listed paths, walked
    std::set<std::string> listedFolders;         // every folder a listed file lies in
    if (versionfile::readRecords(versionfile::parseEntries(text), records)) {
        for (const versionfile::Records& entry : records) {
            for (const versionfile::FileRecord& file : entry.files) {
                digests[file.path] = file.digest;
                listedFiles.insert(normal(file.path));
                for (fs::path step = fs::path(normal(file.path)).parent_path();
                     !step.empty() && step != step.parent_path(); step = step.parent_path()) {
                    listedFolders.insert(step.string());
                }
            }
        }
    }
    // A file put in place holds the bytes served for a listed path with their listed
    // digest.
    auto servedAsListed = [&](const std::string& relative, const std::string& content) {
        for (const auto& [path, digest] : digests) {
            if (normal(path) != relative) continue;
            const auto bytes = served.find(path);
            if (bytes != served.end() && bytes->second == content && wren::test::md5Hex(content) == digest) return true;
        }
        return false;
    };
    const Tree writableAfter = treeOf(f.writable);
    for (const auto& [path, node] : writableAfter) {
        const auto before = writableBefore.find(path);
        const bool same = before != writableBefore.end() && before->second == node;
        check(!isTemporaryName(path) || (same && node.type == 'f') || servedAsListed(path, node.content),
              "a temporary file is left: " + path);
        if (same) continue;
        check(node.type != 'l', "the update made a link: " + path);
        if (node.type == 'd') {
            check(listedFolders.count(path) != 0, "the update made a folder no listed file lies in: " + path);
            continue;
        }
        check(node.type == 'f', "the update made something other than a file: " + path);
        if (path == UpdateManager::kVersionFileName && node.content == text) continue;
        if (path == wren::UserDefault::kStoreFileName) continue;  // the updater's own notes
        check(servedAsListed(path, node.content), "a file not as served and listed: " + path);
    }
    // What went is a plain file the version file removes: one that was there, or one
    // the update put in place over a link.
    std::set<std::string> removed;
    for (const versionfile::Records& entry : records) {
        for (const std::string& path : entry.removals) removed.insert(normal(path));
    }
    for (const auto& [path, node] : writableBefore) {
        if (writableAfter.count(path)) continue;
        // Below a folder that went or changed, that folder is what to look at.
        bool folderChanged = false;
        for (fs::path step = fs::path(path).parent_path(); !step.empty(); step = step.parent_path()) {
            const auto it = writableAfter.find(step.string());
            folderChanged = folderChanged || it == writableAfter.end() || !(it->second == writableBefore.at(step.string()));
        }
        const bool replaced = path == UpdateManager::kVersionFileName || listedFiles.count(path) != 0;
        // The start removes what has a temporary file's name.
        const bool swept = node.type == 'f' && UpdateManager::isTemporaryName(fs::path(path).filename().string());
        check(folderChanged || swept || ((node.type == 'f' || replaced) && removed.count(path) != 0),
              "the update took away " + path);
    }

    // Success means every download is in place as listed and every removal gone.
    if (started && delegate.errors == 0 && delegate.successes > 0) {
        for (const std::string& path : downloads) {
            const Node node = nodeAt(f.writable + "/" + path);
            check(node.type == 'f' && servedAsListed(normal(path), node.content), "success without " + path);
        }
        for (const std::string& path : removals) {
            check(nodeAt(f.writable + "/" + path).type != 'f', "success with " + path + " still there");
        }
    }
    check(!started || delegate.notices == 0, "an update started past a notice");
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    // A record: path byte, flags, fault, length, bytes.
    auto record = [](uint8_t path, uint8_t flags, uint8_t fault, const std::string& bytes) {
        std::string out{static_cast<char>(path), static_cast<char>(flags), static_cast<char>(fault),
                        static_cast<char>(bytes.size())};
        return out + bytes;
    };
    auto input = [](uint8_t options, uint8_t plants, const std::vector<std::string>& records,
                    const std::string& text = std::string()) {
        std::string out{static_cast<char>(options), static_cast<char>(plants), static_cast<char>(records.size())};
        for (const std::string& r : records) out += r;
        return out + text;
    };
    auto pathIndex = [](const char* path) {
        for (size_t i = 0; i < kPathCount; ++i) {
            if (std::string_view(kPaths[i]) == path) return static_cast<uint8_t>(i);
        }
        return uint8_t{0};
    };
    constexpr uint8_t kEntry2 = 2, kRemoval = 4, kWrongDigest = 4 << 3, kLocalSame = 1 << 6, kLocalOther = 2 << 6;
    // Three versions, nothing installed: every file fetched, one removal.
    seeds.add("plain", input(0, 0,
                             {record(pathIndex("a"), 0, 0, "alpha"), record(pathIndex("d/c"), 1, 0, "charlie"),
                              record(pathIndex("new/deep/er/file"), kEntry2, 0, "deep"),
                              record(pathIndex("b"), kEntry2 | kRemoval | kLocalSame, 0, "bravo")}));
    // Installed 1.0.0: a current local copy, an older one, a wrong digest.
    seeds.add("installed", input(1, 0,
                                 {record(pathIndex("a"), 1 | kLocalSame, 0, "alpha"),
                                  record(pathIndex("b"), 1 | kLocalOther, 0, "bravo"),
                                  record(pathIndex("g"), kEntry2 | kWrongDigest, 0, "golf")}));
    // Every plant: files listed at links (the version file is refused whole), then files
    // listed beside them, over a folder and under a file, and the stored version file
    // over a link.
    seeds.add("planted", input(0, 0xFF,
                               {record(pathIndex("filelink"), 0, 0, "through a link"),
                                record(pathIndex("dangling"), 0, 0, "dangling"),
                                record(pathIndex("a"), 1, 0, "over an inside link")}));
    seeds.add("planted beside", input(0, 0xFF,
                                      {record(pathIndex("b"), 0, 0, "bravo"),
                                       record(pathIndex("dir"), 1, 0, "over a folder"),
                                       record(pathIndex("d/c"), kEntry2, 0, "under a file"),
                                       record(pathIndex("g"), kEntry2 | kLocalOther, 0, "golf")}));
    seeds.add("links on the way", input(0, 0xFF, {record(pathIndex("link/x"), 0, 0, "x"),
                                                  record(pathIndex("dirlink/y"), 0, 0, "y")}));
    seeds.add("refused paths", input(0, 0, {record(pathIndex("../escape"), 0, 0, "up"),
                                            record(pathIndex("/abs/olute"), 0, 0, "absolute")}));
    // Transfers that fail: not found, cut short, over the cap, dripped, redirected, and
    // a small cap.
    seeds.add("faults", input(0, 0,
                              {record(pathIndex("a"), 0, 4, "not found"), record(pathIndex("b"), 0, 5, "cut short"),
                               record(pathIndex("g"), 0, 6, "over the cap"), record(pathIndex("d/c"), 0, 7, "dripped"),
                               record(pathIndex("d/e/f"), 0, 8, "redirected")}));
    seeds.add("small cap", input(8, 0, {record(pathIndex("a"), 0, 0, std::string(200, 'a')),
                                        record(pathIndex("b"), 0, 0, "fits")}));
    seeds.add("version file cut", input(6 << 5, 0, {record(pathIndex("a"), 0, 0, "alpha")}));
    seeds.add("restart all", input(2 | 4, 0,
                                   {record(pathIndex("a"), 0, 0, "alpha"),
                                    record(pathIndex("a"), kEntry2 | kRemoval, 0, ""),
                                    record(pathIndex("./g"), 1, 0, "golf"), record(pathIndex("g"), kRemoval, 0, "")}));
    // The version file as text, digests by record.
    seeds.add("text", input(16, 0,
                            {record(pathIndex("a"), 0, 0, "alpha"), record(pathIndex("d/c"), 0, 0, "charlie"),
                             record(pathIndex("d//h"), 0, 0, "hotel")},
                            "{{\"1.0.0\", {{\"a\", \"#0\", \"0\"}}, {}}, {\"1.0.1\", {{\"d/c\", \"#1\", \"0\"}, "
                            "{\"d//h\", \"#2\", \"0\"}}, {{\"b\"}}}}"));
    seeds.add("maintenance", input(16, 0, {record(pathIndex("a"), 0, 0, "alpha")},
                                   "{{\"1.0.0\", {{\"a\", \"#0\", \"0\"}}, {}}, "
                                   "{\"underMaintenance:start=100, period=60\", {}, {}}}"));
    seeds.add("raw path", input(0, 0, {std::string("\xC5q/r/s") + std::string("\0\0\2", 3) + "zz"}));
    // A temporary file's name, with a local copy the start sweeps away, beside a file.
    seeds.add("leftover", input(0, 0, {std::string("\xD0.update-abcdefgh") + std::string{char(kLocalOther), 0, 1} + "x",
                                       record(pathIndex("a"), kLocalOther, 0, "alpha")}));
}
