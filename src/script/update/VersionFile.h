#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The version file of the asset update, as the update server writes it: Lua table text
// of entries, each a version name in double quotes, a block of file records and a
// block of removal records in braces:
//
//   {
//     {"1.0.1", {{"datafiles/script/main.lua", "<md5>", "0"}}, {{"datafiles/old.png"}}},
//     {"download:https://store.example/app"},
//   }
//
// It comes from a server, so everything here is bounded by the text itself: one pass
// over it, no recursion, and every count checked before it grows.
namespace versionfile {

inline constexpr size_t kMaxBytes = size_t{4} << 20;
inline constexpr size_t kMaxRecords = 20000;
// The longest path a record may name, in bytes.
inline constexpr size_t kMaxPathBytes = 255;
// The longest entry name, in bytes: a version, a maintenance notice or "download:" and
// a store link. The last entry's name is kept in the user defaults, so a version file
// with a longer one is refused rather than stored.
inline constexpr size_t kMaxNameBytes = 1024;
// The longest digest or mode a record may give, in bytes: a digest is 32 hexadecimal
// digits and a mode a few, so this leaves room without keeping what no record needs.
inline constexpr size_t kMaxFieldBytes = 64;
inline constexpr std::string_view kMaintenancePrefix = "underMaintenance:";
inline constexpr std::string_view kNewAppPrefix = "download:";

// One entry: its name and the text of its two blocks, between their outer braces.
struct Entry {
    std::string name;
    std::string files;
    std::string removals;
};

struct FileRecord {
    std::string path;
    std::string digest;
    std::string mode;
};

// The entries in file order. The text ends at its first zero byte; carriage returns
// and line feeds are skipped everywhere. Bytes before an entry's name and between its
// fields are ignored, and an entry counts once its removals block closes. Empty when
// the text holds no complete entry. A name is kept cut one byte past kMaxNameBytes,
// so that refusal() still sees it is too long.
std::vector<Entry> parseEntries(std::string_view text);

// The records of a block: while the rest of the block holds a "}", the next three
// quoted texts are a record's path, digest and mode (a field without both quotes stays
// empty), and the rest starts after that "}". Records without a path are skipped.
// Appends to `out` and stops, returning false, once it would hold more than `limit`.
bool readFileRecords(std::string_view block, std::vector<FileRecord>& out, size_t limit = kMaxRecords);
// The same with the path alone.
bool readRemovalRecords(std::string_view block, std::vector<std::string>& out, size_t limit = kMaxRecords);

// A path the update may write or delete, in its one normal spelling: relative, its
// steps separated by single slashes, none of them empty, "." or "..", without a
// backslash, a zero or control byte, and at most kMaxPathBytes long. (Links on the way
// are the file system's to check.) So one file has one name: a version file cannot
// have the same file planned and checked again under "./a", ".//a" or "a/".
bool isSafeRecordPath(std::string_view path);
// Why a path is not one to take ("absolute", "an empty step", ...), or null.
const char* recordPathFault(std::string_view path);

// "underMaintenance:start=%u, period=%u", read as sscanf would: blanks before each
// number and after the comma are optional, and a number that does not read is 0.
// False when the name is no maintenance notice.
bool readMaintenance(std::string_view name, uint32_t& start, uint32_t& period);
// The link of a "download:" entry; false when the name is no new-build notice.
bool readNewApp(std::string_view name, std::string& link);

// An entry with its records read.
struct Records {
    std::string name;
    std::vector<FileRecord> files;
    std::vector<std::string> removals;
};
// The records of every entry; false when they number more than kMaxRecords.
bool readRecords(const std::vector<Entry>& entries, std::vector<Records>& out);

// What refuses the whole version file, as the end of a log line ("names a refused
// path: ./a (a '.' step)"), or empty when nothing does: an entry name over
// kMaxNameBytes, a digest or mode over kMaxFieldBytes, a path that is not safe and
// normal, or a path listed twice in one block. (Across entries a path may stand again:
// a file changed in two versions is listed by both.)
std::string refusal(const std::vector<Records>& entries);

// What an update does, worked out from the entries and the installed version.
struct Plan {
    std::vector<std::string> downloads;
    std::vector<std::string> removals;
    // The paths whose local copies are checked after the comparison, in file order.
    std::vector<std::string> checks;
    // Every path a file record names, with its expected digest: the newest entry's, so
    // that a file changed in two versions is checked against what the server has now.
    std::map<std::string, std::string> digests;
};

// The files of every entry after the one named `installed` are fetched and the
// removals of every entry applied; with no such entry, or with `restartAll`, every
// file of every entry is fetched. A path both fetched and removed is taken off both
// lists (with `restartAll` it stays a removal); without `restartAll` every path of a
// file record is to be checked, so that a missing or differing copy is fetched again.
// No path stands in a list twice.
Plan comparePlan(const std::vector<Records>& entries, const std::string& installed, bool restartAll);

}  // namespace versionfile
