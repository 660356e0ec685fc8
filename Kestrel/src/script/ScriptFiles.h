#pragma once

#include <cstddef>
#include <string>

struct lua_State;

namespace kestrel {

class FileSystem;

// What files the scripts reach. Scripts arrive by download, so every name they use
// stays inside the layer's two folders: the writable folder (where downloads land)
// and the application bundle. Names are looked up there, never as given.

// A relative name without a ".." step: appended to a folder, it stays inside.
bool isContainedName(const std::string& name);

enum class ScriptFileStatus { Found, Missing, Refused };
enum class ScriptFileOrigin { Either, Bundle };

// The script file `path` (a contained name): the writable folder's copy first, then
// the bundle's (only the bundle's for ScriptFileOrigin::Bundle); packed files are
// unpacked. Refused (and logged) for any other name, and for a file that lies outside
// the two folders (a link there that leads out). `downloaded`, when given, tells
// whether the writable folder's copy was read.
ScriptFileStatus readScriptFile(const std::string& path, std::string& bytes,
                                ScriptFileOrigin origin = ScriptFileOrigin::Either, bool* downloaded = nullptr);
// Where readScriptFile looked for `path`, as require's message lists the places it
// tried: "\n\tno file '<folder>/<path>'" for each.
std::string scriptFilePlaces(const std::string& path);

// The file system as the scripts see it (bound as the methods of FileSystem). Reads
// take a contained name (writable folder first, then bundle) or an absolute path
// inside one of the two folders, and follow a link only to a file that lies in one of
// them too; writes and removals stay inside the writable folder and follow no link.
// Anything else is refused with a log line and reads as missing.
// readString refuses a file the running call's state in `L` could not take before reading
// it (BoundObjects.h, admitBoundText); null: no call.
std::string scriptReadString(FileSystem* fileSystem, lua_State* L, const char* name);
void scriptWriteString(FileSystem* fileSystem, const char* name, const std::string& data);
bool scriptExists(FileSystem* fileSystem, const char* path);
// The digest of a file is charged to the running call in `L` for the bytes it hashes
// (none is made past the budget, which the adapter then raises).
std::string scriptFileMd5Value(FileSystem* fileSystem, lua_State* L, const char* path);
bool scriptRemoveDirectory(FileSystem* fileSystem, const char* path);

// What the scripts may add to the writable folder in one run of the program (texts
// written, response bodies saved), so that no loop of writes under new names fills the
// disk: a write is counted by what it adds (a file written again, by what it grows),
// and one past the quota is refused (logged) and writes nothing.
constexpr size_t kScriptWriteQuota = size_t{256} << 20;
// Whether `bytes` may be written at `path` (a checked path of the writable folder, see
// scriptWritablePath); counted when they may.
bool admitScriptWrite(const std::string& path, size_t bytes);
// For tests: nothing counted, and the quota given.
void resetScriptWriteQuota(size_t quota = kScriptWriteQuota);

// Where a script may have a file written or sent (`what` names the use in the log
// line of a refusal): a name inside the writable folder, or an absolute path there,
// with no link on the way. Empty when refused (logged) or for an empty name.
std::string scriptWritablePath(const char* name, const char* what);

}  // namespace kestrel
