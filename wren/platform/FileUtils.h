#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "wren/base/Data.h"
#include "wren/base/Value.h"

namespace wren {

// The file system of the layer above the engine, registered so that it can be
// found through the engine; the engine itself never calls it.
class ExtensionFileSystem {
public:
    virtual ~ExtensionFileSystem() = default;
    // The named file's contents, or null. `param` is the implementer's own and is
    // passed on unchanged.
    virtual void* openFileBuffer(const std::string& name, int param) = 0;
};

// The engine's single entry point for finding and reading files. Names are
// resolved through search paths x resolution directories (with an optional
// name-translation table), successful resolutions are cached, and whole-file
// reads prefer a copy in the writable folder, so that downloaded files replace
// the bundle's for every engine read.
class FileUtils {
public:
    // Files larger than this are refused: nothing the game ships comes close, and a
    // bogus size must not turn into a huge allocation.
    static constexpr int64_t kMaxFileBytes = int64_t(256) << 20;

    // The platform's instance, made on first use.
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    // Empties the full-path cache.
    virtual void purgeCachedEntries();

    // Whole-file reads: the writable folder first, then the resolved name. Empty on
    // failure (and for an empty file). The string ends at the first NUL byte.
    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);

    // The file at the resolved name (no writable-folder try), read with `mode`.
    // This form's buffer comes from malloc (free it); null and *size 0 on failure.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // This form's buffer comes from new[] (delete[] it).
    virtual unsigned char* getFileData(const char* filename, const char* mode, ssize_t* size);
    // One entry of a zip archive, by its exact name; the archive path is used as
    // given. The buffer comes from malloc; null and *size 0 on failure.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    // The full path of a name: absolute names as they are; otherwise the first
    // candidate that exists, cached under the name; the name itself when none does.
    virtual std::string fullPathForFilename(const std::string& filename);

    // Loads a name-translation table from a property list ("metadata"/"version" 1,
    // "filenames" map); other files leave the current table alone.
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // The directory of `relativeFile` (through its last "/") followed by the
    // translated name; nothing is checked on disk.
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);
    // Files named inside data files may have arrived by download, so the names are not
    // trusted to stay among the program's own files: the data folders are the search
    // paths (which hold the bundle) and the writable folder. Where a name leads is told
    // by its real path, every symbolic link on the way followed: a link in a data folder
    // that points elsewhere leads out of it.
    //
    // A file that a data file names (a font's page image, a char map's image): `name`
    // relative to the folder of `referringFile` (resolved first), normalised. Empty, with
    // a log line, when that is not allowed (isDataFilePathAllowed).
    std::string resolveReferencedFile(const std::string& name, const std::string& referringFile);
    // True when `name` stays in the data folders: a relative name does not climb out of
    // the folder it is looked up in, and both files a whole-file read may open for it,
    // the writable folder's copy and its full path (fullPathForFilename), lie in a data
    // folder once resolved. A name found nowhere loads nothing and passes.
    bool isDataFilePathAllowed(const std::string& name);
    // `name` itself when it is allowed (or empty), else the empty text with a log line
    // naming `what` and the refused name. Loaders ignore an empty name.
    std::string checkedDataFilePath(const std::string& name, const char* what);

    // The path that opening `path` reaches: every symbolic link on the way resolved, a
    // dangling one too (its target is what a write would create), and "." and ".." taken
    // as the system takes them; past the last step that exists the rest is appended as
    // written. A relative path starts in the working folder. Empty for a loop of links
    // (more than 40 on the way).
    static std::string resolveLinks(const std::string& path);
    // Whether `path`, resolved (resolveLinks), lies in a data folder (themselves resolved).
    bool isInProgramFolders(const std::string& path);
    // Whether it lies in the writable folder.
    bool isInWritableFolder(const std::string& path);
    // Whether the file open at `fd` lies in a data folder, by the path the system keeps
    // for the open file: a link swapped in after a name was checked cannot lead a read
    // elsewhere once the file it opened is checked this way.
    bool isOpenFileInProgramFolders(int fd);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;

    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;

    // The folder where the program may write, ending with "/".
    virtual std::string getWritablePath() const = 0;

    virtual bool isFileExist(const std::string& filename);
    virtual bool isAbsolutePath(const std::string& path) const;

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify();

    // Property lists. The path is resolved first; a missing or unreadable file
    // gives an empty container.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    // Writes `dict` to exactly `fullPath`; false on failure.
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    // The one way files are opened for reading whole, shared with the engine layer's
    // file system: only a regular file opens (a folder opens fine with stdio but has no
    // length), and its length, told through `length`, must be within kMaxFileBytes.
    // The stream is at the start; null when any of it fails.
    static FILE* openWholeFile(const std::string& path, const char* mode, int64_t& length);
    // `folder` and `name` joined by exactly one "/", as both file systems name a file in
    // the writable folder.
    static std::string joinPath(const std::string& folder, const std::string& name);

    void addSearchPath(const std::string& path, bool front = false);
    void setExtensionFileSystem(ExtensionFileSystem* fileSystem) { extensionFileSystem_ = fileSystem; }
    ExtensionFileSystem* getExtensionFileSystem() const { return extensionFileSystem_; }

protected:
    FileUtils();

    virtual bool init();
    // The translated name, or the name itself.
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& path) const = 0;
    // One candidate: search path + the name's own directory + resolution directory,
    // then the file part.
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename);
    // What relative search paths resolve against (the bundle folder): the search folders
    // are resolved again when it changes.
    virtual std::string searchFolderBase() const { return {}; }

    // The whole-file read behind getStringFromFile and getDataFromFile.
    Data getData(const std::string& filename, bool forString);

    ValueMap filenameLookupDict_;
    std::vector<std::string> searchResolutionsOrder_;
    std::vector<std::string> searchPaths_;
    std::string defaultResRootPath_;
    ExtensionFileSystem* extensionFileSystem_ = nullptr;

private:
    // The double loop over search paths and resolution directories; the first
    // candidate found is cached under `filename`. Empty when none exists.
    std::string searchFullPath(const std::string& filename);
    bool cachedFullPath(const std::string& filename, std::string& out);
    // Whether a resolved path lies under a search path or, with `searchPaths` false, only
    // under the writable folder. Called with folderPrefixMutex_ held.
    bool resolvedInFolders(const std::string& resolved, bool searchPaths);
    // `path` resolved, starting from the folder prefix it already begins with (those are
    // real paths) so that only the steps below it are looked at. Called with
    // folderPrefixMutex_ held.
    std::string resolveInFolders(const std::string& path);
    // The search paths' folders as real paths ending in '/', resolved once per change of
    // the search paths; a folder missing when resolved is empty and looked up again on
    // each check, so one made later still counts.
    const std::vector<std::string>& searchFolderPrefixes();
    // The writable folder's real path ending in '/', resolved again when it moves.
    const std::string& writableFolderPrefix();
    void forgetSearchFolderPrefixes();

    // Guards fullPathCache_: the texture loader thread resolves names while the
    // main thread may resolve (and so insert) or purge. The lists and the
    // translation table are changed on the main thread before loading starts.
    mutable std::mutex cacheMutex_;
    std::unordered_map<std::string, std::string> fullPathCache_;

    // Every widget and data file checks its names here: resolving each search path and
    // normalising it on every check took nearly half of a screen's layout read. Guarded
    // by its own lock for the loader threads that check names too.
    std::mutex folderPrefixMutex_;
    std::vector<std::string> searchFolderPrefixes_;
    bool searchFolderPrefixesValid_ = false;
    std::string searchFolderBase_;
    std::string writableFolder_;
    std::string writableFolderPrefix_;

    static FileUtils* s_sharedFileUtils;
    static bool s_popupNotify;
};

}  // namespace wren
