#pragma once

#include <string>

namespace wren {

// Writes `bytes` as the file at `path`, readable and writable by the owner only
// (mode 0600), whatever the process's file-mode mask. The file is written beside
// its final name and then put in place, so a reader never sees half a file and a
// link lying at `path` is replaced, never followed. False (nothing left behind)
// on failure.
bool writePrivateFile(const std::string& path, const std::string& bytes);

}  // namespace wren
