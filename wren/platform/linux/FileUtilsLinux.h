#pragma once

#include <string>

#include "wren/platform/FileUtils.h"

namespace wren {

// The platform half of the file utilities: the bundle (the program's data folder),
// the writable and caches folders, existence tests and property lists.
//
// The folders are process-wide settings, kept across destroyInstance, and may be
// read from any thread.
class FileUtilsLinux : public FileUtils {
public:
    // The program's data folder, against which relative names resolve. Empty (the
    // default) means the current directory. The program sets it before it loads
    // anything.
    static void setBundleRoot(const std::string& path);
    // Absolute, without a trailing "/".
    static std::string getBundleRoot();

    // Where the program writes. Empty (the default) means the user's data folder
    // for this program: $XDG_DATA_HOME/skyfort, else ~/.local/share/skyfort.
    static void setWritableFolder(const std::string& path);
    // Where the program keeps caches. Empty (the default) means
    // $XDG_CACHE_HOME/skyfort, else ~/.cache/skyfort.
    static void setCachesFolder(const std::string& path);
    // Without a trailing "/"; not created.
    static std::string getCachesFolder();

    // The writable folder without a trailing "/"; not created.
    static std::string getWritableFolder();
    // The writable folder with a trailing "/", created (with its parents) when
    // missing.
    std::string getWritablePath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    // Writes an XML property list atomically.
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

protected:
    bool isFileExistInternal(const std::string& path) const override;
    std::string searchFolderBase() const override { return getBundleRoot(); }
    // An absolute directory is a disk location; any other is looked up in the bundle.
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) override;
};

}  // namespace wren
