#include "wren/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/AllocationWatch.h"
#include "tests/wren/platform/FileUtilsFixture.h"
#include "wren/base/__Dictionary.h"
#include "wren/base/__String.h"
#include "wren/platform/linux/PropertyList.h"

namespace wren {
namespace {

using test::FileUtilsTest;

std::string dataText(const Data& data) {
    return data.isNull() ? std::string() : std::string(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize()));
}

// Takes the size by pointer: it is only filled in by the call that makes the buffer.
std::string mallocText(unsigned char* buffer, const ssize_t* size) {
    std::string text = buffer ? std::string(reinterpret_cast<const char*>(buffer), size_t(*size)) : std::string();
    std::free(buffer);
    return text;
}

TEST_F(FileUtilsTest, FreshInstanceResolvesAgainstTheBundleRootOnly) {
    EXPECT_EQ(files_->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(files_->getSearchResolutionsOrder(), std::vector<std::string>{""});
    ASSERT_TRUE(inBundle("ui/button.png", "png"));
    EXPECT_EQ(files_->fullPathForFilename("ui/button.png"), bundle_ + "/ui/button.png");
    EXPECT_EQ(files_->getWritablePath(), writable_ + "/");

    // A fresh instance after destroyInstance forgets added paths.
    files_->addSearchPath("extra");
    FileUtils::destroyInstance();
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), std::vector<std::string>{""});
}

TEST_F(FileUtilsTest, SearchPathsAreTheOuterLoopAndResolutionDirectoriesTheInner) {
    files_->setSearchPaths({"hd", disk() + "/sd"});
    files_->setSearchResolutionsOrder({"x2", "x1"});
    EXPECT_EQ(files_->getSearchPaths(), (std::vector<std::string>{"hd/", disk() + "/sd/", ""}));
    EXPECT_EQ(files_->getSearchResolutionsOrder(), (std::vector<std::string>{"x2/", "x1/", ""}));

    // a: an earlier search path beats an earlier resolution directory.
    ASSERT_TRUE(inBundle("hd/ui/x1/a.png", ""));
    ASSERT_TRUE(onDisk("sd/ui/x2/a.png", ""));
    // b: within one search path the resolution order decides.
    ASSERT_TRUE(inBundle("hd/ui/x1/b.png", ""));
    ASSERT_TRUE(inBundle("hd/ui/x2/b.png", ""));
    // c: an absolute search path is a disk location; the empty resolution comes last.
    ASSERT_TRUE(onDisk("sd/ui/c.png", ""));
    ASSERT_TRUE(inBundle("ui/c.png", ""));
    // d: only under the bundle root (the empty search path).
    ASSERT_TRUE(inBundle("ui/x2/d.png", ""));

    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"ui/a.png", bundle_ + "/hd/ui/x1/a.png"},
        {"ui/b.png", bundle_ + "/hd/ui/x2/b.png"},
        {"ui/c.png", disk() + "/sd/ui/c.png"},
        {"ui/d.png", bundle_ + "/ui/x2/d.png"},
        {"ui/missing.png", "ui/missing.png"},
        {"", ""},
        {"/no/such/file.png", "/no/such/file.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files_->fullPathForFilename(c.name), c.expected) << c.name;
    }
    EXPECT_TRUE(files_->isFileExist("ui/d.png"));
    EXPECT_FALSE(files_->isFileExist("ui/missing.png"));
    EXPECT_FALSE(files_->isFileExist(""));
    EXPECT_TRUE(files_->isFileExist(disk() + "/sd/ui/c.png"));
    EXPECT_FALSE(files_->isFileExist("/no/such/file.png"));
}

TEST_F(FileUtilsTest, SearchPathSettersFollowTheSlashAndRootRules) {
    files_->setSearchPaths({});
    EXPECT_EQ(files_->getSearchPaths(), std::vector<std::string>{""});
    files_->setSearchPaths({"a", "/abs/b"});
    EXPECT_EQ(files_->getSearchPaths(), (std::vector<std::string>{"a/", "/abs/b/", ""}));
    files_->setSearchPaths({"", "c/"});
    EXPECT_EQ(files_->getSearchPaths(), (std::vector<std::string>{"", "c/"}));
    files_->addSearchPath("front", true);
    files_->addSearchPath("back/");
    EXPECT_EQ(files_->getSearchPaths(), (std::vector<std::string>{"front/", "", "c/", "back/"}));

    files_->setSearchResolutionsOrder({"", "x"});
    EXPECT_EQ(files_->getSearchResolutionsOrder(), (std::vector<std::string>{"", "x/"}));
    files_->addSearchResolutionsOrder("hd", true);
    EXPECT_EQ(files_->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "", "x/"}));
}

TEST_F(FileUtilsTest, WritableCopyWinsOnlyForWholeFileReads) {
    ASSERT_TRUE(inBundle("cfg/x.txt", "bundle"));
    ASSERT_TRUE(inWritable("cfg/x.txt", "writable"));

    EXPECT_EQ(dataText(files_->getDataFromFile("cfg/x.txt")), "writable");
    EXPECT_EQ(files_->getStringFromFile("cfg/x.txt"), "writable");
    EXPECT_EQ(files_->fullPathForFilename("cfg/x.txt"), bundle_ + "/cfg/x.txt");

    ssize_t size = -1;
    EXPECT_EQ(mallocText(files_->getFileData(std::string("cfg/x.txt"), "rb", &size), &size), "bundle");
    size = -1;
    unsigned char* buffer = files_->getFileData("cfg/x.txt", "rb", &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size_t(size)), "bundle");
    delete[] buffer;

    // Without a writable copy the bundle's file is read.
    ASSERT_TRUE(inBundle("cfg/only.txt", "only in the bundle"));
    EXPECT_EQ(files_->getStringFromFile("cfg/only.txt"), "only in the bundle");
}

TEST_F(FileUtilsTest, AbsoluteNamesAreTriedBelowTheWritableFolderFirst) {
    ASSERT_TRUE(onDisk("abs.txt", "own place"));
    const std::string absolute = disk() + "/abs.txt";
    EXPECT_EQ(files_->fullPathForFilename(absolute), absolute);
    EXPECT_EQ(files_->getStringFromFile(absolute), "own place");

    ASSERT_TRUE(inWritable(absolute.substr(1), "writable shadow"));
    EXPECT_EQ(files_->getStringFromFile(absolute), "writable shadow");
}

TEST_F(FileUtilsTest, WholeFileReadEdgeCases) {
    EXPECT_TRUE(files_->getDataFromFile("").isNull());
    EXPECT_EQ(files_->getStringFromFile(""), "");
    EXPECT_TRUE(files_->getDataFromFile("missing.txt").isNull());

    ASSERT_TRUE(inBundle("empty.txt", ""));
    EXPECT_TRUE(files_->getDataFromFile("empty.txt").isNull());
    EXPECT_EQ(files_->getStringFromFile("empty.txt"), "");

    ASSERT_TRUE(inBundle("nul.bin", std::string("ab\0cd", 5)));
    EXPECT_EQ(files_->getStringFromFile("nul.bin"), "ab");
    EXPECT_EQ(dataText(files_->getDataFromFile("nul.bin")), std::string("ab\0cd", 5));

    // A folder in the writable folder with the file's name is no copy of it.
    ASSERT_TRUE(inWritable("shadow/inner.txt", ""));
    ASSERT_TRUE(inBundle("shadow", "the file"));
    EXPECT_EQ(files_->getStringFromFile("shadow"), "the file");

    // Failing buffer reads answer null and size 0.
    ssize_t size = 99;
    EXPECT_EQ(files_->getFileData(std::string("missing.txt"), "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    size = 99;
    EXPECT_EQ(files_->getFileData("missing.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileUtilsTest, FilesBeyondTheSizeLimitAreRefused) {
    // Sparse: costs no disk space, yet reports a length over the limit.
    ASSERT_TRUE(inBundle("huge.bin", ""));
    const std::string path = bundle_ + "/huge.bin";
    ASSERT_EQ(truncate(path.c_str(), off_t(FileUtils::kMaxFileBytes + 1)), 0);
    EXPECT_TRUE(files_->getDataFromFile("huge.bin").isNull());
    ssize_t size = 99;
    EXPECT_EQ(files_->getFileData(std::string("huge.bin"), "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileUtilsTest, CachedResolutionHoldsUntilPurged) {
    ASSERT_TRUE(inBundle("a.png", "old"));
    ASSERT_TRUE(inBundle("hd/a.png", "new"));
    EXPECT_EQ(files_->fullPathForFilename("a.png"), bundle_ + "/a.png");

    files_->addSearchPath("hd", true);
    EXPECT_EQ(files_->fullPathForFilename("a.png"), bundle_ + "/a.png");
    files_->purgeCachedEntries();
    EXPECT_EQ(files_->fullPathForFilename("a.png"), bundle_ + "/hd/a.png");

    // The cache answers existence too, even after the file went away.
    ASSERT_EQ(std::remove((bundle_ + "/hd/a.png").c_str()), 0);
    EXPECT_TRUE(files_->isFileExist("a.png"));
    // Setting the search paths empties it.
    files_->setSearchPaths({"hd"});
    EXPECT_EQ(files_->fullPathForFilename("a.png"), bundle_ + "/a.png");
}

TEST_F(FileUtilsTest, LookupDictionaryTranslatesNamesAndIsCachedUnderTheRequestedName) {
    ASSERT_TRUE(inBundle("b.png", "b"));
    ASSERT_TRUE(inBundle("sheets/c.png", "c"));
    ValueMap metadata{{"version", Value(1)}};
    ValueMap filenames{{"a.png", Value("b.png")}};
    ValueMap lookup{{"metadata", Value(metadata)}, {"filenames", Value(filenames)}};
    ASSERT_TRUE(files_->writeToFile(lookup, bundle_ + "/lookup.plist"));

    // Other versions, or a missing table, leave the current table alone.
    ValueMap wrongVersion = lookup;
    wrongVersion["metadata"] = Value(ValueMap{{"version", Value(2)}});
    wrongVersion["filenames"] = Value(ValueMap{{"a.png", Value("sheets/c.png")}});
    ASSERT_TRUE(files_->writeToFile(wrongVersion, bundle_ + "/v2.plist"));
    ValueMap noTable{{"metadata", Value(metadata)}};
    ASSERT_TRUE(files_->writeToFile(noTable, bundle_ + "/notable.plist"));

    files_->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(files_->fullPathForFilename("a.png"), bundle_ + "/b.png");
    files_->loadFilenameLookupDictionaryFromFile("v2.plist");
    files_->loadFilenameLookupDictionaryFromFile("notable.plist");
    files_->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(files_->getStringFromFile("a.png"), "b");
    EXPECT_EQ(files_->fullPathFromRelativeFile("a.png", "sheets/ui.plist"), "sheets/b.png");
    EXPECT_EQ(files_->fullPathFromRelativeFile("x.png", "ui.plist"), "x.png");

    // Cached under a.png: the translated file going away is not noticed...
    ASSERT_EQ(std::remove((bundle_ + "/b.png").c_str()), 0);
    EXPECT_EQ(files_->fullPathForFilename("a.png"), bundle_ + "/b.png");
    // ...until a new table replaces the old one and empties the cache.
    files_->setFilenameLookupDictionary(ValueMap{{"a.png", Value("sheets/c.png")}});
    EXPECT_EQ(files_->fullPathForFilename("a.png"), bundle_ + "/sheets/c.png");
}

// ---- zip archives ------------------------------------------------------------

bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info {};
        ok = ok && zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Overwrites the uncompressed size of every entry, in the local headers and in the
// central directory.
void patchUncompressedSizes(const std::string& path, uint32_t size) {
    std::string bytes = readAll(path);
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (bytes.compare(i, 4, "PK\x03\x04") == 0) put(i + 22);
        if (bytes.compare(i, 4, "PK\x01\x02") == 0) put(i + 24);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(FileUtilsTest, ZipEntriesAreReadByExactName) {
    const std::string zipPath = dir_.file("assets.zip");
    const std::string big(10000, 'z');
    ASSERT_TRUE(writeZip(zipPath, {{"data/one.txt", "first entry"}, {"Two.bin", big}}));

    const struct {
        std::string zip;
        const char* name;
        const char* expected;  // null: no buffer
    } cases[] = {
        {zipPath, "data/one.txt", "first entry"},
        {zipPath, "data/ONE.txt", nullptr},
        {zipPath, "one.txt", nullptr},
        {zipPath, "", nullptr},
        {"", "data/one.txt", nullptr},
        {dir_.file("missing.zip"), "data/one.txt", nullptr},
        {dir_.file("assets.zip/"), "data/one.txt", nullptr},
    };
    for (const auto& c : cases) {
        ssize_t size = 99;
        unsigned char* buffer = files_->getFileDataFromZip(c.zip, c.name, &size);
        if (c.expected) {
            EXPECT_EQ(mallocText(buffer, &size), c.expected) << c.name;
        } else {
            EXPECT_EQ(buffer, nullptr) << c.zip << " " << c.name;
            EXPECT_EQ(size, 0);
            std::free(buffer);
        }
    }
    ssize_t size = 0;
    const std::string read = mallocText(files_->getFileDataFromZip(zipPath, "Two.bin", &size), &size);
    EXPECT_EQ(size, ssize_t(big.size()));
    EXPECT_TRUE(read == big);
}

TEST_F(FileUtilsTest, ZipEntrySizesAreCheckedBeforeTheyAreTrusted) {
    // A few dozen deflated bytes cannot hold 200 MiB: such entries (found by fuzzing)
    // are refused before anything of that size is allocated.
    const std::string content(5000, 'q');
    test::AllocationWatch::available();
    for (uint32_t claimed : {uint32_t(20000), uint32_t(100), uint32_t(200u << 20), uint32_t(0xFFFFFFF0u)}) {
        const std::string zipPath = dir_.file("bad" + std::to_string(claimed) + ".zip");
        ASSERT_TRUE(writeZip(zipPath, {{"entry", content}}));
        patchUncompressedSizes(zipPath, claimed);
        ssize_t size = 99;
        test::AllocationWatch::reset();
        unsigned char* buffer = files_->getFileDataFromZip(zipPath, "entry", &size);
        EXPECT_EQ(buffer, nullptr) << claimed;
        EXPECT_EQ(size, 0);
        if (test::AllocationWatch::available()) {
            EXPECT_LT(test::AllocationWatch::largest(), size_t(1) << 20);
        }
        std::free(buffer);
    }
}

// ---- property lists through the file utilities ---------------------------------

TEST_F(FileUtilsTest, PropertyListsResolveTheirNameAndMissingFilesGiveEmptyContainers) {
    ValueMap map{{"name", Value("sheet")}, {"count", Value(3)}};
    ASSERT_TRUE(inBundle("hd/.keep", ""));
    ASSERT_TRUE(files_->writeToFile(map, bundle_ + "/hd/sheet.plist"));
    ASSERT_TRUE(platform::writePropertyListFile(Value(ValueVector{Value(1), Value("two")}),
                                                bundle_ + "/list.plist"));
    files_->addSearchPath("hd");

    ValueMap read = files_->getValueMapFromFile("sheet.plist");
    EXPECT_EQ(read["name"].asString(), "sheet");
    EXPECT_EQ(read["count"].getType(), Value::Type::INTEGER);

    ValueVector list = files_->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].asString(), "two");

    EXPECT_TRUE(files_->getValueMapFromFile("missing.plist").empty());
    EXPECT_TRUE(files_->getValueVectorFromFile("missing.plist").empty());
    // A file of the other shape gives an empty container too.
    EXPECT_TRUE(files_->getValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(files_->getValueVectorFromFile("sheet.plist").empty());

    // Written to exactly the given path, atomically; a missing folder fails.
    EXPECT_FALSE(files_->writeToFile(map, dir_.file("no/such/folder/x.plist")));
}

TEST_F(FileUtilsTest, DictionaryFromPropertyListFileIsOwnedByTheCaller) {
    ValueMap map{{"title", Value("hello")}, {"inner", Value(ValueMap{{"n", Value(5)}})}};
    ASSERT_TRUE(files_->writeToFile(map, bundle_ + "/dict.plist"));

    __Dictionary* dict = __Dictionary::createWithContentsOfFile("dict.plist");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->getReferenceCount(), 1u);
    EXPECT_FALSE(PoolManager::getInstance()->isObjectInPools(dict));
    auto* title = dynamic_cast<__String*>(dict->objectForKey("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getCString(), std::string("hello"));
    auto* inner = dynamic_cast<__Dictionary*>(dict->objectForKey("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->count(), 1u);
    dict->release();

    __Dictionary* empty = __Dictionary::createWithContentsOfFile("missing.plist");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0u);
    empty->release();
}

TEST_F(FileUtilsTest, DataFileNamesStayAmongTheProgramsFiles) {
    ASSERT_TRUE(inBundle("ui/a.png", "png"));
    ASSERT_TRUE(inWritable("dl/b.png", "png"));
    ASSERT_TRUE(onDisk("secret.png", "png"));
    files_->getWritablePath();  // makes the folder
    struct Case {
        std::string name;
        bool allowed;
    };
    const Case cases[] = {
        {"", true},
        {"ui/a.png", true},
        {"ui/../ui/a.png", true},
        {"missing/c.png", true},  // found nowhere: loads nothing anyway
        {bundle_ + "/ui/a.png", true},
        {writable_ + "/dl/b.png", true},
        {"../disk/secret.png", false},
        {"ui/../../disk/secret.png", false},
        {"../../../../../../../../etc/passwd", false},
        {disk() + "/secret.png", false},
        {bundle_ + "/../disk/secret.png", false},
        {bundle_ + "/ui/../../disk/secret.png", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files_->isDataFilePathAllowed(c.name), c.allowed) << c.name;
        EXPECT_EQ(files_->checkedDataFilePath(c.name, "test"), c.allowed ? c.name : std::string()) << c.name;
    }
    // A search path the program itself sets is a data folder; one it never set is not.
    EXPECT_FALSE(files_->isDataFilePathAllowed(disk() + "/secret.png"));
    files_->addSearchPath(disk(), true);
    EXPECT_TRUE(files_->isDataFilePathAllowed("secret.png"));
    EXPECT_TRUE(files_->isDataFilePathAllowed(disk() + "/secret.png"));
    EXPECT_FALSE(files_->isDataFilePathAllowed(disk() + "/../bundle/../../etc/passwd"));
}

// A link in a data folder leads where its target lies: a name through a link out of
// the folders (to a file, to a folder, dangling, or in a loop) is refused like a name
// that climbs out; a link that stays inside is an ordinary name. Both files a whole-file
// read may open count: the writable folder's copy and the bundle's.
TEST_F(FileUtilsTest, DataFileNamesDoNotLeaveThroughLinks) {
    ASSERT_TRUE(inBundle("ui/a.png", "png"));
    ASSERT_TRUE(inWritable("dl/b.png", "png"));
    ASSERT_TRUE(onDisk("secret.png", "png"));
    ASSERT_TRUE(onDisk("dir/inner.png", "png"));
    files_->getWritablePath();
    const std::pair<std::string, std::string> links[] = {
        {disk() + "/secret.png", writable_ + "/outfile.png"},
        {disk() + "/dir", writable_ + "/outdir"},
        {disk() + "/none.png", writable_ + "/dangling.png"},
        {writable_ + "/loop.png", writable_ + "/loop.png"},
        {writable_ + "/dl/b.png", writable_ + "/inlink.png"},
        {"../../bundle/ui", writable_ + "/dl/indir"},
        {"../../disk/secret.png", bundle_ + "/ui/out.png"},
        {disk() + "/secret.png", writable_ + "/ui/a.png"},  // shadows the bundle's file
    };
    ASSERT_TRUE(inWritable("ui/.keep", ""));
    for (const auto& [target, link] : links) ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
    struct Row {
        std::string name;
        bool allowed;
    } rows[] = {
        {"dl/b.png", true},
        {"../disk/secret.png", false},
        {disk() + "/secret.png", false},
        {"outfile.png", false},
        {"outdir/inner.png", false},
        {"outdir/../outfile.png", false},
        {writable_ + "/outfile.png", false},
        {writable_ + "/outdir/inner.png", false},
        {"dangling.png", false},
        {"loop.png", false},
        {"inlink.png", true},
        {"dl/indir/a.png", true},
        {"ui/out.png", false},
        {bundle_ + "/ui/out.png", false},
        {"ui/a.png", false},
    };
    for (const Row& row : rows) {
        testing::internal::CaptureStdout();
        const bool allowed = files_->isDataFilePathAllowed(row.name);
        const std::string checked = files_->checkedDataFilePath(row.name, "test");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(allowed, row.allowed) << row.name;
        EXPECT_EQ(checked, row.allowed ? row.name : std::string()) << row.name;
    }
    // A name inside a data file, relative to that file's folder.
    ASSERT_TRUE(inBundle("ui/font.fnt", "font"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(files_->resolveReferencedFile("a.png", "ui/font.fnt"), bundle_ + "/ui/a.png");
    EXPECT_EQ(files_->resolveReferencedFile("out.png", "ui/font.fnt"), "");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ui/font.fnt: \"out.png\" lies outside the program's files; not loaded"), std::string::npos)
        << log;

    // The real paths themselves.
    EXPECT_EQ(FileUtils::resolveLinks(writable_ + "/outfile.png"), disk() + "/secret.png");
    EXPECT_EQ(FileUtils::resolveLinks(writable_ + "/outdir/../secret.png"), disk() + "/secret.png");
    EXPECT_EQ(FileUtils::resolveLinks(writable_ + "/dangling.png"), disk() + "/none.png");
    EXPECT_EQ(FileUtils::resolveLinks(writable_ + "/dl/indir/./a.png"), bundle_ + "/ui/a.png");
    EXPECT_EQ(FileUtils::resolveLinks(writable_ + "/missing/../x"), writable_ + "/x");
    EXPECT_EQ(FileUtils::resolveLinks(writable_ + "/loop.png"), "");
    EXPECT_EQ(FileUtils::resolveLinks("/.."), "/");
}

// The data folders are resolved once for the many checks of a layout; each change of
// where they are must still be seen by the next check.
TEST_F(FileUtilsTest, DataFolderChecksFollowMovedFolders) {
    ASSERT_TRUE(inBundle("ui/a.png", "png"));
    ASSERT_TRUE(onDisk("secret.png", "png"));
    const std::string later = dir_.path() + "/later";
    files_->addSearchPath(later);
    EXPECT_TRUE(files_->isDataFilePathAllowed(bundle_ + "/ui/a.png"));  // folders resolved, "later" missing
    EXPECT_FALSE(files_->isDataFilePathAllowed(disk() + "/secret.png"));

    // A search folder made after the first check counts once it exists.
    ASSERT_TRUE(dir_.write("later/c.png", "png"));
    EXPECT_TRUE(files_->isDataFilePathAllowed(later + "/c.png"));

    // Another bundle: relative search paths resolve in it, and the old one is outside.
    ASSERT_TRUE(dir_.write("bundle2/ui/a.png", "png"));
    FileUtilsLinux::setBundleRoot(dir_.path() + "/bundle2");
    files_->purgeCachedEntries();
    EXPECT_TRUE(files_->isDataFilePathAllowed(dir_.path() + "/bundle2/ui/a.png"));
    EXPECT_FALSE(files_->isDataFilePathAllowed(bundle_ + "/ui/a.png"));

    // Another writable folder: only the new one is a data folder.
    ASSERT_TRUE(dir_.write("writable2/d.png", "png"));
    ASSERT_TRUE(inWritable("e.png", "png"));
    FileUtilsLinux::setWritableFolder(dir_.path() + "/writable2");
    EXPECT_TRUE(files_->isDataFilePathAllowed(dir_.path() + "/writable2/d.png"));
    EXPECT_FALSE(files_->isDataFilePathAllowed(writable_ + "/e.png"));
}

TEST_F(FileUtilsTest, PopupNotifyIsAProcessWideFlag) {
    EXPECT_TRUE(files_->isPopupNotify());
    files_->setPopupNotify(false);
    FileUtils::destroyInstance();
    EXPECT_FALSE(FileUtils::getInstance()->isPopupNotify());
    FileUtils::getInstance()->setPopupNotify(true);
}

}  // namespace
}  // namespace wren
