/*
 * Runs isDataFilePathAllowed and checkedDataFilePath over one table of names, with real files laid
 * out below the fixture's temporary bundle, writable and disk folders.
 */
#include "wren/platform/DataFilePath.h"

#include <gtest/gtest.h>

#include "tests/wren/platform/FileUtilsFixture.h"

namespace wren {
namespace {

using test::FileUtilsTest;

TEST_F(FileUtilsTest, DataFileNamesStayAmongTheProgramsFiles) {
    ASSERT_TRUE(inBundle("ui/a.png", "png"));
    ASSERT_TRUE(inWritable("dl/b.png", "png"));
    // The disk folder lies beside the bundle, so "../disk/secret.png" leads from the bundle root
    // to this very file.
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
        EXPECT_EQ(isDataFilePathAllowed(c.name), c.allowed) << c.name;
        // An allowed name comes back unchanged and a refused one as an empty string, so the "" row
        // looks the same either way.
        EXPECT_EQ(checkedDataFilePath(c.name, "test"), c.allowed ? c.name : std::string()) << c.name;
    }
    // A search path the program itself set outside the bundle does not widen the rule.
    files_->addSearchPath(disk(), true);
    EXPECT_FALSE(isDataFilePathAllowed("secret.png"));
}

}  // namespace
}  // namespace wren
