/*
 * Gives each test a TextureCache that reads from a temporary bundle folder and a writable folder,
 * on the shared headless GL context. SetUp points the file layer at those folders before it makes
 * the director and the cache, and TearDown drops cache and director before it clears the folder
 * settings. The pixel format, the folder roots and the GL state cache outlive a test, so they are
 * reset for the next one.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "tests/wren/platform/ImageFixtures.h"
#include "wren/base/Configuration.h"
#include "wren/base/Director.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureCache.h"

namespace wren::test {

// A texture cache of the test's own on the shared headless context, with a bundle
// and a writable folder made for the test. The director exists for its scheduler
// and is purged afterwards.
class TextureCacheTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped()) return;
        Configuration::getInstance()->gatherGPUInfo();
        savedFormat_ = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
        ASSERT_TRUE(dir_.write("bundle/.keep", ""));
        bundle_ = dir_.path() + "/bundle";
        FileUtilsLinux::setBundleRoot(bundle_);
        FileUtilsLinux::setWritableFolder(dir_.path() + "/writable");
        // Dropped after the roots change, so that the next getInstance() starts from the new
        // folders.
        FileUtils::destroyInstance();
        director_ = Director::getInstance();
        cache_ = new TextureCache();
    }

    void TearDown() override {
        // Null when SetUp was skipped, or when a test released the cache itself and cleared the
        // pointer.
        if (cache_) {
            cache_->waitForQuit();
            cache_->release();
            cache_ = nullptr;
        }
        if (director_) {
            director_->requestPurge();
            // The purge is requested first, and one turn of the main loop follows to carry it out.
            director_->mainLoop();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (!IsSkipped()) Texture2D::setDefaultAlphaPixelFormat(savedFormat_);
        FileUtils::destroyInstance();
        FileUtilsLinux::setBundleRoot("");
        FileUtilsLinux::setWritableFolder("");
        GL::invalidateStateCache();
    }

    // A PNG of one colour.
    bool png(const std::string& name, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
        Bytes rgba;
        for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        const Bytes bytes = makeRgbaPng(width, height, rgba);
        return !bytes.empty() && dir_.write(name, std::string(bytes.begin(), bytes.end()));
    }
    bool bundlePng(const std::string& name, int width = 2, int height = 2) {
        return png("bundle/" + name, width, height, 255, 0, 0);
    }
    // Decodes (a valid PNG) but is wider than the GPU takes.
    bool oversizePng(const std::string& name) {
        // One row keeps the file small: with a limit of 16384 the image is 16385 x 1, or 65540
        // bytes of RGBA.
        return bundlePng(name, Configuration::getInstance()->getMaxTextureSize() + 1, 1);
    }
    std::string bundlePath(const std::string& name) const { return bundle_ + "/" + name; }

    TempDir dir_;
    std::string bundle_;
    Director* director_ = nullptr;
    TextureCache* cache_ = nullptr;
    Texture2D::PixelFormat savedFormat_ = Texture2D::PixelFormat::RGBA8888;
};

}  // namespace wren::test
