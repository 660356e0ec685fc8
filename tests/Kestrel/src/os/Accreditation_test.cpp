#include "Kestrel/src/os/Accreditation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/os/FileSystem.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/TempDir.h"

namespace kestrel {
namespace {

class AccreditationTest : public ::testing::Test {
protected:
    void SetUp() override { folders_.clear(); }
    void TearDown() override {
        Accreditation::shutdownAccreditations();
        folders_.clear();
    }
    static std::string pathOf(const std::string& name) {
        return FileSystem::instance()->getCachePath() + MD5("Accreditation" + name).toString();
    }
    // The root's attributes as name=value, in file order.
    static std::vector<std::string> attributes(const std::string& path, std::string& root) {
        pugi::xml_document document;
        std::vector<std::string> out;
        if (!document.load_file(path.c_str())) return out;
        root = document.document_element().name();
        for (pugi::xml_attribute a : document.document_element().attributes()) {
            out.push_back(std::string(a.name()) + "=" + a.value());
        }
        return out;
    }
    static unsigned mode(const std::string& path) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    const test::TestFolders& folders_ = test::TestFolders::get();
};

TEST_F(AccreditationTest, SavesItsIdentityFileForTheOwnerOnly) {
    const std::string path = pathOf("N");
    EXPECT_EQ(Accreditation::identityFilePath("N"), path);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    Accreditation::registerAccreditation(3, "N", "42", "U", "T0KEN");
    const std::string printed = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, testing::Not(testing::HasSubstr("T0KEN")));

    std::string root;
    EXPECT_THAT(attributes(path, root), testing::ElementsAre("t=3", "id=42", "un=U", "tn=T0KEN"));
    EXPECT_EQ(root, "Accre");
    EXPECT_EQ(mode(path), 0600u);
    Accreditation* identity = Accreditation::accreditation(3);
    ASSERT_NE(identity, nullptr);
    EXPECT_TRUE(identity->isVaild());
    EXPECT_EQ(identity->name(), "N");
    EXPECT_EQ(identity->authenticateTimes(), 0);

    // Without a token only the type is written.
    Accreditation::registerAccreditation(4, "M", "7", "V", "");
    EXPECT_THAT(attributes(pathOf("M"), root), testing::ElementsAre("t=4"));
    EXPECT_FALSE(Accreditation::accreditation(4)->isVaild());
}

TEST_F(AccreditationTest, ReplacesWhatLiesAtItsPathWithoutFollowingIt) {
    ASSERT_TRUE(folders_.writeWritable(MD5("AccreditationOld").toString(), "old"));
    const std::string path = pathOf("Old");
    chmod(path.c_str(), 0644);
    Accreditation::registerAccreditation(1, "Old", "1", "u", "t");
    std::string root;
    EXPECT_THAT(attributes(path, root), testing::ElementsAre("t=1", "id=1", "un=u", "tn=t"));
    EXPECT_EQ(mode(path), 0600u);

    wren::test::TempDir outside;
    ASSERT_TRUE(outside.write("target", "untouched"));
    std::error_code ec;
    std::filesystem::create_symlink(outside.file("target"), pathOf("Linked"), ec);
    ASSERT_FALSE(ec);
    Accreditation::registerAccreditation(2, "Linked", "2", "u", "secret");
    EXPECT_EQ(outside.read("target"), "untouched");
    EXPECT_FALSE(std::filesystem::is_symlink(pathOf("Linked")));
    EXPECT_EQ(mode(pathOf("Linked")), 0600u);
}

TEST_F(AccreditationTest, RegistryKeepsOrderAndDuplicates) {
    Accreditation::registerAccreditation(5, "first", "1", "a", "x");
    Accreditation::registerAccreditation(5, "second", "2", "b", "y");
    Accreditation* first = Accreditation::accreditation(5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "first");
    // The same identity may stand twice.
    Accreditation::registerAccreditation(first);
    EXPECT_EQ(Accreditation::registeredCount(), 3u);
    Accreditation::unregisterAccreditation(first);
    EXPECT_EQ(Accreditation::accreditation(5)->name(), "second");
    EXPECT_EQ(Accreditation::registeredCount(), 2u);
    Accreditation::unregisterAccreditation(nullptr);
    EXPECT_EQ(Accreditation::accreditation(6), nullptr);

    Accreditation* second = Accreditation::accreditation(5);
    second->clear();
    EXPECT_EQ(second->typeId(), 5);
    EXPECT_EQ(second->name(), "second");
    EXPECT_TRUE(second->token().empty());
    EXPECT_FALSE(second->isVaild());

    Accreditation::shutdownAccreditations();
    EXPECT_EQ(Accreditation::registeredCount(), 0u);
    EXPECT_EQ(Accreditation::accreditation(5), nullptr);
}

TEST_F(AccreditationTest, TheEngineLayerEmptiesTheRegistryWhenItGoes) {
    struct Listener : AccreditationListener {
        void onAccreditSucceeded() override {}
        void onAccreditFailed() override {}
    } listener;
    Accreditation::setListener(&listener);
    EXPECT_EQ(Accreditation::listener(), &listener);
    Accreditation::registerAccreditation(1, "n", "1", "u", "t");
    auto* layer = new KestrelPrivate();
    layer->destroy();
    layer->release();
    EXPECT_EQ(Accreditation::registeredCount(), 0u);
    // The listener's owner may be gone after the layer: it is forgotten too.
    EXPECT_EQ(Accreditation::listener(), nullptr);
    // The saved file stays.
    EXPECT_FALSE(folders_.readWritable(MD5("Accreditationn").toString()).empty());
}

}  // namespace
}  // namespace kestrel
