/*
 * Resolves the bundle, writable and caches folders, tests whether paths exist and hands property
 * lists to the platform reader and writer. Three process-wide strings hold the folder overrides: a
 * setter stores a normalised path or an empty string, and a getter returns the stored value or
 * works out a default at that call. Relative names go through bundlePath(), so they follow the
 * bundle root in force at the time.
 */
#include "wren/platform/linux/FileUtilsLinux.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "wren/platform/linux/PropertyList.h"

namespace wren {

namespace {

// Guards the three strings below. Getters return copies made under the lock, so no caller holds a
// reference to a string that another thread is replacing.
std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string s_bundleRoot;
std::string s_writableFolder;
std::string s_cachesFolder;

// The size check keeps the root itself: "/data//" becomes "/data", while "//" ends as "/".
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Normalising is lexical and does not resolve links: from /srv/game, "../data/" gives /srv/data.
// On an error the input comes back with only its trailing slashes removed.
std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path result = std::filesystem::absolute(path.empty() ? "." : path, ec);
    if (ec) return withoutTrailingSlashes(path);
    return withoutTrailingSlashes(result.lexically_normal().string());
}

// $<variable>/skyfort when the variable holds an absolute path, else
// $HOME/<fallback>/skyfort.
std::string userFolder(const char* variable, const char* fallback) {
    const char* base = std::getenv(variable);
    if (base && base[0] == '/') return withoutTrailingSlashes(base) + "/skyfort";
    const char* home = std::getenv("HOME");
    // Without HOME the folder falls under the current directory, as in ./.cache/skyfort.
    std::string root = home && home[0] ? withoutTrailingSlashes(home) : std::string(".");
    return root + "/" + fallback + "/skyfort";
}

bool exists(const std::string& path) {
    struct stat info {};
    // stat() follows links, so a dangling link counts as missing; a folder counts as existing just
    // as a file does.
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::string bundlePath(const std::string& relative) {
    const std::string root = FileUtilsLinux::getBundleRoot();
    return root == "/" ? root + relative : root + "/" + relative;
}

}  // namespace

void FileUtilsLinux::setBundleRoot(const std::string& path) {
    // Made absolute once, here, so a later change of the current directory does not move the
    // folder. An empty path stays empty and brings the default back.
    std::string root = path.empty() ? std::string() : absolute(path);
    std::lock_guard<std::mutex> lock(settingsMutex());
    s_bundleRoot = std::move(root);
}

std::string FileUtilsLinux::getBundleRoot() {
    {
        std::lock_guard<std::mutex> lock(settingsMutex());
        if (!s_bundleRoot.empty()) return s_bundleRoot;
    }
    // Not stored, so the default follows the current directory from call to call.
    return absolute(".");
}

void FileUtilsLinux::setWritableFolder(const std::string& path) {
    std::string folder = path.empty() ? std::string() : absolute(path);
    std::lock_guard<std::mutex> lock(settingsMutex());
    s_writableFolder = std::move(folder);
}

void FileUtilsLinux::setCachesFolder(const std::string& path) {
    std::string folder = path.empty() ? std::string() : absolute(path);
    std::lock_guard<std::mutex> lock(settingsMutex());
    s_cachesFolder = std::move(folder);
}

std::string FileUtilsLinux::getCachesFolder() {
    {
        std::lock_guard<std::mutex> lock(settingsMutex());
        if (!s_cachesFolder.empty()) return s_cachesFolder;
    }
    return userFolder("XDG_CACHE_HOME", ".cache");
}

std::string FileUtilsLinux::getWritableFolder() {
    {
        std::lock_guard<std::mutex> lock(settingsMutex());
        if (!s_writableFolder.empty()) return s_writableFolder;
    }
    return userFolder("XDG_DATA_HOME", ".local/share");
}

std::string FileUtilsLinux::getWritablePath() const {
    const std::string folder = getWritableFolder();
    if (!exists(folder)) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    return folder == "/" ? folder : folder + "/";
}

bool FileUtilsLinux::isFileExistInternal(const std::string& path) const {
    if (path.empty()) return false;
    if (path[0] == '/') return exists(path);
    return exists(bundlePath(path));
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) {
    if (!directory.empty() && directory[0] == '/') {
        // The parts are joined as they stand, so directory must bring its own final slash: "/a/"
        // and "b.png" give /a/b.png.
        std::string path = directory + filename;
        return exists(path) ? path : std::string();
    }
    std::string path = bundlePath(directory + filename);
    return exists(path) ? path : std::string();
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) {
    return platform::readPropertyListMap(fullPathForFilename(filename));
}

bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath) {
    return platform::writePropertyListFile(Value(dict), fullPath);
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) {
    return platform::readPropertyListVector(fullPathForFilename(filename));
}

}  // namespace wren
