#pragma once

#include <string>

namespace wren::audio {

class WAUtilities {
public:
    // An absolute path as it is; otherwise the bundle's file of that name in that
    // folder when there is one, else the path unchanged. Safe on any thread.
    static std::string fullPathFromRelativePath(const std::string& path);
};

}  // namespace wren::audio
