#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/PackedFormats.h"

namespace kestrel {

// One opened file: streamed through the C library, or held whole in memory (a
// bundle file the engine read for us, or a packed file unpacked at open time).
class XFile : public IBase {
public:
    XFile() = default;
    XFile(const XFile&) = delete;
    XFile& operator=(const XFile&) = delete;
    ~XFile() override;

    // Opens `path` with a C-library mode. A file that starts with the packed-file
    // header is unpacked whole into memory. When the C library cannot open it and
    // the mode only reads, the engine's file reader is asked for it.
    virtual bool open(const std::string& path, const char* mode);
    enum class Opened { Done, Missing, Refused };
    // Opens `path` for reading, as open does, only when the file opened lies in one of
    // the program's folders (wren::FileUtils::isOpenFileInProgramFolders): told by the
    // open file itself, so no link on the way, planted before the name was checked or
    // after, leads the read elsewhere. Refused reads nothing; Missing is any other
    // failure. The engine's reader is not asked.
    Opened openInside(const std::string& path);
    // `count` elements of `size` bytes; the number of whole elements read, streamed
    // or in memory alike. A short read delivers what is left and leaves the position
    // at the end.
    virtual size_t read(void* buffer, size_t count, size_t size);
    // Streamed only; memory contents are read-only (0).
    virtual size_t write(const void* data, size_t length);
    // One line of at most size - 1 bytes, zero-terminated, in the manner of fgets.
    virtual bool gets(char* buffer, int size);
    // `origin` as for fseek. In memory, any position from 0 to the length (the end
    // included) is valid; others fail and leave the position alone.
    virtual bool seek(long offset, int origin);
    virtual void freeData();
    // 32 lower-case hex digits of the contents (streamed: from the current position
    // on); a packed file answers its header's digest text.
    virtual const std::string& getMd5();

    long tell() const;
    // Takes the contents of a packed file: `buffer` holds `bufferLength` bytes,
    // starting with the header. Headers that wren::packedHeaderFits refuses are
    // refused before anything is allocated.
    bool openAsXFile(const uint8_t* buffer, size_t bufferLength, const wren::PackedFileHeader& header);

    size_t length() const { return length_; }
    const std::string& path() const { return path_; }
    bool isInMemory() const { return data_ != nullptr; }
    const uint8_t* data() const { return data_; }

private:
    enum class Origin { None, Allocator, Engine };

    void close();
    // Empties the file for another open.
    void reset();
    // Takes a stream that openWholeFile opened: streamed, or unpacked into memory.
    bool take(FILE* file, const std::string& path, const char* mode, int64_t fileLength);

    FILE* file_ = nullptr;
    size_t length_ = 0;
    std::string path_;
    std::string md5_;
    uint8_t* data_ = nullptr;
    size_t position_ = 0;
    Origin origin_ = Origin::None;
};

// A source of whole files other than the disk; the file system asks each in turn.
class IArchive : public IBase {
public:
    virtual void* openFileBuffer(const std::string& name, int param) = 0;
};

// The layer's file access. Reads look in the writable folder first (where the
// asset update puts newer copies), then in the bundle, then at the name as given;
// writes go to the writable folder only. A file found in one of the two folders is
// read only when it really lies in one of them: a link there that leads elsewhere
// ends the search, refused.
class FileSystem : public wren::ExtensionFileSystem {
public:
    static FileSystem* instance();

    // The writable folder, with a trailing "/", created on the first call.
    std::string getCachePath();

    // Null when the file cannot be opened.
    ref_ptr<XFile> open(const std::string& name, const char* mode);
    // Opens for reading a file that downloadable data names (a node file, a texture,
    // an animation library, a data table). Such a name must stay among the program's
    // files (wren::FileUtils::checkedDataFilePath, whose log line, naming `what`, is
    // the only word of a refusal), and only the writable folder's copy and the
    // bundle's are tried, never the name as given, each opened only when it lies in
    // one of the program's folders (XFile::openInside). Null when refused (`refused`
    // set) or missing.
    ref_ptr<XFile> openDataFile(const std::string& name, const char* what, bool* refused = nullptr);
    // The engine's full path of a bundle name; absolute names as they are.
    std::string fullPath(const std::string& name);
    bool exists(const char* path);
    bool exists(const std::string& path) { return exists(path.c_str()); }

    // The whole file, zero bytes included; empty when missing or empty.
    std::string readString(const std::string& name);
    // Writes `text` to the file of that name in the writable folder; an empty text
    // writes nothing.
    void writeString(const std::string& name, const std::string& text);
    std::string getFileMd5Value(const std::string& name);

    // Removes everything inside the folder and keeps the folder. True when nothing
    // was left to remove (a missing folder included); false when a removal failed.
    bool removeDirectory(const char* path);
    // What removeDirectory removes each entry with (the entry and all it holds; false
    // when that failed). Tests put their own in to make a removal fail, which file
    // permissions cannot do for the superuser; null puts the real one back.
    using EntryRemover = bool (*)(const std::string& path);
    void setEntryRemover(EntryRemover remover) { entryRemover_ = remover; }
    // Creates every missing folder of the path, which is taken as absolute.
    bool createDirectory(const std::string& path);
    int removeFile(const std::string& path);
    // The plain files of one folder, names only; with an extension (".video"),
    // only the names with exactly that extension.
    std::vector<std::string> listFiles(const std::string& folder, const std::string& extension);

    static std::string getExtension(const std::string& path);
    static std::string getFileName(const std::string& path);
    static std::string getDirectory(const std::string& path);

    void addArchive(const ref_ptr<IArchive>& archive);
    void* openFileBuffer(const std::string& name, int param) override;

private:
    FileSystem() = default;
    // The path a write-mode open of `name` may use, or empty when the name would
    // lead outside the writable folder, through a link included.
    std::string writablePathFor(const std::string& name);
    // One candidate of a read in the program's folders; a refusal is logged.
    XFile::Opened openFound(XFile& file, const std::string& path, const std::string& name);

    std::vector<ref_ptr<IArchive>> archives_;
    EntryRemover entryRemover_ = nullptr;
    std::mutex cachePathMutex_;
    std::string cachePath_;
};

}  // namespace kestrel
