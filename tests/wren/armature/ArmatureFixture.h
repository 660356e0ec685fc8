#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ArmatureFiles.h"
#include "tests/support/TempDir.h"
#include "tests/wren/nodes/SpriteFixture.h"
#include "wren/armature/ArmatureDataManager.h"
#include "wren/armature/SpriteFrameCacheHelper.h"
#include "wren/base/Ref.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramStateCache.h"

namespace wren::test {

// Armature files in a bundle made for the test; names are relative to it, as the
// game's are. Every test starts with an empty data manager and loaded-file list.
template <typename Base>
class ArmatureFilesTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped()) return;
        ASSERT_FALSE(files_.path().empty());
        FileUtilsLinux::setBundleRoot(files_.path() + "/bundle");
        FileUtilsLinux::setWritableFolder(files_.path() + "/writable");
        FileUtils::destroyInstance();
        ASSERT_NE(FileUtils::getInstance(), nullptr);
        ASSERT_TRUE(files_.write("bundle/.keep", ""));
        // Whatever an earlier test registered (an armature component, say) goes first.
        wrenkit::ArmatureDataManager::destroyInstance();
        manager_ = wrenkit::ArmatureDataManager::getInstance();
    }

    void TearDown() override {
        wrenkit::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        armaturePool_.clear();
        FileUtils::destroyInstance();
        FileUtilsLinux::setBundleRoot("");
        FileUtilsLinux::setWritableFolder("");
        Base::TearDown();
    }

    std::string bundle(const std::string& name) const { return files_.path() + "/bundle/" + name; }
    void put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(files_.write("bundle/" + name, bytes)) << name;
    }
    // Writes the file into the bundle and loads it as the game does.
    void load(const std::string& name, const std::string& bytes) {
        put(name, bytes);
        manager_->addArmatureFileInfo(name);
    }
    // The hero file, its sheet and its particles, loaded from "hero/hero.ejson".
    void loadHero(const std::string& version = "1.1") {
        ASSERT_TRUE(writeHeroSheet(bundle("hero")));
        ASSERT_TRUE(writeSparkParticles(bundle("hero")));
        load("hero/hero.ejson", heroArmatureJson(version));
    }

    TempDir files_;
    AutoreleasePool armaturePool_{"armature test"};
    wrenkit::ArmatureDataManager* manager_ = nullptr;
};

// Without drawing. Skins made where no GL context is current leave the program caches
// without their built-in programs; the caches go with the test, so that a drawing test
// run after it in the same process builds them anew.
class WithoutDrawing : public ::testing::Test {
protected:
    void TearDown() override {
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
    }
};
using ArmatureTest = ArmatureFilesTest<WithoutDrawing>;
// On the headless surface, so that sheets, skins and particles really load.
using ArmatureGLTest = ArmatureFilesTest<SpriteTest>;

// A minimal armature file: the given bones (JSON objects, comma-separated) and
// movements, at a version.
inline std::string armatureFile(const std::string& name, const std::string& version, const std::string& bones,
                                const std::string& movements = "", const std::string& extra = "") {
    return R"({"armature_data":[{"name":")" + name + R"(","version":)" + version + R"(,"bone_data":[)" + bones +
           R"(]}],"animation_data":[{"name":")" + name + R"(","mov_data":[)" + movements + "]}]" +
           (extra.empty() ? "" : "," + extra) + "}";
}

}  // namespace wren::test
