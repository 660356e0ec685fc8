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

// Whether a name a reader kept as it was given (the data-file rules pass an allowed
// name on unchanged) leads up out of the folder it is looked up in, once its "." and
// ".." steps are walked: "d/../x.png" stays, "d/../../x.png" does not.
inline bool leadsOut(const std::string& name) {
    const std::filesystem::path walked = std::filesystem::path(name).lexically_normal();
    return !walked.empty() && *walked.begin() == "..";
}

}  // namespace skyfort::fuzz
