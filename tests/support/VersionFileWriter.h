#pragma once

#include <string>
#include <vector>

namespace wren::test {

// Version files of the asset update, as an update server writes them (Lua table text;
// see src/script/update/VersionFile.h), for tests that serve an update.

struct VersionRecord {
    std::string path;
    std::string digest;
    std::string mode = "0";
};

struct VersionEntry {
    std::string name;
    std::vector<VersionRecord> files;
    std::vector<std::string> removals;
};

// The text of the entries, one per line.
std::string versionFileText(const std::vector<VersionEntry>& entries);
// A file record for the file `path` of `folder`, with the lower-case MD5 of its bytes
// (an empty digest when the file cannot be read).
VersionRecord recordOf(const std::string& folder, const std::string& path);
// The lower-case hexadecimal MD5 of the bytes, or of a file read in chunks (empty when
// it cannot be read), from OpenSSL: the tests' own reference.
std::string md5Hex(const std::string& bytes);
std::string md5HexOfFile(const std::string& path);

}  // namespace wren::test
