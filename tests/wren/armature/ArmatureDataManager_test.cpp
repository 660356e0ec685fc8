/*
 * Loads armature files through the data manager and checks what is registered, replaced and
 * removed again. The manager works by path: a path is decoded once, and unloading it takes away
 * what it registered, unless a later file has taken over the name. Most tests write small files
 * with a single bone; those about sprite sheets use a second fixture that provides real sheets.
 */
#include "wren/armature/ArmatureDataManager.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/wren/armature/ArmatureFixture.h"
#include "wren/armature/DataReaderHelper.h"
#include "wren/armature/Datas.h"
#include "wren/nodes/SpriteFrameCache.h"

namespace wren::test {
namespace {

using namespace wrenkit;

// The bone's name tells the tests which file, or which version of a file, the registered data came
// from. The names are pasted into the JSON unescaped, so they must not contain quotes or
// backslashes.
std::string oneBone(const std::string& armature, const std::string& bone) {
    return armatureFile(armature, "1.1", R"({"name":")" + bone + R"("})");
}

using ArmatureFiles = ArmatureTest;

TEST_F(ArmatureFiles, APathIsDecodedOnceUntilItIsUnloaded) {
    load("a.json", oneBone("a", "first"));
    // Changes the file without loading it. The next add must still give "first", and only an add
    // after the removal gives "second".
    put("a.json", oneBone("a", "second"));
    manager_->addArmatureFileInfo("a.json");
    EXPECT_NE(manager_->getArmatureData("a")->getBoneData("first"), nullptr) << "not read again";

    manager_->removeArmatureFileInfo("a.json");
    EXPECT_EQ(manager_->getArmatureData("a"), nullptr);
    EXPECT_EQ(manager_->getAnimationData("a"), nullptr);
    manager_->addArmatureFileInfo("a.json");
    ASSERT_NE(manager_->getArmatureData("a"), nullptr);
    EXPECT_NE(manager_->getArmatureData("a")->getBoneData("second"), nullptr);
}

TEST_F(ArmatureFiles, APathThatCannotBeReadYetLoadsOnceTheFileArrives) {
    manager_->addArmatureFileInfo("later/a.json");
    EXPECT_EQ(manager_->getArmatureData("a"), nullptr);
    // A failed read must not mark the path as loaded, or the second add below would be skipped as
    // already done.
    EXPECT_FALSE(DataReaderHelper::getInstance()->isLoaded("later/a.json"));
    // A copy in the writable folder, where downloads go.
    ASSERT_TRUE(files_.write("writable/later/a.json", oneBone("a", "b")));
    manager_->addArmatureFileInfo("later/a.json");
    EXPECT_NE(manager_->getArmatureData("a"), nullptr);
    EXPECT_TRUE(DataReaderHelper::getInstance()->isLoaded("later/a.json"));
}

TEST_F(ArmatureFiles, UnloadingAFileLeavesNamesALaterFileTookOver) {
    load("one.json", oneBone("shared", "from_one") + "");
    load("two.json", oneBone("shared", "from_two"));
    // "one.json" registered "shared" first but no longer owns it. Removing by name alone would
    // delete the data that belongs to "two.json".
    manager_->removeArmatureFileInfo("one.json");
    ArmatureData* shared = manager_->getArmatureData("shared");
    ASSERT_NE(shared, nullptr) << "two.json registered it last";
    EXPECT_NE(shared->getBoneData("from_two"), nullptr);
    EXPECT_NE(manager_->getAnimationData("shared"), nullptr);
    manager_->removeArmatureFileInfo("two.json");
    EXPECT_EQ(manager_->getArmatureData("shared"), nullptr);
    manager_->removeArmatureFileInfo("never.json");  // nothing to do
}

// The content is valid for every name, so the extension alone decides. Case counts: "a.XML" and
// "a.JSON" are not decoded.
TEST_F(ArmatureFiles, OnlyTheKnownExtensionsAreDecoded) {
    const std::string file = oneBone("a", "b");
    for (const char* name : {"a.XML", "a.JSON", "a.txt", "noextension"}) {
        load(name, file);
        EXPECT_EQ(manager_->getArmatureData("a"), nullptr) << name;
    }
    load("a.ejson", file);
    EXPECT_NE(manager_->getArmatureData("a"), nullptr);
}

// The sheets a file lists are loaded beside it and unloaded with it; names that would
// leave the program's files are refused.
using ArmatureSheets = ArmatureGLTest;

TEST_F(ArmatureSheets, ListedSheetsLoadBesideTheFileAndGoWithIt) {
    loadHero();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    EXPECT_NE(frames->getSpriteFrameByName("hero/body.png"), nullptr);
    // Records what came in with the path. The sheet's name is stored with the folder of the
    // armature file in front of it.
    const RelativeData* relative = manager_->getRelativeData("hero/hero.ejson");
    ASSERT_EQ(relative->plistFiles.size(), 1u);
    EXPECT_EQ(relative->plistFiles[0], "hero/hero.plist");
    EXPECT_EQ(relative->armatures.size(), 2u);

    manager_->removeArmatureFileInfo("hero/hero.ejson");
    EXPECT_EQ(frames->getSpriteFrameByName("hero/body.png"), nullptr);
    EXPECT_EQ(manager_->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager_->getArmatureData("gem"), nullptr);
    EXPECT_EQ(manager_->getTextureData("hero/body"), nullptr);
}

TEST_F(ArmatureSheets, SheetNamesOutsideTheProgramsFilesAreRefused) {
    // The sheet really exists at the place the name leads to, so its absence later on means that
    // the name was refused and not that the file was missing.
    ASSERT_TRUE(writeHeroSheet(files_.path() + "/outside"));
    testing::internal::CaptureStdout();
    load("hero/a.json", armatureFile("a", "1.1", R"({"name":"b"})", "",
                                     R"("config_file_path":["../../outside/hero.png"])"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(manager_->getArmatureData("a"), nullptr) << "the armature itself loads";
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero/body.png"), nullptr);
    // A refused sheet must not be recorded either, since this list names the sheets that belong to
    // the file.
    EXPECT_TRUE(manager_->getRelativeData("hero/a.json")->plistFiles.empty());
    EXPECT_NE(log.find("outside"), std::string::npos) << log;
}

}  // namespace
}  // namespace wren::test
