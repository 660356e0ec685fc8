/*
 * Renders short texts with Device::getTextureDataForText and judges them by the bitmap's size and
 * by where its non-transparent pixels lie. render() makes the call and scans the pixels, font()
 * builds the definition, and several tests compare one rendering with another, so they need no
 * fixed pixel values. Further tests cover measureText, the lookup of font files and a text texture
 * drawn by a sprite. The FileUtils instance is shared by the process, so the fixture destroys it
 * after each test, and added search paths go with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/wren/nodes/SpriteFixture.h"
#include "wren/nodes/Sprite.h"
#include "wren/platform/Device.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/FontDefinition.h"
#include "wren/platform/linux/SystemFontLinux.h"
#include "wren/renderer/Texture2D.h"

namespace {

using namespace wren;

// A rendered text and where its ink is (rows from the top).
struct Bitmap {
    // Both sizes stay -1 when nothing was rendered, because the call leaves its out values alone
    // on failure.
    int width = -1;
    int height = -1;
    bool premultiplied = false;
    Data data;
    // The bounds start inverted, so the first inked pixel sets all four. A bitmap without ink
    // keeps these values.
    int inkTop = INT_MAX, inkBottom = -1, inkLeft = INT_MAX, inkRight = -1;

    // Four bytes a pixel and no padding between rows: in a bitmap 200 wide, (3, 2) starts at byte
    // (2 * 200 + 3) * 4 = 1612. The coordinates are not checked.
    const uint8_t* at(int x, int y) const { return data.getBytes() + (static_cast<size_t>(y) * width + x) * 4; }
};

Bitmap render(const std::string& text, FontDefinition definition, Device::TextAlign align = Device::TextAlign::TOP_LEFT) {
    Bitmap out;
    out.data = Device::getTextureDataForText(text.c_str(), definition, align, out.width, out.height, out.premultiplied);
    if (out.data.isNull()) return out;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Byte 3 is alpha. Even the faintest edge pixel counts as ink, which is one reason for
            // the small tolerances in the tests.
            if (out.at(x, y)[3] == 0) continue;
            out.inkTop = std::min(out.inkTop, y);
            out.inkBottom = std::max(out.inkBottom, y);
            out.inkLeft = std::min(out.inkLeft, x);
            out.inkRight = std::max(out.inkRight, x);
        }
    }
    return out;
}

// The dimensions keep their defaults, which the tests rely on to mean "no box".
FontDefinition font(int size, const std::string& name = "Helvetica") {
    FontDefinition definition;
    definition.fontName = name;
    definition.fontSize = size;
    return definition;
}

class DeviceTextTest : public ::testing::Test {
protected:
    void TearDown() override { FileUtils::destroyInstance(); }
};

TEST_F(DeviceTextTest, UnboxedTextIsItsMeasuredSize) {
    const Bitmap one = render("A", font(20));
    ASSERT_FALSE(one.data.isNull());
    EXPECT_TRUE(one.premultiplied);
    EXPECT_EQ(one.data.getSize(), int64_t(one.width) * one.height * 4);
    const Bitmap two = render("A\nA", font(20));
    EXPECT_EQ(two.height, 2 * one.height) << "one line height per line";
    EXPECT_EQ(two.width, one.width);
    const Bitmap wide = render("AAAA", font(20));
    // Widths are whole pixels, so the rounding of a single letter counts four times here: were an
    // advance of 13.6 rounded up to 14, this would compare 55 with 56.
    EXPECT_NEAR(wide.width, 4 * one.width, 3);
    EXPECT_EQ(wide.height, one.height);
    // The ink reaches (nearly) both sides: no box around the text.
    EXPECT_LE(wide.inkLeft, 2);
    EXPECT_GE(wide.inkRight, wide.width - 3);
    EXPECT_GE(one.height, 20);
    EXPECT_LE(one.height, 26);
}

TEST_F(DeviceTextTest, BoxedTextFillsTheBoxAndCentresItsInk) {
    // The unboxed height is that of the line itself, needed below to work out how much of the box
    // is left free.
    const Bitmap measured = render("Hi", font(20));
    FontDefinition boxed = font(20);
    boxed.dimensions = Size(200, 100);
    const Bitmap top = render("Hi", boxed, Device::TextAlign::TOP);
    const Bitmap centre = render("Hi", boxed, Device::TextAlign::CENTER);
    const Bitmap bottom = render("Hi", boxed, Device::TextAlign::BOTTOM);
    ASSERT_EQ(top.width, 200);
    ASSERT_EQ(top.height, 100);
    EXPECT_EQ(centre.width, 200);
    EXPECT_EQ(centre.height, 100);
    EXPECT_EQ(centre.inkTop - top.inkTop, (100 - measured.height) / 2);
    EXPECT_EQ(bottom.inkTop - top.inkTop, 100 - measured.height);
    // Centred across as well.
    const int left = centre.inkLeft, right = 200 - 1 - centre.inkRight;
    // inkRight is the last inked column, so with 109 there are 200 - 1 - 109 = 90 blank columns to
    // its right. The letters' own side gaps differ, hence the tolerance.
    EXPECT_NEAR(left, right, 3);
}

TEST_F(DeviceTextTest, LongTextWrapsAtWordsInTheBox) {
    FontDefinition boxed = font(20);
    // A height of 0 leaves the height open: the text wraps at 120 and the bitmap grows to fit its
    // lines.
    boxed.dimensions = Size(120, 0);
    const Bitmap line = render("word", font(20));
    const Bitmap wrapped = render("word word word word", boxed);
    EXPECT_EQ(wrapped.width, 120);
    EXPECT_EQ(wrapped.height, 2 * line.height) << "two words a line";
}

// The measure lays the text out as the bitmap does: every line its width wraps, the
// whole ones its height shows, the size of those.
TEST_F(DeviceTextTest, MeasureCountsTheLinesABoxCuts) {
    const Bitmap line = render("word", font(20));
    struct Row {
        const char* why;
        std::string text;
        Size box;
        int lines, shown;
        int width, height;  // -1: not checked
    };
    // In the fourth row the box has 4 pixels left below its first line, so two lines are counted
    // but one is shown, and the measured height is that one line's, not the box's. The fifth row
    // goes the other way: one line is shown even though it is higher than the box.
    const Row rows[] = {
        {"no box: one line", "word", Size(0, 0), 1, 1, line.width, line.height},
        {"paragraphs, no box", "word\nword\nword", Size(0, 0), 3, 3, line.width, 3 * line.height},
        {"two words a line, room for both", "word word word word", Size(120, 2 * line.height), 2, 2, -1, 2 * line.height},
        {"two words a line, room for one", "word word word word", Size(120, line.height + 4), 2, 1, -1, line.height},
        {"a box lower than a line still shows one", "word", Size(200, 8), 1, 1, line.width, line.height},
        {"nothing", "", Size(0, 0), 1, 1, 0, line.height},
    };
    for (const Row& row : rows) {
        FontDefinition definition = font(20);
        definition.dimensions = row.box;
        const Device::TextLines measured = Device::measureText(row.text.c_str(), definition);
        EXPECT_EQ(measured.lines, row.lines) << row.why;
        EXPECT_EQ(measured.shown, row.shown) << row.why;
        if (row.width >= 0) {
            EXPECT_NEAR(measured.size.width, row.width, 1) << row.why;
        }
        EXPECT_EQ(measured.size.height, row.height) << row.why;
    }
}

TEST_F(DeviceTextTest, StrokeGrowsTheBitmapAndStaysPremultiplied) {
    const Bitmap plain = render("Ag", font(30));
    FontDefinition stroked = font(30);
    stroked.fontFillColor = Color3B(200, 100, 50);
    stroked.strokeEnabled = true;
    stroked.strokeColor = Color3B(10, 220, 90);
    stroked.strokeSize = 1.5f;
    const Bitmap out = render("Ag", stroked);
    // Four more pixels in each direction are 2 whole ones on every side for a stroke of 1.5.
    EXPECT_EQ(out.width, plain.width + 4);
    EXPECT_EQ(out.height, plain.height + 4);
    int strokePixels = 0;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = out.at(x, y);
            // In premultiplied pixels no colour can exceed alpha: 220 at alpha 128 is stored as
            // about 110. The assertion ends the test at the first bad pixel instead of reporting
            // thousands.
            ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]) << "at " << x << "," << y;
            // Green tells the stroke from the fill: the stroke has 210 more green than red, still
            // about 83 at alpha 101, while the fill has less green than red.
            if (p[3] > 100 && p[1] > p[0] + 60) ++strokePixels;
        }
    }
    EXPECT_GT(strokePixels, 10) << "the stroke shows in its own colour";
}

// Fonts stay open between texts with the letters they rendered: whatever was drawn in
// between (a stroked text, more letters than are kept), a text comes out byte for byte
// as a freshly opened font draws it.
TEST_F(DeviceTextTest, TextsComeOutTheSameFromKeptFonts) {
    const std::string text = "Kept fonts: AVATAR gjq 0123";
    // A test run earlier in the same process may have left this font open; the reference must not
    // come from a kept one.
    platform::forgetFontFiles();
    const Bitmap fresh = render(text, font(18));
    ASSERT_FALSE(fresh.data.isNull());
    // Given both ends of both buffers, std::equal also answers false for different lengths instead
    // of reading past the shorter one.
    auto same = [&](const Bitmap& b) {
        return b.width == fresh.width && b.height == fresh.height &&
               std::equal(b.data.getBytes(), b.data.getBytes() + b.data.getSize(), fresh.data.getBytes(),
                          fresh.data.getBytes() + fresh.data.getSize());
    };
    EXPECT_TRUE(same(render(text, font(18)))) << "again at once";

    FontDefinition stroked = font(18);
    stroked.strokeEnabled = true;
    stroked.strokeSize = 2.0f;
    ASSERT_FALSE(render(text, stroked).data.isNull());
    EXPECT_TRUE(same(render(text, font(18)))) << "after a stroked text in the same font";

    std::string many;
    for (char32_t c = 0x4E00; c < 0x4E00 + 700; ++c) {
        // Letters from U+0800 to U+FFFF take three bytes in UTF-8: U+4E00 becomes E4 B8 80. The
        // closing 0 ends the string for the append below.
        char utf8[4] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F)), 0};
        many += utf8;
    }
    ASSERT_FALSE(render(many, font(18)).data.isNull());
    EXPECT_TRUE(same(render(text, font(18)))) << "after more letters than a font keeps";
    for (int size = 8; size < 20; ++size) render("x", font(size));
    EXPECT_TRUE(same(render(text, font(18)))) << "after more fonts than are kept open";
}

TEST_F(DeviceTextTest, FontFileFoundByItsBaseName) {
    test::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("fonts")));
    // A monospaced font under a name of its own: the widths of the rendered text then tell whether
    // this file or the fallback was used.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", dir.file("fonts/Title.ttf"));
    FileUtils::getInstance()->addSearchPath(dir.path());

    const Bitmap title = render("iiii", font(20, "fonts/Title.ttf"));
    const Bitmap mono = render("iiii", font(20, "DejaVuSansMono"));
    const Bitmap fallback = render("iiii", font(20, "NoSuchFont"));
    ASSERT_FALSE(title.data.isNull());
    EXPECT_EQ(title.width, mono.width);
    EXPECT_GT(title.width, fallback.width) << "monospaced i is wider than DejaVu Sans's";
}

// Names once looked up are remembered, but only for the folders they were looked up
// in: a font added with a search path is found, and goes with it.
TEST_F(DeviceTextTest, FontLookupsFollowTheFolders) {
    test::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("fonts")));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", dir.file("fonts/Title.ttf"));
    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> before = files->getSearchPaths();
    EXPECT_EQ(platform::findFontFile("Title"), "");
    EXPECT_EQ(platform::findFontFile("Title"), "") << "remembered as missing";
    files->addSearchPath(dir.path());
    EXPECT_EQ(platform::findFontFile("Title"), dir.file("fonts/Title.ttf"));
    // The path found a moment ago must not be answered from memory once its folder is no longer
    // searched.
    files->setSearchPaths(before);
    EXPECT_EQ(platform::findFontFile("Title"), "");
    // The given folder is the parent of fonts/, so the file has to be found in a subfolder.
    platform::setSystemFontFolders({dir.path()});
    EXPECT_EQ(platform::findFontFile("Title"), dir.file("fonts/Title.ttf")) << "among the device's fonts";
    EXPECT_EQ(platform::findFontFile("DejaVuSans"), "") << "the usual folders are no longer looked in";
    // An empty list brings the usual folders back. TearDown resets only FileUtils, so this test
    // has to restore the font folders itself for those that follow.
    platform::setSystemFontFolders({});
    EXPECT_NE(platform::findFontFile("DejaVuSans"), "");
}

TEST_F(DeviceTextTest, LettersMissingFromTheFontComeFromTheCJKFont) {
    const Bitmap cjk = render("中", font(30));
    ASSERT_FALSE(cjk.data.isNull());
    // A full-width letter advances by one em, which is 30 pixels at size 30.
    EXPECT_EQ(cjk.width, 30) << "a full-width letter";
    EXPECT_GT(cjk.inkRight - cjk.inkLeft, 20);
}

TEST_F(DeviceTextTest, NothingToRender) {
    // No rendering gives a size of -7, so any write to these shows up in the checks below.
    int width = -7, height = -7;
    bool premultiplied = false;
    EXPECT_TRUE(Device::getTextureDataForText(nullptr, font(20), Device::TextAlign::CENTER, width, height, premultiplied)
                    .isNull());
    EXPECT_EQ(width, -7);
    EXPECT_TRUE(Device::getTextureDataForText("x", font(0), Device::TextAlign::CENTER, width, height, premultiplied)
                    .isNull());
    // A side above 32767 cannot be handed on as a 16-bit value.
    FontDefinition huge = font(20);
    huge.dimensions = Size(40000, 10);
    EXPECT_TRUE(
        Device::getTextureDataForText("x", huge, Device::TextAlign::CENTER, width, height, premultiplied).isNull());
    // The first height past the limit, now with a small width, so that each side is checked on its
    // own.
    huge.dimensions = Size(10, 32768);
    EXPECT_TRUE(
        Device::getTextureDataForText("x", huge, Device::TextAlign::CENTER, width, height, premultiplied).isNull());
    EXPECT_EQ(width, -7) << "out values untouched";
    EXPECT_EQ(height, -7);
}

class TextTextureTest : public test::SpriteTest {};

TEST_F(TextTextureTest, TextTextureDrawsItsFillColour) {
    FontDefinition definition = font(60);
    definition.fontFillColor = Color3B(255, 0, 0);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithString("\u2588", definition));  // a full block
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    // An empty text is refused, and the red pixel read at the end shows that the refusal leaves
    // the earlier texture in place.
    EXPECT_FALSE(texture->initWithString("", definition));
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Gives up the reference that came with new. This has to wait until the sprite has taken the
    // texture.
    texture->release();
    sprite->setPosition(Vec2(300, 300));
    // Not the render() above, which takes a text and a FontDefinition: this one draws the sprite
    // for rgbaAt to read.
    render(sprite);
    EXPECT_EQ(rgbaAt(300, 300), (test::Color{255, 0, 0, 255}));
}

}  // namespace
