#pragma once

#include <string>

namespace wren {

// What the engine's small persistent stores (user defaults) need of the device beyond
// the file utilities: where its caches live, and replacing a file as a whole.
class Storage {
public:
    // The folder where the program keeps caches, without a trailing "/"; not created.
    static std::string getCachesFolder();
    // Replaces `path` with `bytes` so that readers see the old file or the new one,
    // never a part of it. False when it could not be written (the old file stays).
    static bool replaceFile(const std::string& path, const std::string& bytes);

private:
    Storage() = delete;
};

}  // namespace wren
