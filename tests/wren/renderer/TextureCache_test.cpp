/*
 * Exercises the blocking calls of the texture cache: loading by name, uploading a decoded image,
 * failing, and removing. Results are judged by pointer identity, by reference counts and by the
 * number of textures in the cache's description. Each test starts with an empty cache from the
 * fixture, so the expected counts are absolute.
 */
#include "wren/renderer/TextureCache.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/wren/renderer/TextureCacheFixture.h"
#include "wren/platform/Image.h"

namespace wren {
namespace {

using test::TextureCacheTest;

// The whole text is compared, so a check against it also pins the number of cached textures.
std::string description(int count) {
    return "<TextureCache | Number of textures = " + std::to_string(count) + ">";
}

TEST_F(TextureCacheTest, AddImageLoadsAFileOnceUnderThePathAsPassed) {
    ASSERT_TRUE(bundlePng("a.png", 4, 2));
    EXPECT_EQ(cache_->getDescription(), description(0));

    Texture2D* texture = cache_->addImage("a.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    // The cache holds the creation reference, and nothing else does.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_FALSE(PoolManager::getInstance()->isObjectInPools(texture));

    // The same pointer and a count still at 1 show that the second call made no new entry.
    EXPECT_EQ(cache_->addImage("a.png"), texture);
    EXPECT_EQ(cache_->getDescription(), description(1));
    EXPECT_EQ(cache_->getTextureForKey("a.png"), texture);
    // Keyed by the name as passed: the full path is another key.
    EXPECT_EQ(cache_->getTextureForKey(bundlePath("a.png")), nullptr);
}

TEST_F(TextureCacheTest, AddImageReadsTheWritableCopyFirst) {
    ASSERT_TRUE(bundlePng("skin.png", 2, 2));
    // The sizes differ on purpose: a width of 8 can only come from the writable copy, as the
    // bundled one is 2 wide.
    ASSERT_TRUE(png("writable/skin.png", 8, 1, 0, 255, 0));
    Texture2D* texture = cache_->addImage("skin.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 8);
}

TEST_F(TextureCacheTest, FailedLoadsCacheNothing) {
    ASSERT_TRUE(dir_.write("bundle/garbage.png", "this is no image"));
    ASSERT_TRUE(oversizePng("wide.png"));
    // An empty name, an absent file, bytes that do not decode, and an image that decodes but
    // exceeds the GPU's limit. Each stops the load at a different point, and none may leave an
    // entry.
    for (const char* path : {"", "missing.png", "garbage.png", "wide.png"}) {
        EXPECT_EQ(cache_->addImage(path), nullptr) << path;
    }
    EXPECT_EQ(cache_->getDescription(), description(0));
}

TEST_F(TextureCacheTest, AddImageFromADecodedImage) {
    const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255};
    auto* image = new Image();
    // 2 x 2 pixels of four 8-bit channels make the 16 bytes of the array.
    ASSERT_TRUE(image->initWithRawData(white, sizeof(white), 2, 2, 8));

    Texture2D* texture = cache_->addImage(image, "/wr_2x2_white_image");
    ASSERT_NE(texture, nullptr);
    // One reference for the cache, one handed to the pool.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    EXPECT_TRUE(PoolManager::getInstance()->isObjectInPools(texture));
    EXPECT_EQ(cache_->addImage(image, "/wr_2x2_white_image"), texture);
    EXPECT_EQ(cache_->getTextureForKey("/wr_2x2_white_image"), texture);
    // Gives up the test's own reference from new; the texture stays cached without it.
    image->release();

    // An image that cannot be uploaded leaves no texture without a GL name behind.
    EXPECT_EQ(cache_->addImage(static_cast<Image*>(nullptr), "none"), nullptr);
    EXPECT_EQ(cache_->getTextureForKey("none"), nullptr);
    EXPECT_EQ(cache_->getDescription(), description(1));
}

TEST_F(TextureCacheTest, RemovalByKeyFullPathAndUse) {
    ASSERT_TRUE(bundlePng("kept.png"));
    ASSERT_TRUE(bundlePng("dropped.png"));
    ASSERT_TRUE(bundlePng("byFullPath.png"));

    Texture2D* kept = cache_->addImage("kept.png");
    ASSERT_NE(kept, nullptr);
    // The count is now 2, one for the cache and one for the test, which is what keeps the texture
    // through removeUnusedTextures().
    kept->retain();  // as a sprite would
    ASSERT_NE(cache_->addImage("dropped.png"), nullptr);
    // Stored under its full path, removed by its short name through the fallback.
    ASSERT_NE(cache_->addImage(bundlePath("byFullPath.png")), nullptr);
    EXPECT_NE(cache_->getTextureForKey("byFullPath.png"), nullptr);
    cache_->removeTextureForKey("byFullPath.png");
    EXPECT_EQ(cache_->getTextureForKey(bundlePath("byFullPath.png")), nullptr);
    // Removing a key that was never stored must leave the other entries alone.
    cache_->removeTextureForKey("never.png");

    cache_->removeUnusedTextures();
    EXPECT_EQ(cache_->getTextureForKey("kept.png"), kept);
    EXPECT_EQ(cache_->getTextureForKey("dropped.png"), nullptr);
    EXPECT_EQ(cache_->getDescription(), description(1));

    cache_->removeTextureForKey("kept.png");
    // Removal gives back only the cache's reference, 2 - 1 = 1, so the pointer stays valid until
    // the release below.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(cache_->getDescription(), description(0));
}

TEST_F(TextureCacheTest, WaitForQuitWithoutAsynchronousLoadsReturnsAtOnce) {
    cache_->waitForQuit();
    // A repeated wait must return too; the fixture's TearDown waits once more after this.
    cache_->waitForQuit();
    EXPECT_EQ(cache_->getAsyncPendingCount(), 0);
}

}  // namespace
}  // namespace wren
