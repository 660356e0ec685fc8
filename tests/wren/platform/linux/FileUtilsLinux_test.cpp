/*
 * Checks where FileUtilsLinux puts its writable, caches and bundle folders, both when they come
 * from the environment and when a caller sets them. The folders are static, so the fixture resets
 * them around each test, while the environment variables are changed only for a scope. Asking for
 * the writable path is what creates that folder; setting it creates nothing, and a set caches
 * folder is only reported.
 */
#include "wren/platform/linux/FileUtilsLinux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace wren {
namespace {

using test::ScopedEnv;

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class FileUtilsLinuxFolders : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtilsLinux::setWritableFolder("");
        FileUtilsLinux::setCachesFolder("");
        FileUtilsLinux::setBundleRoot("");
    }
    // Static folders outlive the fixture, so they are reset after the test too and do not reach
    // the next one.
    void TearDown() override { SetUp(); }

    test::TempDir dir_;
};

TEST_F(FileUtilsLinuxFolders, DefaultFoldersFollowTheUserDirectories) {
    {
        ScopedEnv data("XDG_DATA_HOME", dir_.file("data"));
        ScopedEnv cache("XDG_CACHE_HOME", dir_.file("cache"));
        FileUtilsLinux files;
        EXPECT_EQ(files.getWritablePath(), dir_.file("data") + "/skyfort/");
        EXPECT_TRUE(isFolder(dir_.file("data/skyfort")));
        EXPECT_EQ(FileUtilsLinux::getCachesFolder(), dir_.file("cache") + "/skyfort");
    }
    {
        // Unset, or not absolute: below HOME.
        ScopedEnv data("XDG_DATA_HOME", std::string("relative"));
        // nullopt stands for an unset variable, the relative value above for one that has to be
        // ignored.
        ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
        ScopedEnv home("HOME", dir_.path());
        FileUtilsLinux files;
        EXPECT_EQ(files.getWritablePath(), dir_.path() + "/.local/share/skyfort/");
        EXPECT_TRUE(isFolder(dir_.file(".local/share/skyfort")));
        EXPECT_EQ(FileUtilsLinux::getCachesFolder(), dir_.path() + "/.cache/skyfort");
    }
}

TEST_F(FileUtilsLinuxFolders, SetFoldersAreAbsoluteAndTheWritableOneIsMadeOnDemand) {
    FileUtilsLinux files;
    FileUtilsLinux::setWritableFolder(dir_.file("w/nested/"));
    EXPECT_FALSE(isFolder(dir_.file("w")));
    // The trailing slash of the set folder is not doubled: w/nested/ comes back with a single
    // slash.
    EXPECT_EQ(files.getWritablePath(), dir_.file("w/nested") + "/");
    EXPECT_TRUE(isFolder(dir_.file("w/nested")));

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    EXPECT_EQ(FileUtilsLinux::getBundleRoot(), std::string(cwd));
    FileUtilsLinux::setBundleRoot("some/data/");
    EXPECT_EQ(FileUtilsLinux::getBundleRoot(), std::string(cwd) + "/some/data");
    FileUtilsLinux::setCachesFolder(dir_.file("c"));
    EXPECT_EQ(FileUtilsLinux::getCachesFolder(), dir_.file("c"));
    EXPECT_FALSE(isFolder(dir_.file("c")));
}

}  // namespace
}  // namespace wren
