/*
 * Finds files by name through the search folders, reads them whole, and judges whether a path
 * stays within the program's folders. A relative name is translated by the lookup table, tried
 * under the search paths and resolution folders in order, and remembered in fullPathCache_ once
 * found. Plain files are opened through openWholeFile, which also measures them. The folder checks
 * follow links step by step and compare the real path with the cached real prefixes of the search
 * and writable folders. cacheMutex_ guards the path cache, folderPrefixMutex_ the prefixes.
 */
#include "wren/platform/FileUtils.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "wren/base/Ref.h"
#include "wren/base/ZipUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace wren {

FileUtils* FileUtils::s_sharedFileUtils = nullptr;
bool FileUtils::s_popupNotify = true;

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Whole-file reads close their stream however they leave.
FilePtr openWhole(const std::string& path, const char* mode, int64_t& length) {
    // Takes ownership of the raw stream at once, so that early returns in the readers cannot leak
    // it.
    return FilePtr(FileUtils::openWholeFile(path, mode, length));
}

std::string withTrailingSlash(std::string path) {
    // An empty text stays empty: a slash added to it would turn "no folder" into the root of the
    // file system.
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

}  // namespace

// Returns a stream at its start with `length` set, or null with `length` -1. The caller owns the
// stream and must close it.
FILE* FileUtils::openWholeFile(const std::string& path, const char* mode, int64_t& length) {
    length = -1;
    if (path.empty() || !mode) return nullptr;
    FilePtr file(std::fopen(path.c_str(), mode));
    if (!file) return nullptr;
    struct stat info {};
    // The open stream is examined rather than the path, so the answer is about the very file that
    // will be read. Opening a folder for reading can succeed on Linux; the regular-file test turns
    // it away, as it does pipes and devices.
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return nullptr;
    const long end = std::ftell(file.get());
    if (end < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
    if (int64_t(end) > kMaxFileBytes) {
        log("%s: %ld bytes, more than a file may hold; not read", path.c_str(), end);
        return nullptr;
    }
    length = int64_t(end);
    return file.release();
}

// Puts exactly one slash at the seam: "/w/" and "/a" give "/w/a". An absolute `name` is therefore
// placed below `folder` and does not replace it.
std::string FileUtils::joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (name.empty()) return folder;
    const bool folderEnds = folder.back() == '/';
    const bool nameStarts = name.front() == '/';
    if (folderEnds && nameStarts) return folder + name.substr(1);
    if (folderEnds || nameStarts) return folder + name;
    return folder + "/" + name;
}

FileUtils* FileUtils::getInstance() {
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = new FileUtilsLinux();
        // A failed init leaves no half-built instance behind: the caller gets null, and the next
        // call tries again.
        if (!s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

// Pointers from getInstance dangle after this. The next getInstance builds a new object, so search
// paths, the lookup table and the caches start over.
void FileUtils::destroyInstance() {
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

FileUtils::FileUtils() {
    filenameLookupDict_.max_load_factor(1.0f);
    fullPathCache_.max_load_factor(1.0f);
}

FileUtils::~FileUtils() = default;

bool FileUtils::init() {
    forgetSearchFolderPrefixes();
    // The root folder is copied as it stands now, so defaultResRootPath_ has to be filled in
    // before this runs.
    searchPaths_.push_back(defaultResRootPath_);
    searchResolutionsOrder_.push_back("");
    return true;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    fullPathCache_.clear();
}

// ---- whole-file reads ------------------------------------------------------

Data FileUtils::getData(const std::string& filename, bool forString) {
    Data result;
    if (filename.empty()) return result;
    const char* mode = forString ? "rt" : "rb";

    int64_t length = -1;
    // A copy in the writable folder wins over the one the search paths would find; the search runs
    // only when that copy cannot be opened.
    FilePtr file = openWhole(joinPath(getWritablePath(), filename), mode, length);
    if (!file) file = openWhole(fullPathForFilename(filename), mode, length);
    if (!file || length <= 0) return result;
    // Text gets one byte more for a terminator that the reported size leaves out: a 5-byte file
    // takes 6 bytes and reports 5.
    const size_t capacity = size_t(length) + (forString ? 1 : 0);
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) return result;
    const size_t read = std::fread(buffer, 1, size_t(length), file.get());
    if (forString) buffer[read] = '\0';
    if (read == 0) {
        std::free(buffer);
        return result;
    }
    // The buffer passes to `result` here, sized by what was really read, which may be less than
    // the measured length.
    result.fastSet(buffer, int64_t(read));
    return result;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    const Data data = getData(filename, true);
    if (data.isNull()) return std::string();
    const char* text = reinterpret_cast<const char*>(data.getBytes());
    // The text ends at the first zero byte, so anything after an embedded one is dropped.
    return std::string(text, strnlen(text, size_t(data.getSize())));
}

Data FileUtils::getDataFromFile(const std::string& filename) { return getData(filename, false); }

// The caller releases the buffer with free(). Unlike getData, this does not try the writable
// folder first. An empty file gives a non-null buffer and size 0, which tells it apart from a
// failure, where the result is null.
unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size) {
    if (size) *size = 0;
    int64_t length = -1;
    FilePtr file = openWhole(fullPathForFilename(filename), mode, length);
    if (!file) return nullptr;
    auto* buffer = static_cast<unsigned char*>(std::malloc(std::max<size_t>(size_t(length), 1)));
    if (!buffer) return nullptr;
    const size_t read = std::fread(buffer, 1, size_t(length), file.get());
    if (size) *size = ssize_t(read);
    return buffer;
}

// As the overload above, but the buffer comes from new[] and must be released with delete[]; the
// two are not interchangeable.
unsigned char* FileUtils::getFileData(const char* filename, const char* mode, ssize_t* size) {
    if (size) *size = 0;
    if (!filename) return nullptr;
    int64_t length = -1;
    FilePtr file = openWhole(fullPathForFilename(filename), mode, length);
    if (!file) return nullptr;
    auto* buffer = new (std::nothrow) unsigned char[std::max<size_t>(size_t(length), 1)];
    if (!buffer) return nullptr;
    const size_t read = std::fread(buffer, 1, size_t(length), file.get());
    if (size) *size = ssize_t(read);
    return buffer;
}

// Returns one archive entry in a malloc'd buffer that the caller frees. The result is null with
// size 0 on any failure, and an entry of zero length counts as one.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) {
    if (size) *size = 0;
    if (zipFilePath.empty() || filename.empty()) return nullptr;

    unzFile zip = unzOpen64(zipFilePath.c_str());
    if (!zip) return nullptr;
    unsigned char* buffer = nullptr;
    // A loop that runs once: each break lands on unzClose, so the archive is closed on every way
    // out.
    do {
        // The 1 asks for a case-sensitive match of the entry's name.
        if (unzLocateFile(zip, filename.c_str(), 1) != UNZ_OK) break;
        char entryName[260];
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(zip, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // The size comes from the archive's own directory: check it against what the
        // entry's stored bytes can produce before trusting it with an allocation, and
        // check that the entry really holds that much.
        const uint64_t claimed = info.uncompressed_size;
        const uint64_t stored = info.compressed_size;
        // A stored entry (method 0) cannot give more bytes than it occupies; for a compressed one
        // the limit is worked out from its compressed length.
        const uint64_t canHold = info.compression_method == 0
                                     ? stored
                                     : uint64_t(ZipUtils::maxInflatedLength(int64_t(std::min<uint64_t>(stored, INT64_MAX)),
                                                                            kMaxFileBytes));
        if (claimed == 0 || claimed > canHold || claimed > uint64_t(kMaxFileBytes) || claimed > UINT_MAX) break;
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        buffer = static_cast<unsigned char*>(std::malloc(size_t(claimed)));
        const int read = buffer ? unzReadCurrentFile(zip, buffer, unsigned(claimed)) : -1;
        // Closing after a full read also verifies the entry's checksum.
        const int closed = unzCloseCurrentFile(zip);
        // A short read or a checksum mismatch discards the whole buffer, so callers do not see
        // partial entries.
        if (read < 0 || uint64_t(read) != claimed || closed != UNZ_OK) {
            std::free(buffer);
            buffer = nullptr;
            break;
        }
        if (size) *size = ssize_t(claimed);
    } while (false);
    unzClose(zip);
    return buffer;
}

// ---- resolution ------------------------------------------------------------

bool FileUtils::cachedFullPath(const std::string& filename, std::string& out) {
    // The path is copied out under the lock, since another thread may clear the cache as soon as
    // it is released.
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = fullPathCache_.find(filename);
    if (it == fullPathCache_.end()) return false;
    out = it->second;
    return true;
}

// Search paths are the outer loop: any resolution folder of an earlier search path beats the best
// one of a later path. Failures are not remembered, so a file that appears later is found by the
// next call.
std::string FileUtils::searchFullPath(const std::string& filename) {
    const std::string newFilename = getNewFilename(filename);
    for (const std::string& searchPath : searchPaths_) {
        for (const std::string& resolution : searchResolutionsOrder_) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                std::lock_guard<std::mutex> lock(cacheMutex_);
                // The key is the name as asked for, not its translation, because cachedFullPath
                // looks names up before they are translated. The lock covers the insertion alone,
                // not the disk lookups; two threads may store the same name.
                fullPathCache_.insert_or_assign(filename, fullPath);
                return fullPath;
            }
        }
    }
    return std::string();
}

// Absolute names come back as they are, without a look at the disk. A relative name that is found
// nowhere also comes back unchanged, and callers recognise the miss by the result not being
// absolute.
std::string FileUtils::fullPathForFilename(const std::string& filename) {
    if (filename.empty()) return std::string();
    if (isAbsolutePath(filename)) return filename;
    std::string cached;
    if (cachedFullPath(filename, cached)) return cached;
    std::string found = searchFullPath(filename);
    return found.empty() ? filename : found;
}

bool FileUtils::isFileExist(const std::string& filename) {
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    std::string cached;
    // A cached name counts as present without asking the disk again.
    if (cachedFullPath(filename, cached)) return true;
    if (filename.empty()) return false;
    return !searchFullPath(filename).empty();
}

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

std::string FileUtils::getNewFilename(const std::string& filename) const {
    auto it = filenameLookupDict_.find(filename);
    return it == filenameLookupDict_.end() ? filename : it->second.asString();
}

// The resolution folder goes between the name's own folder and its last part: "ui/a.png" with
// "hd/" under "/res/" is looked for at "/res/ui/hd/a.png".
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) {
    std::string file = filename;
    std::string filePath;
    const size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        filePath = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + filePath + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) {
    std::string fullPath = withTrailingSlash(directory) + filename;
    return isFileExistInternal(fullPath) ? fullPath : std::string();
}

// Replaces the last part of `relativeFile`: "a.png" beside "/res/ui/menu.plist" gives
// "/res/ui/a.png". Nothing checks that the result exists.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) {
    const size_t slash = relativeFile.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return directory + getNewFilename(filename);
}

namespace {

// The kernel's own limit on the links one lookup follows.
constexpr int kMaxLinksOnTheWay = 40;

// Adds the steps of `path` to `pending`, which is taken from the back.
void pushSteps(std::vector<std::string>& pending, const std::string& path) {
    const size_t first = pending.size();
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) pending.emplace_back(path, start, end - start);
        start = end + 1;
    }
    // Only the newly added steps are reversed, so they are taken before what was already waiting:
    // with "c" pending, adding "a//b" yields a, b, then c. Empty steps between slashes are
    // dropped.
    std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
}

// `rest` taken step by step from `base`, a real absolute path ("/" or without a trailing
// '/'). Each step is looked at once; a link's target replaces it. No recursion: a loop of
// links only counts up to the limit.
std::string resolveFrom(std::string base, const std::string& rest) {
    std::vector<std::string> pending;
    pushSteps(pending, rest);
    int links = 0;
    bool exists = true;  // past a missing step nothing further is looked up
    while (!pending.empty()) {
        const std::string step = std::move(pending.back());
        pending.pop_back();
        if (step == ".") continue;
        if (step == "..") {
            // The base is real while it exists, so its parent is what the system takes.
            const size_t slash = base.rfind('/');
            // "/a/b" becomes "/a", while "/a" and "/" both end at "/": going up never leaves the
            // root.
            base.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
            continue;
        }
        std::string next = base.size() == 1 ? base + step : base + "/" + step;
        struct stat info {};
        // Once a step is missing, the rest is joined as plain text, so a path to a file not yet
        // created still gets a result.
        if (exists && lstat(next.c_str(), &info) != 0) exists = false;
        if (exists && S_ISLNK(info.st_mode)) {
            std::error_code ec;
            const std::string target = std::filesystem::read_symlink(next, ec).string();
            // An empty result means the path could not be resolved: the link was unreadable, or it
            // was the 41st on the way. Callers must treat it as lying outside.
            if (ec || target.empty() || ++links > kMaxLinksOnTheWay) return {};
            // `next` is dropped and `base` stays the folder that holds the link, which is where a
            // relative target starts. In "/data", a link "cur" to "v2/res" leads to
            // "/data/v2/res"; an absolute target starts again from the root.
            if (target[0] == '/') base = "/";
            pushSteps(pending, target);
            continue;
        }
        base = std::move(next);
    }
    return base;
}

// A folder's real path as a prefix ending in '/', or empty for none.
std::string realFolderPrefix(const std::string& folder) {
    if (folder.empty()) return {};
    std::string prefix = FileUtils::resolveLinks(folder);
    if (prefix.empty()) return {};
    // The closing slash keeps a prefix to whole folder names: "/data/" does not match
    // "/database/x".
    return prefix.back() == '/' ? prefix : prefix + '/';
}

bool startsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix stands for a folder that could not be resolved. It has to match nothing, as
    // a plain comparison would let it match every path.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string FileUtils::resolveLinks(const std::string& path) {
    if (path.empty()) return {};
    if (path[0] == '/') return resolveFrom("/", path);
    std::error_code ec;
    const std::string here = std::filesystem::current_path(ec).string();
    if (ec || here.empty() || here[0] != '/') return {};
    // resolveFrom needs a real base, so the working directory's own links are resolved before the
    // relative path is followed from it.
    return resolveFrom(resolveFrom("/", here), path);
}

void FileUtils::forgetSearchFolderPrefixes() {
    std::lock_guard<std::mutex> lock(folderPrefixMutex_);
    searchFolderPrefixesValid_ = false;
}

// The caller holds folderPrefixMutex_, here and in the helpers below that use the prefixes: they
// refresh shared members and hand out references to them. Entry i belongs to searchPaths_[i]. The
// list is rebuilt after forgetSearchFolderPrefixes or when searchFolderBase gives another folder.
const std::vector<std::string>& FileUtils::searchFolderPrefixes() {
    std::string base = searchFolderBase();
    if (!searchFolderPrefixesValid_ || base != searchFolderBase_) {
        searchFolderBase_ = std::move(base);
        searchFolderPrefixes_.clear();
        for (const std::string& searchPath : searchPaths_) {
            searchFolderPrefixes_.push_back(realFolderPrefix(getFullPathForDirectoryAndFilename(searchPath, "")));
        }
        searchFolderPrefixesValid_ = true;
    }
    // A folder that did not exist earlier may have been created since, so empty entries are tried
    // again on each call; the resolved ones are kept.
    for (size_t i = 0; i < searchFolderPrefixes_.size() && i < searchPaths_.size(); ++i) {
        if (searchFolderPrefixes_[i].empty()) {
            searchFolderPrefixes_[i] = realFolderPrefix(getFullPathForDirectoryAndFilename(searchPaths_[i], ""));
        }
    }
    return searchFolderPrefixes_;
}

const std::string& FileUtils::writableFolderPrefix() {
    // The writable folder can be moved at any time (tests do): asked each time, resolved
    // only when it changed.
    const std::string writable = getWritablePath();
    if (writable != writableFolder_) {
        writableFolder_ = writable;
        writableFolderPrefix_ = realFolderPrefix(writable);
    }
    return writableFolderPrefix_;
}

std::string FileUtils::resolveInFolders(const std::string& path) {
    const auto from = [&path](const std::string& prefix) {
        // The prefix is already real, so only the steps below it are looked at: "/data/x/y" under
        // "/data/" starts at "/data" with "x/y" left. The root prefix "/" keeps its slash because
        // resolveFrom needs a non-empty base.
        return resolveFrom(prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix, path.substr(prefix.size()));
    };
    // The writable folder first: folders inside it that are search paths too (where
    // downloads land) are looked at step by step like any other below it.
    const std::string& writable = writableFolderPrefix();
    if (startsWith(path, writable)) return from(writable);
    for (const std::string& prefix : searchFolderPrefixes()) {
        if (startsWith(path, prefix) && !startsWith(prefix, writable)) return from(prefix);
    }
    return resolveLinks(path);
}

// Expects a path whose links are already followed. The prefixes end in a slash, so a folder's own
// path without one does not count as inside it. With `searchPaths` false only the writable folder
// counts.
bool FileUtils::resolvedInFolders(const std::string& resolved, bool searchPaths) {
    if (resolved.empty()) return false;
    if (searchPaths) {
        for (const std::string& prefix : searchFolderPrefixes()) {
            if (startsWith(resolved, prefix)) return true;
        }
    }
    return startsWith(resolved, writableFolderPrefix());
}

// Takes folderPrefixMutex_ for both steps, so the prefixes used to resolve the path are the ones
// it is compared with.
bool FileUtils::isInProgramFolders(const std::string& path) {
    std::lock_guard<std::mutex> lock(folderPrefixMutex_);
    return resolvedInFolders(resolveInFolders(path), true);
}

bool FileUtils::isInWritableFolder(const std::string& path) {
    std::lock_guard<std::mutex> lock(folderPrefixMutex_);
    return resolvedInFolders(resolveInFolders(path), false);
}

bool FileUtils::isOpenFileInProgramFolders(int fd) {
    if (fd < 0) return false;
    std::error_code ec;
    // The link under /proc/self/fd names the file that was really opened, whatever its earlier
    // name leads to by now. The kernel gives it with links already followed, so it is compared
    // directly. A pipe or socket shows as text such as "pipe:[123]", without a leading slash, and
    // is refused.
    const std::string opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
    if (ec || opened.empty() || opened[0] != '/') return false;
    std::lock_guard<std::mutex> lock(folderPrefixMutex_);
    return resolvedInFolders(opened, true);
}

namespace {

// Relative names resolve in a data folder; climbing out of it is not allowed.
bool climbsOut(const std::filesystem::path& normal) { return !normal.empty() && *normal.begin() == ".."; }

}  // namespace

// Looks for a relative name beside the file that mentions it, not through the search paths.
// Returns the normalised path, or an empty text with a log line when it is refused.
std::string FileUtils::resolveReferencedFile(const std::string& name, const std::string& referringFile) {
    if (name.empty()) return {};
    const std::string candidate = isAbsolutePath(name)
                                      ? name
                                      : fullPathFromRelativeFile(name, fullPathForFilename(referringFile));
    // Normalised before the check, so the path that is checked is the very one returned.
    const std::string path = std::filesystem::path(candidate).lexically_normal().string();
    if (!path.empty() && isDataFilePathAllowed(path)) return path;
    log("%s: \"%s\" lies outside the program's files; not loaded", referringFile.c_str(), name.c_str());
    return {};
}

bool FileUtils::isDataFilePathAllowed(const std::string& name) {
    if (name.empty()) return true;
    // "a/../b" shrinks to "b" and may pass; "a/../../b" shrinks to "../b" and is refused by the
    // next test.
    const std::filesystem::path own = std::filesystem::path(name).lexically_normal();
    // Relative names are also tried under the writable folder and every search path.
    if (own.is_relative() && climbsOut(own)) return false;
    // The whole-file reads open the writable folder's copy first, under an absolute name
    // too: a link planted there must not lead out.
    if (!isInProgramFolders(joinPath(getWritablePath(), name))) return false;
    const std::string full = fullPathForFilename(name);
    if (!isAbsolutePath(full)) return true;  // found nowhere: nothing will load
    return isInProgramFolders(full);
}

std::string FileUtils::checkedDataFilePath(const std::string& name, const char* what) {
    if (isDataFilePathAllowed(name)) return name;
    log("%s: \"%s\" lies outside the program's files; not loaded", what ? what : "data file", name.c_str());
    return {};
}

// ---- translation table -----------------------------------------------------

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    // From here on, each return leaves the current table in place. It is replaced only when the
    // file has a metadata map with version 1 and a filenames map.
    if (fullPath.empty()) return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) return;
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    // Cached paths were found through the old table and could point to the wrong file under the
    // new one.
    purgeCachedEntries();
    filenameLookupDict_ = filenameLookupDict;
}

// ---- search paths ----------------------------------------------------------

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    purgeCachedEntries();
    searchResolutionsOrder_.clear();
    bool hasEmpty = false;
    for (const std::string& order : searchResolutionsOrder) {
        if (order.empty()) hasEmpty = true;
        searchResolutionsOrder_.push_back(withTrailingSlash(order));
    }
    // The empty entry stands for the folder itself. Without it, files kept outside any resolution
    // folder would no longer be found: {"hd"} becomes {"hd/", ""}.
    if (!hasEmpty) searchResolutionsOrder_.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::string entry = withTrailingSlash(order);
    if (front) {
        searchResolutionsOrder_.insert(searchResolutionsOrder_.begin(), std::move(entry));
    } else {
        searchResolutionsOrder_.push_back(std::move(entry));
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const { return searchResolutionsOrder_; }

// Replaces the whole list. Relative entries are placed below the root folder, and the root goes
// last unless it is listed, so it serves as the fallback: with root "/res/", {"dl"} becomes
// {"/res/dl/", "/res/"}.
void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    purgeCachedEntries();
    forgetSearchFolderPrefixes();
    searchPaths_.clear();
    bool hasRoot = false;
    for (const std::string& path : searchPaths) {
        std::string entry = isAbsolutePath(path) ? path : defaultResRootPath_ + path;
        entry = withTrailingSlash(std::move(entry));
        if (entry == defaultResRootPath_) hasRoot = true;
        searchPaths_.push_back(std::move(entry));
    }
    if (!hasRoot) searchPaths_.push_back(defaultResRootPath_);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string entry = withTrailingSlash(isAbsolutePath(path) ? path : defaultResRootPath_ + path);
    // The prefixes are matched to search paths by index; an insertion at the front would shift the
    // paths against them.
    forgetSearchFolderPrefixes();
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), std::move(entry));
    } else {
        searchPaths_.push_back(std::move(entry));
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return searchPaths_; }

// ---- the rest --------------------------------------------------------------

void FileUtils::setPopupNotify(bool notify) { s_popupNotify = notify; }
bool FileUtils::isPopupNotify() { return s_popupNotify; }

// These base versions parse and write nothing. An empty map from here makes
// loadFilenameLookupDictionaryFromFile keep the table it has.
ValueMap FileUtils::getValueMapFromFile(const std::string&) { return ValueMap(); }
bool FileUtils::writeToFile(const ValueMap&, const std::string&) { return false; }
ValueVector FileUtils::getValueVectorFromFile(const std::string&) { return ValueVector(); }

}  // namespace wren
