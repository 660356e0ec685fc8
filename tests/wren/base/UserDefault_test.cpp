#include "wren/base/UserDefault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "tests/support/TempDir.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/platform/linux/PropertyList.h"

namespace wren {
namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

class UserDefaultTest : public ::testing::Test {
protected:
    // The legacy file's place is fixed by the first getInstance of the process, so
    // the caches folder is one for the whole suite.
    static void SetUpTestSuite() {
        caches_ = std::make_unique<test::TempDir>();
        FileUtilsLinux::setCachesFolder(caches_->path());
        UserDefault::getInstance();
        UserDefault::destroyInstance();
        FileUtilsLinux::setCachesFolder("");
    }
    static void TearDownTestSuite() { caches_.reset(); }

    void SetUp() override {
        FileUtilsLinux::setWritableFolder(writable_.path());
        FileUtils::destroyInstance();
        std::remove(legacyPath().c_str());
    }
    void TearDown() override {
        UserDefault::destroyInstance();
        std::remove(legacyPath().c_str());
        FileUtils::destroyInstance();
        FileUtilsLinux::setWritableFolder("");
    }

    static std::string legacyPath() { return caches_->file(UserDefault::kLegacyFileName); }
    static bool writeLegacy(const std::string& text) { return caches_->write(UserDefault::kLegacyFileName, text); }
    static std::string readLegacy() { return caches_->read(UserDefault::kLegacyFileName); }
    std::string storePath() const { return writable_.file(UserDefault::kStoreFileName); }

    // What the next run of the program would find.
    void restart() {
        UserDefault::destroyInstance();
        FileUtils::destroyInstance();
    }

    static std::unique_ptr<test::TempDir> caches_;
    test::TempDir writable_;
};

std::unique_ptr<test::TempDir> UserDefaultTest::caches_;

TEST_F(UserDefaultTest, ValuesPersistAcrossARestart) {
    UserDefault* defaults = UserDefault::getInstance();
    EXPECT_EQ(defaults->getStringForKey("current-version-code"), "");
    EXPECT_EQ(defaults->getStringForKey("current-version-code", "0"), "0");

    defaults->setStringForKey("current-version-code", "17");
    defaults->setStringForKey("new-version", "");
    EXPECT_EQ(defaults->getStringForKey("current-version-code", "0"), "17");
    // Not yet written: the store reaches storage on flush.
    EXPECT_FALSE(exists(storePath()));
    defaults->flush();
    EXPECT_TRUE(exists(storePath()));

    defaults->setStringForKey("downloaded-version-code", "18");
    restart();
    defaults = UserDefault::getInstance();
    EXPECT_EQ(defaults->getStringForKey("current-version-code", "0"), "17");
    EXPECT_EQ(defaults->getStringForKey("new-version", "unset"), "");
    // Values set since the last flush were written when the instance went.
    EXPECT_EQ(defaults->getStringForKey("downloaded-version-code"), "18");

    // The store is a property list of strings.
    const ValueMap stored = platform::readPropertyListMap(storePath());
    ASSERT_EQ(stored.count("current-version-code"), 1u);
    EXPECT_EQ(stored.at("current-version-code").getType(), Value::Type::STRING);
}

TEST_F(UserDefaultTest, LegacyKeysMoveOverOnceAndLeaveTheOldFile) {
    ASSERT_TRUE(writeLegacy("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<userDefaultRoot><a>x &amp; y</a><b></b><c>kept</c><d>old</d></userDefaultRoot>\n"));
    UserDefault* defaults = UserDefault::getInstance();

    // Read once from the legacy file: moved into the store and out of the file.
    EXPECT_EQ(defaults->getStringForKey("a", "none"), "x & y");
    EXPECT_EQ(readLegacy().find("<a>"), std::string::npos);
    EXPECT_NE(readLegacy().find("<c>kept</c>"), std::string::npos);
    EXPECT_EQ(platform::readPropertyListMap(storePath()).at("a").asString(), "x & y");

    // An element without text is dropped and the store answers.
    EXPECT_EQ(defaults->getStringForKey("b", "default"), "default");
    EXPECT_EQ(readLegacy().find("<b"), std::string::npos);

    // Writing a key removes it from the legacy file, so the new value wins.
    defaults->setStringForKey("d", "new");
    EXPECT_EQ(readLegacy().find("<d>"), std::string::npos);
    EXPECT_EQ(defaults->getStringForKey("d"), "new");

    defaults->setStringForKey("a", "changed");
    restart();
    defaults = UserDefault::getInstance();
    EXPECT_EQ(defaults->getStringForKey("a"), "changed");
    EXPECT_EQ(defaults->getStringForKey("c"), "kept");

    // The root has no element left: the next lookup of any key deletes the file.
    EXPECT_TRUE(exists(legacyPath()));
    EXPECT_EQ(defaults->getStringForKey("unrelated", "-"), "-");
    EXPECT_FALSE(exists(legacyPath()));
    EXPECT_EQ(defaults->getStringForKey("c"), "kept");
}

TEST_F(UserDefaultTest, UnreadableLegacyFilesAreLeftInPlace) {
    for (const char* text : {"", "not xml at all"}) {
        ASSERT_TRUE(writeLegacy(text));
        UserDefault* defaults = UserDefault::getInstance();
        defaults->setStringForKey("k", "v");
        EXPECT_EQ(defaults->getStringForKey("k"), "v");
        EXPECT_TRUE(exists(legacyPath()));
        EXPECT_EQ(readLegacy(), text);
    }
}

}  // namespace
}  // namespace wren
