#pragma once

#include <filesystem>
#include <string>

namespace skyfort::fuzz {

// Whether a path a reader resolved still steps up out of a folder: a file named in
// downloaded data must stay inside the data folders.
inline bool climbsOut(const std::string& path) {
    for (const std::filesystem::path& part : std::filesystem::path(path)) {
        if (part == "..") return true;
    }
    return false;
}

}  // namespace skyfort::fuzz
