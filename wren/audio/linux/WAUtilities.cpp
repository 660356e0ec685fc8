#include "wren/audio/linux/WAUtilities.h"

#include <filesystem>
#include <system_error>

#include "wren/platform/linux/FileUtilsLinux.h"

namespace wren::audio {

std::string WAUtilities::fullPathFromRelativePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    // The bundle is asked directly rather than through the file utilities, whose
    // cache the asynchronous loader's thread must not touch.
    std::error_code ec;
    const std::string candidate = FileUtilsLinux::getBundleRoot() + "/" + path;
    if (!path.empty() && std::filesystem::is_regular_file(candidate, ec)) return candidate;
    return path;
}

}  // namespace wren::audio
