/*
 * Opens files for the rest of the program and decides which copy of a name is used and whether its
 * location is allowed. An XFile is either a stdio stream or a block of memory: plain files stay
 * streams, while packed files and those from the engine's reader are held in memory, and the read
 * methods branch on which one is present. FileSystem sends writes through writablePathFor, and
 * tries reads in the writable folder before the search paths. The helpers for strings and digests
 * go through open, so they follow the same order and refusals.
 */
#include "Kestrel/src/os/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MD5.h"

namespace kestrel {
namespace {

constexpr const char* kFilesTag = "kestrel";

// A file longer than the header that starts with the magic is packed; a file of
// exactly the header's length is an ordinary file that happens to start alike.
bool looksPacked(const uint8_t* data, size_t length) {
    return length > wren::PackedFileHeader::kSize && wren::isPackedFile(data, length);
}

// A plus sign counts as writing, so "rb+" is held to the write rules while "rb" is not. A null
// mode does not write.
bool modeWrites(const char* mode) {
    return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'));
}

// Looks for a whole step of two dots between separators of either kind: "a/../b" has one, "a..b"
// does not.
bool hasParentStep(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// ---- XFile -------------------------------------------------------------------

XFile::~XFile() { close(); }

// Releases the stream and the memory but keeps length_, position_ and md5_; reset clears those as
// well before the object is used for another file.
void XFile::close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    freeData();
}

void XFile::reset() {
    close();
    length_ = 0;
    position_ = 0;
    md5_.clear();
}

// Takes over the stream, also when it fails. A plain file, or one opened for writing, stays a
// stream; a packed one is read whole, unpacked to memory and its stream closed. False means a
// packed file that could not be used, with the length set back to 0.
bool XFile::take(FILE* file, const std::string& path, const char* mode, int64_t fileLength) {
    file_ = file;
    length_ = static_cast<size_t>(fileLength);
    path_ = path;
    if (length_ <= wren::PackedFileHeader::kSize || modeWrites(mode)) return true;
    uint8_t head[wren::PackedFileHeader::kSize];
    const size_t got = std::fread(head, 1, sizeof head, file_);
    // Back to the start, so a plain file is read from its first byte and a packed one is loaded
    // together with its header.
    std::fseek(file_, 0, SEEK_SET);
    if (got != sizeof head || !looksPacked(head, length_)) return true;
    wren::PackedFileHeader header;
    wren::readPackedFileHeader(head, sizeof head, header);
    // Refuse before reading the whole file when the header cannot fit it.
    if (!wren::packedHeaderFits(header, length_ - wren::PackedFileHeader::kSize)) {
        Logger::instance()->error(kFilesTag, "packed file sizes disagree with the file: '%s'", path.c_str());
        close();
        length_ = 0;
        return false;
    }
    // Kept apart because openAsXFile replaces length_ with the unpacked size.
    const size_t wholeLength = length_;
    auto* buffer = static_cast<uint8_t*>(allocMemory(wholeLength + 1));
    const bool read = buffer && std::fread(buffer, 1, wholeLength, file_) == wholeLength;
    std::fclose(file_);
    // From here the object must count as memory: read, seek and the others prefer file_ whenever
    // it is set.
    file_ = nullptr;
    const bool ok = read && openAsXFile(buffer, wholeLength, header);
    freeMemory(buffer);
    if (!ok) length_ = 0;
    return ok;
}

// Opens for reading, and only inside the program's folders. Refused means that something exists
// but lies outside, which ends the caller's search. Missing lets the search go on, and also covers
// a packed file that take rejected.
XFile::Opened XFile::openInside(const std::string& path) {
    reset();
    if (path.empty()) return Opened::Missing;
    wren::FileUtils* files = wren::FileUtils::getInstance();
    // What a link would lead to is refused before it is opened (an open alone can be
    // seen outside, or wait on what lies there); the check of the opened file below
    // catches a link changed in between.
    if (!files->isInProgramFolders(path)) {
        // stat follows links, so a link to an existing outside file gives Refused, and a path with
        // nothing behind it gives Missing.
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? Opened::Refused : Opened::Missing;
    }
    int64_t fileLength = -1;
    FILE* file = wren::FileUtils::openWholeFile(path, "rb", fileLength);
    if (!file) return Opened::Missing;
    if (!files->isOpenFileInProgramFolders(fileno(file))) {
        std::fclose(file);
        return Opened::Refused;
    }
    return take(file, path, "rb", fileLength) ? Opened::Done : Opened::Missing;
}

// Makes no folder check of its own; FileSystem::open does that first where a check is due. A file
// that cannot be opened directly is asked of the engine's reader, for reading only.
bool XFile::open(const std::string& path, const char* mode) {
    reset();
    if (path.empty() || !mode) return false;

    // Opened, measured and capped as the engine's own whole-file reads are.
    int64_t fileLength = -1;
    if (FILE* file = wren::FileUtils::openWholeFile(path, mode, fileLength)) return take(file, path, mode, fileLength);

    // Only reads fall back to the engine's reader: a write must never land on, or
    // pretend to have opened, a bundle file.
    if (modeWrites(mode)) return false;
    ssize_t size = 0;
    unsigned char* data = wren::FileUtils::getInstance()->getFileData(path, mode, &size);
    if (!data || size <= 0) {
        // A buffer may come back with a size of 0, so it is freed here too; free accepts null.
        std::free(data);
        return false;
    }
    const auto dataLength = static_cast<size_t>(size);
    if (looksPacked(data, dataLength)) {
        wren::PackedFileHeader header;
        wren::readPackedFileHeader(data, dataLength, header);
        const bool ok = openAsXFile(data, dataLength, header);
        // openAsXFile unpacks into memory of its own, so the engine's buffer is done with whether
        // that worked or not.
        std::free(data);
        if (!ok) length_ = 0;
        return ok;
    }
    data_ = data;
    // The buffer is kept without a copy, and the origin records that it must go back through
    // std::free.
    origin_ = Origin::Engine;
    length_ = dataLength;
    position_ = 0;
    return true;
}

// Unpacks a whole file image, header included, into a new buffer. The buffer passed in stays the
// caller's to free.
bool XFile::openAsXFile(const uint8_t* buffer, size_t bufferLength, const wren::PackedFileHeader& header) {
    constexpr size_t kHeader = wren::PackedFileHeader::kSize;
    if (!buffer || bufferLength < kHeader) return false;
    if (!wren::packedHeaderFits(header, bufferLength - kHeader)) {
        Logger::instance()->error(kFilesTag, "packed file refused: stored %u, unpacked %u, %zu bytes present",
                                  header.storedSize, header.unpackedSize, bufferLength - kHeader);
        return false;
    }

    const size_t unpacked = header.unpackedSize;
    // One byte more than the content, for the zero written after it; length_ does not count that
    // byte.
    auto* out = static_cast<uint8_t*>(allocMemory(unpacked + 1));
    if (!out) return false;
    if (!wren::unpackPackedBody(header, buffer + kHeader, out)) {
        freeMemory(out);
        return false;
    }
    out[unpacked] = 0;

    // Old data goes only after unpacking succeeded, so a failure above leaves the object's data as
    // it was.
    freeData();
    data_ = out;
    origin_ = Origin::Allocator;
    length_ = unpacked;
    position_ = 0;
    // The digest field may fill its space without a closing zero, hence the bounded length. getMd5
    // then returns this stored text and does not hash the unpacked bytes.
    md5_.assign(header.digest, strnlen(header.digest, wren::PackedFileHeader::kDigestSize));
    return true;
}

// Takes the count before the element size, the reverse of fread, and returns whole elements. In
// memory with 10 bytes left, a count of 3 and a size of 4 want 12: 10 bytes are copied, the
// position moves by 10 and the result is 2.
size_t XFile::read(void* buffer, size_t count, size_t size) {
    if (file_) return std::fread(buffer, size, count, file_);
    if (!data_ || !buffer || size == 0) return 0;
    // Refuses a request whose byte total would not fit in size_t; the product below would wrap to
    // a small number.
    if (count > SIZE_MAX / size) return 0;
    const size_t wanted = count * size;
    const size_t remaining = position_ < length_ ? length_ - position_ : 0;
    const size_t n = wanted <= remaining ? wanted : remaining;
    if (n > 0) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    // Whole elements, as the stdio side counts: `read(&h, sizeof h, 1) == 1` must mean
    // the same for a packed file as for a plain one.
    return n / size;
}

// Works on a stream only. A file held in memory takes no writes and reports 0 bytes.
size_t XFile::write(const void* data, size_t length) {
    if (!file_ || !data) return 0;
    return std::fwrite(data, 1, length, file_);
}

// Follows fgets for memory too: the newline is kept, at most size - 1 characters are taken and a
// zero closes them. From "ab\ncd" a size of 3 gives "ab", and the next call gives the newline
// alone.
bool XFile::gets(char* buffer, int size) {
    if (!buffer || size <= 0) return false;
    if (file_) return std::fgets(buffer, size, file_) != nullptr;
    if (!data_ || position_ >= length_) return false;
    int n = 0;
    while (n < size - 1 && position_ < length_) {
        const char c = static_cast<char>(data_[position_++]);
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return true;
}

bool XFile::seek(long offset, int origin) {
    if (file_) return std::fseek(file_, offset, origin) == 0;
    if (!data_) return false;
    long long base = 0;
    switch (origin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<long long>(position_); break;
        case SEEK_END: base = static_cast<long long>(length_); break;
        default: return false;
    }
    const long long target = base + offset;
    // The end itself is a valid position, beyond it is not. With a length of 100, -10 from the end
    // lands on 90, while +1 from the end fails and leaves the position alone.
    if (target < 0 || target > static_cast<long long>(length_)) return false;
    position_ = static_cast<size_t>(target);
    return true;
}

long XFile::tell() const {
    if (file_) return std::ftell(file_);
    return static_cast<long>(position_);
}

void XFile::freeData() {
    if (!data_) return;
    // Each buffer must return to the allocator it came from; mixing the two would corrupt the
    // heap.
    if (origin_ == Origin::Allocator) {
        freeMemory(data_);
    } else {
        std::free(data_);
    }
    data_ = nullptr;
    origin_ = Origin::None;
}

// Worked out on the first call and kept until reset. With neither a stream nor data the result is
// an empty string.
const std::string& XFile::getMd5() {
    if (!md5_.empty()) return md5_;
    if (file_) {
        MD5 digest;
        digest.update(file_);
        md5_ = digest.toString();
    } else if (data_) {
        md5_ = MD5(data_, length_).toString();
    }
    return md5_;
}

// ---- FileSystem --------------------------------------------------------------

FileSystem* FileSystem::instance() {
    static FileSystem fileSystem;
    return &fileSystem;
}

std::string FileSystem::getCachePath() {
    // The lock is held while the folder is created, so createDirectory must not call getCachePath:
    // the mutex is not recursive and the thread would block on itself.
    std::lock_guard<std::mutex> lock(cachePathMutex_);
    if (cachePath_.empty()) {
        cachePath_ = wren::FileUtils::getInstance()->getWritablePath();
        createDirectory(cachePath_);
    }
    return cachePath_;
}

std::string FileSystem::fullPath(const std::string& name) {
    return wren::FileUtils::getInstance()->fullPathForFilename(name);
}

// Gives the full path a write may use, or an empty string when the name is refused. Parent steps
// are rejected on the text, before the folder is joined on.
std::string FileSystem::writablePathFor(const std::string& name) {
    if (name.empty() || hasParentStep(name)) return std::string();
    const std::string cache = getCachePath();
    // A name that already is a path in the writable folder stays as it is.
    std::string path = name.size() > cache.size() && name.compare(0, cache.size(), cache) == 0
                           ? name
                           : wren::FileUtils::joinPath(cache, name);
    // A link on the way may point anywhere: what the write would reach decides.
    if (!wren::FileUtils::getInstance()->isInWritableFolder(path)) return std::string();
    return path;
}

// Logs a refusal with the name the caller gave and passes the outcome on; a missing file is
// ordinary during a search and is not logged.
XFile::Opened FileSystem::openFound(XFile& file, const std::string& path, const std::string& name) {
    const XFile::Opened opened = file.openInside(path);
    if (opened == XFile::Opened::Refused) {
        Logger::instance()->error(kFilesTag, "refused to read outside the program's folders: '%s'", name.c_str());
    }
    return opened;
}

// A write has one possible place, the writable folder, and fails if that is refused. A read goes
// through the candidates in order and takes the first that opens.
ref_ptr<XFile> FileSystem::open(const std::string& name, const char* mode) {
    ref_ptr<XFile> file(new XFile());
    if (modeWrites(mode)) {
        const std::string path = writablePathFor(name);
        if (path.empty()) {
            Logger::instance()->error(kFilesTag, "refused to write outside the writable folder: '%s'", name.c_str());
            return nullptr;
        }
        return file->open(path, mode) ? file : nullptr;
    }
    // The copies in the two folders, and a name given in the writable folder, must lie
    // in them; any other name as given is the caller's.
    const std::string cache = getCachePath();
    const std::string full = fullPath(name);
    // The order is the priority: a copy in the writable folder wins over the one in the search
    // paths. An empty entry stands for a candidate that does not apply.
    const std::string found[] = {
        wren::FileUtils::joinPath(cache, name),
        // A name found in no search path comes back as it is, which is no bundle file.
        full != name && wren::FileUtils::getInstance()->isAbsolutePath(full) ? full : std::string(),
        name.compare(0, cache.size(), cache) == 0 ? name : std::string(),
    };
    for (const std::string& path : found) {
        if (path.empty()) continue;
        switch (openFound(*file, path, name)) {
        case XFile::Opened::Done: return file;
        // A refusal stops the search, so a later copy does not quietly take the place of the
        // refused one.
        case XFile::Opened::Refused: return nullptr;
        case XFile::Opened::Missing: break;
        }
    }
    // A name already inside the writable folder was tried above with the folder checks, and must
    // not get a second chance through the unchecked open.
    if (found[2].empty() && file->open(name, mode)) return file;
    return nullptr;
}

// Stricter than open: the name must come back unchanged from the engine's check, and it is never
// opened just as given. The flag, when passed, is set on each call and tells a refusal from a file
// that is not there.
ref_ptr<XFile> FileSystem::openDataFile(const std::string& name, const char* what, bool* refused) {
    wren::FileUtils* files = wren::FileUtils::getInstance();
    const bool allowed = files->checkedDataFilePath(name, what) == name;
    if (refused) *refused = !allowed;
    if (!allowed || name.empty()) return nullptr;
    ref_ptr<XFile> file(new XFile());
    XFile::Opened opened = openFound(*file, wren::FileUtils::joinPath(getCachePath(), name), name);
    // A name found in no search path comes back as it is: relative, it would be opened
    // from wherever the process happens to run.
    const std::string full = opened == XFile::Opened::Missing ? fullPath(name) : std::string();
    if (files->isAbsolutePath(full)) opened = openFound(*file, full, name);
    if (refused && opened == XFile::Opened::Refused) *refused = true;
    return opened == XFile::Opened::Done ? file : nullptr;
}

// Looks at the path as given, then under the writable folder, then in the search paths. Nothing is
// opened and no folder is checked, so true does not promise that open will accept the name.
bool FileSystem::exists(const char* path) {
    if (!path) return false;
    const std::string name(path);
    if (access(path, F_OK) == 0) return true;
    if (access((getCachePath() + name).c_str(), F_OK) == 0) return true;
    const std::string full = fullPath(name);
    return !full.empty() && access(full.c_str(), F_OK) == 0;
}

// An empty result stands for a missing, refused or empty file alike. For a packed file the length
// is that of the unpacked content.
std::string FileSystem::readString(const std::string& name) {
    ref_ptr<XFile> file = open(name, "rb");
    if (!file || file->length() == 0) return std::string();
    std::string text(file->length(), '\0');
    const size_t got = file->read(text.data(), text.size(), 1);
    // Cut to what was really read, so a short read leaves no zero padding at the end.
    text.resize(got);
    return text;
}

void FileSystem::writeString(const std::string& name, const std::string& text) {
    // An empty text returns before the open, so a file already there keeps its content; "wb" would
    // have emptied it.
    if (text.empty()) return;
    ref_ptr<XFile> file = open(name, "wb");
    if (!file) return;
    if (file->write(text.data(), text.size()) != text.size()) {
        Logger::instance()->error(kFilesTag, "write failed: '%s'", name.c_str());
    }
}

std::string FileSystem::getFileMd5Value(const std::string& name) {
    ref_ptr<XFile> file = open(name, "rb");
    if (!file) return std::string();
    return file->getMd5();
}

// Removes what the folder holds, not the folder itself. A failed entry is logged and the rest are
// still tried, so false can mean a partly emptied folder.
bool FileSystem::removeDirectory(const char* path) {
    if (!path) return false;
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) return true;  // nothing there to remove
    bool allRemoved = true;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        bool removed = true;
        // A remover that has been set replaces the built-in deletion, and its result counts the
        // same way.
        if (entryRemover_) {
            removed = entryRemover_(it->path().string());
        } else {
            std::error_code removeError;
            std::filesystem::remove_all(it->path(), removeError);
            removed = !removeError;
        }
        if (!removed) {
            Logger::instance()->error(kFilesTag, "remove failed: '%s'", it->path().c_str());
            allRemoved = false;
        }
        if (ec) break;
    }
    // An error while stepping turns the iterator into the end one and stops the loop; ec still
    // holds it, and entries may be left.
    if (ec) allRemoved = false;
    return allRemoved;
}

// Creates each missing level in turn: "/a//b/" gives "/a" and then "/a/b", empty steps being
// skipped. The path must be absolute, as the prefix is rebuilt from a leading slash.
bool FileSystem::createDirectory(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return true;

    std::string prefix;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            prefix += "/";
            prefix.append(path, start, end - start);
            // A level that appears between this test and the mkdir is accepted: EEXIST is not
            // treated as a failure.
            if (stat(prefix.c_str(), &info) != 0) {
                // The process's file-mode mask applies: these folders hold files that
                // win over the bundle, so they must not become writable by others.
                if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
                    Logger::instance()->error(kFilesTag, "create directory failed: '%s'", prefix.c_str());
                    return false;
                }
            }
        }
        start = end + 1;
    }
    return true;
}

int FileSystem::removeFile(const std::string& path) { return std::remove(path.c_str()); }

// Returns bare names of regular files, in no set order. The extension is compared exactly and with
// its dot, as getExtension returns it; an empty one lets all names through. A folder that cannot
// be opened gives an empty list.
std::vector<std::string> FileSystem::listFiles(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return names;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError) continue;
        std::string name = it->path().filename().string();
        if (!extension.empty() && getExtension(name) != extension) continue;
        names.push_back(std::move(name));
        if (ec) break;
    }
    return names;
}

// Cuts at the last dot and keeps it: "a.tar.gz" gives ".gz".
std::string FileSystem::getExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

// A backslash separates only when the path has no slash at all.
std::string FileSystem::getFileName(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FileSystem::getDirectory(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    // The separator stays on the folder part: "a/b.txt" gives "a/", and adding getFileName's
    // "b.txt" restores the path.
    return cut == std::string::npos ? path : path.substr(0, cut + 1);
}

void FileSystem::addArchive(const ref_ptr<IArchive>& archive) {
    if (archive) archives_.push_back(archive);
}

// Archives are asked in the order they were added, and the first to return a buffer ends the
// search.
void* FileSystem::openFileBuffer(const std::string& name, int param) {
    for (const ref_ptr<IArchive>& archive : archives_) {
        if (void* buffer = archive->openFileBuffer(name, param)) return buffer;
    }
    Logger::instance()->warn(kFilesTag, "fail to open file buffer: %s", name.c_str());
    return nullptr;
}

}  // namespace kestrel
