/*
 * Checks how sprite sheets are parsed and how the frame cache loads, shares and drops their
 * frames. The first two tests feed braced text straight to the parsers and need no GL; the rest
 * use a fixture with textures. Sheets reach the cache either as files written to a temporary
 * folder or as dictionaries passed with a texture. The cache is a singleton, so frames left in it
 * would affect later loads unless it is destroyed, which the fixture does after the test.
 */
#include <gtest/gtest.h>

#include "tests/wren/nodes/SpriteSheetFixture.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/renderer/Texture2D.h"

namespace wren {
namespace {

using test::kSheetFrames;
using test::SheetFrame;

TEST(BracedValues, PairsParseOnlyWhenWellFormed) {
    struct Case {
        const char* text;
        Vec2 expected;
    };
    // Malformed text gives zero for both numbers, even where one of them could be read, as in
    // "{1,}". The long fraction shows that digits are cut: 0.123456789 and 0.1234567 lie about
    // twelve float steps apart, and EXPECT_FLOAT_EQ forgives four, so the full value would fail.
    const Case cases[] = {
        {"{3.5,-2}", Vec2(3.5f, -2)},
        {" {1, 2} ", Vec2(1, 2)},
        {"{0.123456789,1}", Vec2(0.1234567f, 1)},
        {"{1,2,3}", Vec2(0, 0)},
        {"{1,}", Vec2(0, 0)},
        {"{,2}", Vec2(0, 0)},
        {"{}", Vec2(0, 0)},
        {"1,2", Vec2(0, 0)},
        {"}{", Vec2(0, 0)},
        {"{{1,2}", Vec2(0, 0)},
        {"", Vec2(0, 0)},
    };
    // The same text goes through the point and the size parser, which must agree on what is well
    // formed.
    for (const Case& c : cases) {
        const Vec2 p = pointFromText(c.text);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.text;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.text;
        const Size s = sizeFromText(c.text);
        EXPECT_FLOAT_EQ(s.width, c.expected.x) << c.text;
    }
}

TEST(BracedValues, RectanglesNeedThreeClosingBraces) {
    struct Case {
        const char* text;
        Rect expected;
    };
    // A rectangle is read whole or not at all: a missing outer brace, a missing comma between the
    // pairs or a pair with one number gives an empty one. Spaces around the pairs are accepted.
    const Case cases[] = {
        {"{{10,20},{30,40}}", Rect(10, 20, 30, 40)},
        {"{ {1,2} , {3,4} }", Rect(1, 2, 3, 4)},
        {"{{10,20},{30,40}", Rect()},
        {"{{10,20}{30,40}}", Rect()},
        {"{{10,20},{30}}", Rect()},
        {"", Rect()},
    };
    for (const Case& c : cases) EXPECT_EQ(rectFromText(c.text), c.expected) << c.text;
}

class SpriteFrameCacheTest : public test::SpriteTest {};

TEST_F(SpriteFrameCacheTest, EveryFormatLoadsItsFramesInPixelsAndPoints) {
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const std::string sheet = test::writeSheet(dir_, "sheet" + std::to_string(format), format);
        // Fetched again in each round, because the instance is destroyed at the end of the last
        // one.
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        cache->addSpriteFramesWithFile(sheet);
        EXPECT_TRUE(cache->isSheetLoaded(sheet));

        for (const SheetFrame& f : kSheetFrames) {
            SpriteFrame* frame = cache->getSpriteFrameByName(f.name);
            // Formats 0 and 1 yield no frame for a rotated entry, so the checks below, which read
            // the frame, have to be passed over.
            if (f.rotated && format < 2) {
                EXPECT_EQ(frame, nullptr) << f.name;
                continue;
            }
            ASSERT_NE(frame, nullptr) << f.name;
            EXPECT_EQ(frame->getRectInPixels(), f.rect) << f.name;
            EXPECT_EQ(frame->getRect(), f.rect) << f.name;  // content scale factor 1
            EXPECT_EQ(frame->isRotated(), f.rotated) << f.name;
            EXPECT_EQ(frame->getOffsetInPixels(), f.offset) << f.name;
            EXPECT_EQ(frame->getOriginalSizeInPixels(), f.original) << f.name;
            ASSERT_NE(frame->getTexture(), nullptr);
            EXPECT_EQ(frame->getTexture()->getPixelsWide(), 64);
        }
        // Aliases exist in format 3 only.
        SpriteFrame* alias = cache->getSpriteFrameByName("red_alias");
        if (format == 3) {
            // An alias leads to the very same frame object, not to a copy.
            EXPECT_EQ(alias, cache->getSpriteFrameByName("red"));
        } else {
            EXPECT_EQ(alias, nullptr);
        }
        EXPECT_EQ(cache->getSpriteFrameByName("no such frame"), nullptr);
        // A cached frame is not replaced by a later load, so without this the next format would be
        // checked against frames of this one.
        SpriteFrameCache::destroyInstance();
    }
}

TEST_F(SpriteFrameCacheTest, SheetsLoadOnceAndUnusedFramesCanComeBack) {
    const std::string sheet = test::writeSheet(dir_, "once", 2);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(sheet);
    const size_t count = cache->getSpriteFrameCount();
    EXPECT_EQ(count, 4u);
    SpriteFrame* red = cache->getSpriteFrameByName("red");
    // Loading a sheet a second time must keep the existing objects, since callers may hold
    // pointers to them.
    cache->addSpriteFramesWithFile(sheet);
    EXPECT_EQ(cache->getSpriteFrameByName("red"), red);

    // Hold one frame; the others are removed and the sheet may load again.
    SpriteFrame* held = cache->getSpriteFrameByName("flip");
    held->retain();
    // Autoreleased references still waiting in the pool would make the other frames look used.
    // Clearing it leaves them to the cache alone, while flip has the test's extra reference. The
    // pointer in red must not be read after the removal.
    pool_.clear();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameCount(), 1u);
    EXPECT_FALSE(cache->isSheetLoaded(sheet));
    // Removing unused frames cleared the loaded mark, so this call reads the sheet again and fills
    // in the three missing frames.
    cache->addSpriteFramesWithFile(sheet);
    EXPECT_EQ(cache->getSpriteFrameCount(), count);
    EXPECT_EQ(cache->getSpriteFrameByName("flip"), held);  // never replaced

    // Unlike the removal of unused frames, this drops flip although it is still held. The count of
    // 1 is the reference taken by the test, released below.
    cache->removeSpriteFramesFromFile(sheet);
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held->release();
}

TEST_F(SpriteFrameCacheTest, MissingTextureLeavesTheSheetUnloaded) {
    const std::string plist = dir_.file("lonely.plist");
    FileUtils::getInstance()->writeToFile(test::sheetMap(1, "absent.png"), plist);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // A sheet whose texture cannot be loaded adds no frames and is not marked as loaded.
    cache->addSpriteFramesWithFile(plist);
    EXPECT_FALSE(cache->isSheetLoaded(plist));
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);

    // Without "textureFileName" the texture is the sheet's name with ".png",
    // cut at the last dot anywhere in the name.
    ASSERT_TRUE(dir_.write("ui/icons.hd/placeholder", ""));  // makes the folders
    // The sheet name "ui/icons.hd/a" has its last dot in the folder name, so the cut leaves
    // "ui/icons" and the texture is looked for at "ui/icons.png", beside the folder.
    test::writeSheet(dir_, "ui/icons", 0);
    FileUtils::getInstance()->writeToFile(test::sheetMap(0), dir_.file("ui/icons.hd/a"));
    cache->addSpriteFramesWithFile(dir_.file("ui/icons.hd/a"));
    EXPECT_TRUE(cache->isSheetLoaded(dir_.file("ui/icons.hd/a")));
    EXPECT_NE(cache->getSpriteFrameByName("red"), nullptr);
}

TEST_F(SpriteFrameCacheTest, MalformedSheetsAreIgnored) {
    Texture2D* texture = makeTexture(test::Pixels(4, 4));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ValueMap noFrames;
    noFrames["metadata"] = Value(ValueMap{{"format", Value(2)}});
    cache->addSpriteFramesWithDictionary(noFrames, texture);
    // Starts from a complete sheet and changes the format alone, so that 7 is the sole reason for
    // the refusal.
    ValueMap badFormat = test::sheetMap(2);
    badFormat["metadata"] = Value(ValueMap{{"format", Value(7)}});
    cache->addSpriteFramesWithDictionary(badFormat, texture);
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);

    // A malformed value zeroes that field only.
    ValueMap frame{{"frame", Value("{{1,2},{3,4}")}, {"offset", Value("{5,6}")}, {"sourceSize", Value("{7,8}")}};
    ValueMap sheet{{"frames", Value(ValueMap{{"odd", Value(frame)}})},
                   {"metadata", Value(ValueMap{{"format", Value(1)}})}};
    cache->addSpriteFramesWithDictionary(sheet, texture);
    SpriteFrame* odd = cache->getSpriteFrameByName("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getRectInPixels(), Rect());
    EXPECT_EQ(odd->getOffsetInPixels(), Vec2(5, 6));
}

TEST_F(SpriteFrameCacheTest, FramesKeepPixelsAndPointsAndCopyThemselves) {
    Texture2D* texture = makeTexture(test::Pixels(64, 32));
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 64, 32), true, Vec2(2, 4), Size(70, 40));
    // The clone is a new object that shares the texture. The offset and size come back in points
    // with the numbers given, as the content scale factor is 1.
    SpriteFrame* copy = frame->clone();
    EXPECT_NE(copy, frame);
    EXPECT_EQ(copy->getTexture(), texture);
    EXPECT_EQ(copy->getRectInPixels(), frame->getRectInPixels());
    EXPECT_TRUE(copy->isRotated());
    EXPECT_EQ(copy->getOffset(), Vec2(2, 4));
    EXPECT_EQ(copy->getOriginalSize(), Size(70, 40));
}

}  // namespace
}  // namespace wren
