#include "Kestrel/src/os/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/common/MutiLanguageSet.h"
#include "Kestrel/src/common/XmlFile.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/TempDir.h"

namespace kestrel {
namespace {

using test::TestFolders;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders_.clear();
        fs_ = FileSystem::instance();
    }
    void TearDown() override { folders_.clear(); }

    std::string readAll(const ref_ptr<XFile>& file) {
        std::string bytes(file->length(), '\0');
        bytes.resize(file->read(bytes.data(), bytes.size(), 1));
        return bytes;
    }

    const TestFolders& folders_ = TestFolders::get();
    FileSystem* fs_ = nullptr;
};

TEST_F(FileSystemTest, CachePathIsTheEnginesWritableFolder) {
    EXPECT_EQ(fs_->getCachePath(), folders_.writable() + "/");
}

TEST_F(FileSystemTest, PackedFilesOpenAsTheirUnpackedContents) {
    const std::string text = "the same sentence again and again, the same sentence again and again";
    // A stream that inflates to fewer bytes than its header promises.
    std::string shortStream = test::deflatedPackedFile(text);
    const uint32_t longer = static_cast<uint32_t>(text.size() + 10);
    shortStream[8] = char(longer & 0xFF);
    shortStream[9] = char(longer >> 8);

    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
        std::string contents;
    };
    ASSERT_LT(test::deflatedPackedFile(text).size(), test::storedPackedFile(text).size());
    const std::vector<Case> cases = {
        {"deflated", test::deflatedPackedFile(text), true, text},
        {"stored", test::storedPackedFile(text), true, text},
        {"one byte", test::packedFile(1, 1, "x"), true, "x"},
        // Exactly the header's length: an ordinary file.
        {"header only", test::packedFile(0, 0, ""), true, test::packedFile(0, 0, "")},
        {"stored larger than unpacked", test::packedFile(8, 4, "abcdefgh"), false, ""},
        {"stored beyond the file", test::packedFile(1000, 1000, "short"), false, ""},
        {"deflated beyond the file", test::packedFile(500, 4000, "zz"), false, ""},
        {"huge unpacked size", test::packedFile(4, 0xFFFFFFF0u, "abcd"), false, ""},
        {"more than its stream can inflate to", test::packedFile(8, 200u << 20, "12345678"), false, ""},
        {"unpacked size larger than the stream", shortStream, false, ""},
        {"not a zlib stream", test::packedFile(4, 10, "abcd"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool inBundle : {false, true}) {
            SCOPED_TRACE(inBundle ? "bundle" : "writable");
            folders_.clear();
            ASSERT_TRUE(inBundle ? folders_.writeBundle("data.bin", c.bytes) : folders_.writeWritable("data.bin", c.bytes));
            ref_ptr<XFile> file = fs_->open("data.bin", "rb");
            if (!c.opens) {
                EXPECT_FALSE(file);
                continue;
            }
            ASSERT_TRUE(file);
            EXPECT_EQ(file->length(), c.contents.size());
            EXPECT_EQ(readAll(file), c.contents);
        }
    }
}

TEST_F(FileSystemTest, PackedHeadersAreTrustedOnlyAsFarAsTheirBodiesReach) {
    // Found by fuzzing: 76 to 84-byte packed files each made the layer allocate 128 to
    // 256 MiB before zlib refused them, whatever read them.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"8 stored bytes claiming 200 MiB", test::packedFile(8, 200u << 20, std::string(8, 'z'))},
        {"one stored byte claiming 128 MiB", test::packedFile(1, 128u << 20, "z")},
        {"stored bytes missing", test::packedFile(256u << 20, 256u << 20, "abcd")},
    };
    const struct {
        const char* reader;
        bool (*read)();
    } readers[] = {
        {"XFile", [] { return bool(FileSystem::instance()->open("datafiles/language/en.mlt", "rb")); }},
        {"language file", [] {
             MutiLanguageSet set;
             set.setFolder("datafiles/language");
             return set.load("en");
         }},
        {"XmlFile", [] {
             XmlFile xml;
             return xml.load("datafiles/language/en.mlt");
         }},
    };
    wren::test::AllocationWatch::available();
    for (const auto& f : files) {
        for (const auto& r : readers) {
            SCOPED_TRACE(testing::Message() << f.name << " through " << r.reader);
            folders_.clear();
            ASSERT_TRUE(folders_.writeBundle("datafiles/language/en.mlt", f.bytes));
            wren::test::AllocationWatch::reset();
            EXPECT_FALSE(r.read());
            if (wren::test::AllocationWatch::available()) {
                EXPECT_LT(wren::test::AllocationWatch::largest(), size_t(1) << 20);
            }
        }
    }
}

TEST_F(FileSystemTest, RefusedHeaderAsksForNoMemoryFromItsSizes) {
    // openAsXFile is handed exactly the bytes present; ASan reports any read past them.
    const std::string bytes = test::packedFile(64, 64, std::string(10, 'a'));
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    wren::PackedFileHeader header;
    ASSERT_TRUE(wren::readPackedFileHeader(exact.data(), exact.size(), header));
    XFile file;
    EXPECT_FALSE(file.openAsXFile(exact.data(), exact.size(), header));
    EXPECT_FALSE(file.isInMemory());
    EXPECT_FALSE(file.openAsXFile(exact.data(), 10, header));
}

TEST_F(FileSystemTest, WritableCopyWinsOverTheBundle) {
    ASSERT_TRUE(folders_.writeBundle("datafiles/a.txt", "bundle"));
    ASSERT_TRUE(folders_.writeWritable("datafiles/a.txt", "writable"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/b.txt", "only in the bundle"));
    EXPECT_EQ(fs_->readString("datafiles/a.txt"), "writable");
    EXPECT_EQ(fs_->readString("datafiles/b.txt"), "only in the bundle");
    EXPECT_EQ(fs_->readString("datafiles/missing.txt"), "");
    EXPECT_FALSE(fs_->open("datafiles/missing.txt", "rb"));
    // A folder is not a file.
    EXPECT_FALSE(fs_->open("datafiles", "rb"));
}

// Names found inside downloadable files stay among the program's files: a refused
// name is one log line and no file, and a name found in neither folder is not opened
// as given (from wherever the process runs).
TEST_F(FileSystemTest, FilesNamedByDataStayInTheProgramsFolders) {
    ASSERT_TRUE(folders_.writeBundle("datafiles/a.txt", "bundle"));
    ASSERT_TRUE(folders_.writeWritable("datafiles/a.txt", "writable"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/b.txt", "only in the bundle"));
    wren::test::TempDir outside;
    ASSERT_TRUE(outside.write("secret.txt", "outside"));
    ASSERT_TRUE(outside.write("datafiles/c.txt", "in the working folder"));

    struct Case {
        std::string name;
        const char* contents;  // null: nothing opens
        bool refused;
    } cases[] = {
        {"datafiles/a.txt", "writable", false},
        {"datafiles/b.txt", "only in the bundle", false},
        {folders_.bundle() + "/datafiles/b.txt", "only in the bundle", false},
        {"datafiles/missing.txt", nullptr, false},
        {"datafiles/c.txt", nullptr, false},  // only beside the working folder
        {outside.file("secret.txt"), nullptr, true},
        {"../../secret.txt", nullptr, true},
        {"datafiles/../../secret.txt", nullptr, true},
        {folders_.bundle() + "/../outside.txt", nullptr, true},
        {"", nullptr, false},
    };
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(outside.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool refused = !c.refused;
        testing::internal::CaptureStdout();
        ref_ptr<XFile> file = fs_->openDataFile(c.name, "test file", &refused);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(log, c.refused ? "wren: test file: \"" + c.name + "\" lies outside the program's files; not loaded\n"
                                 : "");
        ASSERT_EQ(bool(file), c.contents != nullptr);
        if (file) {
            EXPECT_EQ(readAll(file), c.contents);
        }
    }
    // The ordinary open still takes the name as given.
    EXPECT_TRUE(fs_->open("datafiles/c.txt", "rb"));
    std::filesystem::current_path(working);
}

// A symbolic link in one of the two folders leads out of them when its target lies
// elsewhere: the file system then reads nothing through it, for names from data and
// for the ordinary open alike, and never writes through it. A link that stays inside
// is an ordinary name.
TEST_F(FileSystemTest, LinksOutOfTheFoldersAreNotFollowed) {
    wren::test::TempDir outside;
    ASSERT_TRUE(outside.write("secret.txt", "secret"));
    ASSERT_TRUE(outside.write("dir/inner.txt", "inner"));
    ASSERT_TRUE(folders_.writeWritable("real.txt", "real"));
    ASSERT_TRUE(folders_.writeWritable("realdir/x.txt", "x"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/b.txt", "bundle"));
    const std::string w = folders_.writable();
    const std::pair<std::string, std::string> links[] = {
        {outside.file("secret.txt"), w + "/outfile"},
        {outside.path() + "/dir", w + "/outdir"},
        {w + "/real.txt", w + "/inlink"},
        {"realdir", w + "/indir"},
        {outside.file("none.txt"), w + "/dangling"},
        {w + "/loop", w + "/loop"},
        {outside.file("secret.txt"), folders_.bundle() + "/datafiles/out.txt"},
    };
    for (const auto& [target, link] : links) ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;

    struct Row {
        std::string name;
        const char* contents;  // null: nothing opens
        bool refused;          // openDataFile refuses it
    } rows[] = {
        {"real.txt", "real", false},
        {"datafiles/b.txt", "bundle", false},
        {"../secret.txt", nullptr, true},
        {outside.file("secret.txt"), nullptr, true},
        {"outfile", nullptr, true},
        {"outdir/inner.txt", nullptr, true},
        {w + "/outfile", nullptr, true},
        {"datafiles/out.txt", nullptr, true},
        {"inlink", "real", false},
        {"indir/x.txt", "x", false},
        {"dangling", nullptr, true},
        {"loop", nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool refused = !row.refused;
        testing::internal::CaptureStdout();
        ref_ptr<XFile> file = fs_->openDataFile(row.name, "test file", &refused);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(refused, row.refused);
        EXPECT_EQ(log.empty(), !row.refused) << log;
        ASSERT_EQ(bool(file), row.contents != nullptr);
        if (file) {
            EXPECT_EQ(readAll(file), row.contents);
        }
        // The ordinary open follows a link only to a file inside, as given or found.
        if (row.name != outside.file("secret.txt") && row.name != "../secret.txt") {
            testing::internal::CaptureStderr();
            EXPECT_EQ(fs_->readString(row.name), row.contents ? row.contents : "");
            EXPECT_EQ(fs_->getFileMd5Value(row.name), row.contents ? MD5(std::string(row.contents)).toString() : "");
            testing::internal::GetCapturedStderr();
        }
    }
    EXPECT_EQ(fs_->readString(outside.file("secret.txt")), "secret") << "a name as given is the caller's";

    // Writes: through a link only to a place inside; nothing outside is made or changed.
    testing::internal::CaptureStderr();
    for (const char* name : {"outfile", "outdir/new.txt", "dangling", "datafiles/../outfile"}) {
        fs_->writeString(name, "written");
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, testing::HasSubstr("refused to write outside the writable folder: 'outfile'"));
    EXPECT_THAT(log, testing::HasSubstr("refused to write outside the writable folder: 'outdir/new.txt'"));
    EXPECT_THAT(log, testing::HasSubstr("refused to write outside the writable folder: 'dangling'"));
    EXPECT_EQ(outside.read("secret.txt"), "secret");
    EXPECT_FALSE(std::filesystem::exists(outside.file("dir/new.txt")));
    EXPECT_FALSE(std::filesystem::exists(outside.file("none.txt")));
    fs_->writeString("inlink", "through");
    EXPECT_EQ(folders_.readWritable("real.txt"), "through");
}

TEST_F(FileSystemTest, ReadStringKeepsZeroBytes) {
    const std::string bytes("a\0b\0c", 5);
    ASSERT_TRUE(folders_.writeWritable("zeros", bytes));
    EXPECT_EQ(fs_->readString("zeros"), bytes);
}

TEST_F(FileSystemTest, WritesLandInTheWritableFolderOnly) {
    ASSERT_TRUE(folders_.writeBundle("settings.xml", "bundle copy"));
    fs_->writeString("settings.xml", "new");
    EXPECT_EQ(folders_.readWritable("settings.xml"), "new");
    EXPECT_EQ(folders_.readBundle("settings.xml"), "bundle copy");

    // An absolute path inside the writable folder is that path.
    ref_ptr<XFile> inside = fs_->open(fs_->getCachePath() + "inside.bin", "wb");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->write("xyz", 3), 3u);
    inside = nullptr;
    EXPECT_EQ(folders_.readWritable("inside.bin"), "xyz");

    // Names that climb out of the writable folder are refused, and a write never
    // falls back to the bundle or the name as given.
    EXPECT_FALSE(fs_->open("../escape.txt", "wb"));
    EXPECT_FALSE(fs_->open("sub/../../escape.txt", "wb"));
    EXPECT_FALSE(fs_->open(folders_.bundle() + "/settings.xml", "wb"));
    EXPECT_FALSE(fs_->open("no/such/folder/file", "wb"));
    EXPECT_EQ(folders_.readBundle("settings.xml"), "bundle copy");

    // An empty text writes no file.
    fs_->writeString("empty.txt", "");
    EXPECT_FALSE(fs_->exists("empty.txt"));
}

TEST_F(FileSystemTest, ReadsCountWholeElementsStreamedOrInMemory) {
    // The same ten bytes streamed from disk and held in memory (a packed file is
    // unpacked at open time): every read must answer alike.
    ASSERT_TRUE(folders_.writeWritable("plain.bin", "0123456789"));
    ASSERT_TRUE(folders_.writeWritable("packed.bin", test::storedPackedFile("0123456789")));
    struct Case {
        long from;
        size_t count, size;
        size_t elements;
        std::string bytes;
        long after;
    } cases[] = {
        {0, 4, 1, 4, "0123", 4},
        {0, 2, 4, 2, "01234567", 8},
        {6, 1, 4, 1, "6789", 10},
        // Short reads: what is left is delivered, only whole elements are counted,
        // and the position ends at the end of the data.
        {6, 10, 1, 4, "6789", 10},
        {0, 3, 4, 2, "0123456789", 10},
        {8, 1, 4, 0, "89", 10},
        {10, 1, 1, 0, "", 10},
    };
    for (const char* name : {"plain.bin", "packed.bin"}) {
        ref_ptr<XFile> file = fs_->open(name, "rb");
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(file->isInMemory(), std::string(name) == "packed.bin");
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << name << ": " << c.count << " x " << c.size << " from " << c.from);
            ASSERT_TRUE(file->seek(c.from, SEEK_SET));
            char buffer[16] = {};
            EXPECT_EQ(file->read(buffer, c.count, c.size), c.elements);
            EXPECT_EQ(std::string(buffer, c.bytes.size()), c.bytes);
            EXPECT_EQ(file->tell(), c.after);
        }
    }
}

TEST_F(FileSystemTest, MemorySeekAcceptsEveryPositionUpToTheEnd) {
    ASSERT_TRUE(folders_.writeBundle("mem.txt", "0123456789"));
    XFile file;
    ASSERT_TRUE(file.open("mem.txt", "rb"));
    struct Case {
        long offset;
        int origin;
        bool ok;
        long position;
    } cases[] = {
        {10, SEEK_SET, true, 10}, {0, SEEK_END, true, 10}, {-10, SEEK_END, true, 0}, {11, SEEK_SET, false, 0},
        {-1, SEEK_SET, false, 0}, {1, SEEK_END, false, 0},  {3, SEEK_CUR, true, 3},   {-4, SEEK_CUR, false, 3},
        {0, 7, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        EXPECT_EQ(file.seek(c.offset, c.origin), c.ok);
        EXPECT_EQ(file.tell(), c.position);
    }
}

TEST_F(FileSystemTest, MemoryGetsReadsLineByLine) {
    ASSERT_TRUE(folders_.writeBundle("lines.txt", "first\nsecond line\nlast"));
    XFile file;
    ASSERT_TRUE(file.open("lines.txt", "rb"));
    char line[8];
    std::vector<std::string> got;
    while (file.gets(line, sizeof line)) got.emplace_back(line);
    EXPECT_THAT(got, testing::ElementsAre("first\n", "second ", "line\n", "last"));
}

TEST_F(FileSystemTest, Md5OfPackedPlainAndMissingFiles) {
    const std::string digest = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(folders_.writeWritable("packed.bin", test::deflatedPackedFile("payload payload payload", digest)));
    ASSERT_TRUE(folders_.writeWritable("plain.txt", "hello world"));
    ASSERT_TRUE(folders_.writeBundle("bundled.txt", "hello world"));
    EXPECT_EQ(fs_->getFileMd5Value("packed.bin"), digest);
    EXPECT_EQ(fs_->getFileMd5Value("plain.txt"), MD5(std::string("hello world")).toString());
    EXPECT_EQ(fs_->getFileMd5Value("bundled.txt"), MD5(std::string("hello world")).toString());
    EXPECT_EQ(fs_->getFileMd5Value("missing.txt"), "");
}

TEST_F(FileSystemTest, ExistsLooksAsGivenThenWritableThenBundle) {
    ASSERT_TRUE(folders_.writeWritable("w.txt", "w"));
    ASSERT_TRUE(folders_.writeBundle("b.txt", "b"));
    EXPECT_TRUE(fs_->exists("w.txt"));
    EXPECT_TRUE(fs_->exists("b.txt"));
    EXPECT_TRUE(fs_->exists(folders_.writable() + "/w.txt"));
    EXPECT_FALSE(fs_->exists("nowhere.txt"));
    EXPECT_FALSE(fs_->exists(static_cast<const char*>(nullptr)));
}

TEST_F(FileSystemTest, CreateDirectoryMakesEveryMissingLevel) {
    const std::string deep = folders_.writable() + "/a/b/c";
    EXPECT_TRUE(fs_->createDirectory(deep));
    struct stat info {};
    ASSERT_EQ(stat(deep.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Never writable by others, whatever the mask was.
    EXPECT_EQ(info.st_mode & S_IWOTH, 0u);
    EXPECT_TRUE(fs_->createDirectory(deep));
    // A file in the way cannot become a folder.
    ASSERT_TRUE(folders_.writeWritable("file", "x"));
    EXPECT_FALSE(fs_->createDirectory(folders_.writable() + "/file/sub"));
}

TEST_F(FileSystemTest, RemoveDirectoryEmptiesTheFolderAndKeepsIt) {
    ASSERT_TRUE(folders_.writeWritable("cache/one.txt", "1"));
    ASSERT_TRUE(folders_.writeWritable("cache/sub/two.txt", "2"));
    const std::string cache = folders_.writable() + "/cache";
    EXPECT_TRUE(fs_->removeDirectory(cache.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    EXPECT_TRUE(std::filesystem::is_empty(cache));
    EXPECT_TRUE(fs_->removeDirectory((folders_.writable() + "/not-there").c_str()));
    EXPECT_FALSE(fs_->removeDirectory(nullptr));
}

TEST_F(FileSystemTest, RemoveDirectoryReportsAFailedRemoval) {
    // The failure is injected: file permissions cannot stop the superuser, whom the
    // tests may well run as.
    ASSERT_TRUE(folders_.writeWritable("cache/locked/file.txt", "x"));
    ASSERT_TRUE(folders_.writeWritable("cache/free.txt", "y"));
    fs_->setEntryRemover([](const std::string& path) {
        if (path.size() >= 7 && path.compare(path.size() - 7, 7, "/locked") == 0) return false;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        return !ec;
    });
    testing::internal::CaptureStderr();
    const bool removed = fs_->removeDirectory((folders_.writable() + "/cache").c_str());
    const std::string log = testing::internal::GetCapturedStderr();
    fs_->setEntryRemover(nullptr);

    EXPECT_FALSE(removed);
    EXPECT_THAT(log, testing::HasSubstr("remove failed: '" + folders_.writable() + "/cache/locked'"));
    // The rest is removed all the same.
    EXPECT_FALSE(std::filesystem::exists(folders_.writable() + "/cache/free.txt"));
    EXPECT_TRUE(std::filesystem::exists(folders_.writable() + "/cache/locked/file.txt"));
}

TEST_F(FileSystemTest, ListFilesFiltersByExtensionAndSkipsFolders) {
    ASSERT_TRUE(folders_.writeWritable("videos/1.video", "a"));
    ASSERT_TRUE(folders_.writeWritable("videos/2.video", "b"));
    ASSERT_TRUE(folders_.writeWritable("videos/notes.txt", "c"));
    ASSERT_TRUE(folders_.writeWritable("videos/sub.video/inner", "d"));
    const std::string folder = folders_.writable() + "/videos";
    std::vector<std::string> videos = fs_->listFiles(folder, ".video");
    std::sort(videos.begin(), videos.end());
    EXPECT_THAT(videos, testing::ElementsAre("1.video", "2.video"));
    std::vector<std::string> all = fs_->listFiles(folder, "");
    std::sort(all.begin(), all.end());
    EXPECT_THAT(all, testing::ElementsAre("1.video", "2.video", "notes.txt"));
    EXPECT_TRUE(fs_->listFiles(folder + "/missing", "").empty());
}

TEST_F(FileSystemTest, PathPieces) {
    struct Case {
        const char* path;
        const char* extension;
        const char* fileName;
        const char* directory;
    } cases[] = {
        {"datafiles/ui/gui.cfg", ".cfg", "gui.cfg", "datafiles/ui/"},
        {"a\\b\\c.txt", ".txt", "c.txt", "a\\b\\"},
        {"plain", "", "plain", "plain"},
        {"/root/", "", "", "/root/"},
        {"x.tar.gz", ".gz", "x.tar.gz", "x.tar.gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileSystem::getExtension(c.path), c.extension);
        EXPECT_EQ(FileSystem::getFileName(c.path), c.fileName);
        EXPECT_EQ(FileSystem::getDirectory(c.path), c.directory);
    }
}

TEST_F(FileSystemTest, OpenFileBufferWithoutArchivesWarnsAndFails) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(fs_->openFileBuffer("any.bin", 0), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("kestrel    warn  fail to open file buffer: any.bin"));
}

}  // namespace
}  // namespace kestrel
