#include "Kestrel/src/script/ScriptFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/BoundObjects.h"
#include "wren/platform/FileUtils.h"

namespace kestrel {
namespace {

constexpr const char* kScriptFilesTag = "luaScriptSystem";

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool scriptPathHasParentStep(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string writableFolder() { return FileSystem::instance()->getCachePath(); }

// The part of an absolute path below the writable folder, when it lies there.
bool belowWritable(const std::string& path, std::string& relative) {
    const std::string folder = writableFolder();
    if (path.compare(0, folder.size(), folder) == 0) {
        relative = path.substr(folder.size());
        return true;
    }
    if (path.size() + 1 == folder.size() && folder.compare(0, path.size(), path) == 0) {
        relative.clear();
        return true;
    }
    return false;
}

// The bundle's file of a relative name, or empty. The engine's lookup answers the
// name itself when no search path has it: that is not the bundle.
std::string bundlePathOf(const std::string& relative) {
    if (relative.empty()) return std::string();
    const std::string full = wren::FileUtils::getInstance()->fullPathForFilename(relative);
    return isAbsolute(full) && full != relative ? full : std::string();
}

// An absolute path names a bundle file when the bundle lookup of one of its own
// tails gives the path back.
bool insideBundle(const std::string& path) {
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (slash + 1 < path.size() && bundlePathOf(path.substr(slash + 1)) == path) return true;
    }
    return false;
}

// Whether any existing step from `folder` down to folder/relative is a link.
bool linkOnTheWay(std::string folder, const std::string& relative) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (end > start && relative.compare(start, end - start, ".") != 0) {
            folder += '/';
            folder.append(relative, start, end - start);
            struct stat info {};
            if (lstat(folder.c_str(), &info) != 0) return false;  // nothing further exists
            if (S_ISLNK(info.st_mode)) return true;
        }
        start = end + 1;
    }
    return false;
}

void refuse(const char* what, const char* name) {
    Logger::instance()->error(kScriptFilesTag, "refused %s outside the game's folders: %s", what, name ? name : "(null)");
}

// The files a script may read by `name`, in the order to try: the writable folder's
// copy, then the bundle's, for a contained name; the name itself for an absolute one
// in either folder. None, with a log line, for any other name.
std::vector<std::string> readableCandidates(const char* name) {
    if (!name || !*name) return {};
    const std::string text(name);
    if (scriptPathHasParentStep(text)) {
        refuse("read", name);
        return {};
    }
    if (isAbsolute(text)) {
        std::string relative;
        if (belowWritable(text, relative) || insideBundle(text)) return {text};
        refuse("read", name);
        return {};
    }
    std::vector<std::string> candidates{writableFolder() + text};
    std::string bundled = bundlePathOf(text);
    if (!bundled.empty()) candidates.push_back(std::move(bundled));
    return candidates;
}

// Opens what a script reads by `name`: a candidate opens only when the file opened lies
// in one of the two folders, so a link there that leads elsewhere is refused (logged).
bool openReadable(const char* name, XFile& file) {
    for (const std::string& path : readableCandidates(name)) {
        switch (file.openInside(path)) {
        case XFile::Opened::Done: return true;
        case XFile::Opened::Refused: refuse("read", name); return false;
        case XFile::Opened::Missing: break;
        }
    }
    return false;
}

// Where a script may write or remove `name`: inside the writable folder, no link on
// the way. Empty when refused (logged).
std::string writablePath(const char* name, const char* what) {
    if (!name || !*name) return std::string();
    const std::string text(name);
    std::string relative = text;
    if (scriptPathHasParentStep(text) || (isAbsolute(text) && !belowWritable(text, relative)) ||
        linkOnTheWay(writableFolder(), relative)) {
        refuse(what, name);
        return std::string();
    }
    return writableFolder() + relative;
}

// What the scripts have added to the writable folder in this run, and what they may.
struct ScriptWrites {
    size_t added = 0;
    size_t quota = kScriptWriteQuota;
    size_t refused = 0;
};

ScriptWrites& scriptWrites() {
    static ScriptWrites writes;
    return writes;
}

}  // namespace

bool admitScriptWrite(const std::string& path, size_t bytes) {
    ScriptWrites& writes = scriptWrites();
    struct stat info {};
    const size_t before = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) : 0;
    const size_t grows = bytes > before ? bytes - before : 0;
    if (grows > writes.quota - std::min(writes.added, writes.quota)) {
        // A loop of refused writes is logged at its 1st, 2nd, 4th... refusal.
        ++writes.refused;
        if ((writes.refused & (writes.refused - 1)) == 0) {
            Logger::instance()->error(
                kScriptFilesTag, "refused: writing %zu bytes to %s: the scripts' writes would pass %zu MiB this run (%zu refused)",
                bytes, path.c_str(), writes.quota >> 20, writes.refused);
        }
        return false;
    }
    writes.added += grows;
    return true;
}

void resetScriptWriteQuota(size_t quota) { scriptWrites() = ScriptWrites{0, quota, 0}; }

bool isContainedName(const std::string& name) { return !name.empty() && !isAbsolute(name) && !scriptPathHasParentStep(name); }

ScriptFileStatus readScriptFile(const std::string& path, std::string& bytes, ScriptFileOrigin origin,
                                bool* downloaded) {
    bytes.clear();
    if (downloaded) *downloaded = false;
    if (!isContainedName(path)) {
        Logger::instance()->error(kScriptFilesTag, "refused script path: %s", path.c_str());
        return ScriptFileStatus::Refused;
    }
    ref_ptr<XFile> file(new XFile());
    XFile::Opened opened = XFile::Opened::Missing;
    if (origin == ScriptFileOrigin::Either) {
        opened = file->openInside(writableFolder() + path);
        if (downloaded) *downloaded = opened == XFile::Opened::Done;
    }
    if (opened == XFile::Opened::Missing) {
        const std::string bundled = bundlePathOf(path);
        if (!bundled.empty()) opened = file->openInside(bundled);
    }
    if (opened == XFile::Opened::Refused) {
        Logger::instance()->error(kScriptFilesTag, "refused script path: %s", path.c_str());
        return ScriptFileStatus::Refused;
    }
    if (opened != XFile::Opened::Done) return ScriptFileStatus::Missing;
    bytes.resize(file->length());
    bytes.resize(file->read(bytes.data(), bytes.size(), 1));
    return ScriptFileStatus::Found;
}

std::string scriptFilePlaces(const std::string& path) {
    std::string places = "\n\tno file '" + writableFolder() + path + "'";
    const std::string bundled = bundlePathOf(path);
    if (!bundled.empty()) places += "\n\tno file '" + bundled + "'";
    return places;
}

std::string scriptReadString(FileSystem* fileSystem, lua_State* L, const char* name) {
    ref_ptr<XFile> file(new XFile());
    if (!fileSystem || !openReadable(name, *file)) return std::string();
    // A text the scripts' state could not take is not read at all (its refusal is raised
    // as the bound call ends).
    if (L && !admitBoundText(L, file->length())) return std::string();
    std::string text(file->length(), '\0');
    text.resize(file->read(text.data(), text.size(), 1));
    return text;
}

void scriptWriteString(FileSystem* fileSystem, const char* name, const std::string& data) {
    const std::string path = writablePath(name, "write");
    if (fileSystem && !path.empty() && admitScriptWrite(path, data.size())) fileSystem->writeString(path, data);
}

bool scriptExists(FileSystem* fileSystem, const char* path) {
    if (!fileSystem) return false;
    wren::FileUtils* files = wren::FileUtils::getInstance();
    for (const std::string& found : readableCandidates(path)) {
        struct stat info {};
        if (lstat(found.c_str(), &info) != 0) continue;
        // Told by name, with every link on the way followed: nothing is opened to answer.
        if (!files->isInProgramFolders(found)) {
            refuse("read", path);
            return false;
        }
        if (access(found.c_str(), F_OK) == 0) return true;
    }
    return false;
}

std::string scriptFileMd5Value(FileSystem* fileSystem, lua_State* L, const char* path) {
    ref_ptr<XFile> file(new XFile());
    if (!fileSystem || !openReadable(path, *file) || !addHashingWork(L, file->length())) return std::string();
    return file->getMd5();
}

bool scriptRemoveDirectory(FileSystem* fileSystem, const char* path) {
    const std::string folder = writablePath(path, "removal");
    return fileSystem && !folder.empty() && fileSystem->removeDirectory(folder.c_str());
}

std::string scriptWritablePath(const char* name, const char* what) { return writablePath(name, what); }

}  // namespace kestrel
