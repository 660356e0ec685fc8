/*
 * Decides whether a name found in a data file may be loaded: a relative name must not climb, and
 * the full path it resolves to must lie under the bundle or the writable folder.
 */
#include "wren/platform/DataFilePath.h"

#include <filesystem>

#include "wren/base/Ref.h"
#include "wren/platform/FileUtils.h"

namespace wren {

namespace {

namespace fs = std::filesystem;

bool isInside(const fs::path& path, const std::string& folder) {
    if (folder.empty()) return false;
    const fs::path base = fs::path(folder).lexically_normal();
    const fs::path relative = path.lexically_relative(base);
    // A path outside the base needs a step up: "/etc/x" seen from "/data" is "../etc/x". The
    // result is empty when one path is absolute and the other is not.
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

}  // namespace

bool isDataFilePathAllowed(const std::string& name) {
    if (name.empty()) return true;
    const fs::path own = fs::path(name).lexically_normal();
    // Relative names are also tried under the writable folder and every search path.
    if (own.is_relative() && !own.empty() && *own.begin() == "..") return false;

    FileUtils* files = FileUtils::getInstance();
    const fs::path full = fs::path(files ? files->fullPathForFilename(name) : name).lexically_normal();
    // fullPathForFilename hands back a name it cannot find, so a path still relative here matched
    // no file.
    if (full.is_relative()) return true;  // found nowhere: nothing will load
    return isInside(full, getBundleFolder()) || (files && isInside(full, files->getWritablePath()));
}

std::string checkedDataFilePath(const std::string& name, const char* what) {
    if (isDataFilePathAllowed(name)) return name;
    log("%s: \"%s\" lies outside the program's files; not loaded", what ? what : "data file", name.c_str());
    return std::string();
}

}  // namespace wren
