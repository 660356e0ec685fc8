#pragma once

// For targets whose reader takes a path rather than bytes: a scratch folder of the
// process (removed when it exits) to write each input into, and the engine's writable
// and caches folders pointed inside it, so that fuzzing never touches the user's files.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "wren/platform/linux/FileUtilsLinux.h"

namespace skyfort::fuzz {

class ScratchFiles {
public:
    // The folder, made on first use; the engine's writable folder is <folder>/writable
    // and its caches folder <folder>/caches.
    static const std::string& folder() {
        static const ScratchFiles files;
        return files.path_;
    }

    // Writes `size` bytes to <folder>/<name> (folders on the way made) and returns the
    // path; empty when it cannot be written.
    static std::string write(const std::string& name, const uint8_t* data, size_t size) {
        const std::filesystem::path path = std::filesystem::path(folder()) / name;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return out ? path.string() : std::string();
    }

private:
    ScratchFiles() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/skyfort-fuzz-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
        wren::FileUtilsLinux::setWritableFolder(path_ + "/writable");
        wren::FileUtilsLinux::setCachesFolder(path_ + "/caches");
    }
    ~ScratchFiles() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }

    std::string path_;
};

}  // namespace skyfort::fuzz
