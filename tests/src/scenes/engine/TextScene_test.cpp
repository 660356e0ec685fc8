/*
 * Runs the program's text scene for three frames and counts pixels of the expected ink in its
 * screenshot. Each kind of text has its own horizontal band, and a line passes when enough pixels
 * in its band match a colour test. Minimum counts are used rather than exact pixels, which leaves
 * room for differences in glyph shapes and smoothing.
 */
#include "src/scenes/engine/TextScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::Picture;
using Pixel = std::array<uint8_t, 4>;

// Pixels of the band `y` +- 30 points (scene coordinates) for which `test` holds.
int countInBand(const Picture& picture, float y, const std::function<bool(const Pixel&)>& test) {
    int count = 0;
    // Covers 60 rows, the upper bound left out: for y = 100, rows 70 to 129.
    for (float row = y - 30; row < y + 30; ++row) {
        for (int x = 0; x < picture.width; ++x) {
            if (test(picture.atScene(static_cast<float>(x), row))) ++count;
        }
    }
    return count;
}

// The bytes are promoted to int before the subtraction, so it cannot wrap: 10 against 40 gives
// -30, a distance of 30, which is within the default tolerance.
bool near(uint8_t value, uint8_t target, int tolerance = 40) { return std::abs(value - target) <= tolerance; }

TEST(TextSceneProgram, ShowsEveryKindOfText) {
    // A machine that cannot draw fails this test; it is not skipped.
    ASSERT_TRUE(canDraw()) << "no headless OpenGL ES 2 context";
    wren::test::TempDir dir;
    // Set before the run so that what the scene writes goes into the test's temporary folder.
    wren::FileUtilsLinux::setWritableFolder(dir.file("writable"));
    Picture picture;
    std::string errors;
    ASSERT_TRUE(skyfort::test::runScene("text", 3, dir.file("text.png"), picture, errors)) << errors;
    wren::FileUtilsLinux::setWritableFolder("");

    const Pixel clear = skyfort::test::clearColour();
    auto white = [](const Pixel& p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; };
    // The returned test keeps its own copy of the colour, because it outlives this call inside the
    // table below.
    auto like = [](wren::Color3B c) {
        return [c](const Pixel& p) { return near(p[0], c.r) && near(p[1], c.g) && near(p[2], c.b); };
    };
    struct Row {
        const char* name;
        float y;
        std::function<bool(const Pixel&)> test;
        int atLeast;
    };
    // Letters and their effect share a band but are counted separately, so plain white text
    // without its outline, shadow or glow still fails. The glow test's limit on blue keeps the
    // white letters, with blue above 230, out of its count.
    const Row rows[] = {
        {"outlined text: white letters", TextScene::kOutlineY, white, 300},
        {"outlined text: its outline", TextScene::kOutlineY, like(wren::Color3B(TextScene::kOutlineColor)), 300},
        {"shadowed text: white letters", TextScene::kShadowY, white, 300},
        {"shadowed text: its shadow", TextScene::kShadowY, like(wren::Color3B(TextScene::kShadowColor)), 200},
        {"glowing text: white letters", TextScene::kGlowY, white, 300},
        {"glowing text: the glow",
         TextScene::kGlowY, [](const Pixel& p) { return p[0] > 80 && p[2] < 170; }, 100},
        {"bitmap font", TextScene::kBitmapFontY, like(TextScene::kBitmapFontInk), 1000},
        {"char map", TextScene::kCharMapY, like(TextScene::kCharMapInk), 1000},
        {"system font with CJK", TextScene::kSystemFontY, like(wren::Color3B(TextScene::kSystemFontColor)), 500},
    };
    for (const Row& row : rows) {
        // Not fatal, so all rows are checked and each failure names its kind of text.
        EXPECT_GE(countInBand(picture, row.y, row.test), row.atLeast) << row.name;
    }
    // The CJK letters stand left of the Latin ones: ink in the row's left half too.
    int cjk = 0;
    // Stops 60 pixels short of the middle: in a picture 1136 wide, x stays below 508.
    for (float y = TextScene::kSystemFontY - 20; y < TextScene::kSystemFontY + 20; ++y) {
        for (int x = 0; x < picture.width / 2 - 60; ++x) {
            if (like(wren::Color3B(TextScene::kSystemFontColor))(picture.atScene(static_cast<float>(x), y))) ++cjk;
        }
    }
    EXPECT_GT(cjk, 200);
    // The frame rate at the bottom left: light digits on the clear colour.
    int digits = 0;
    for (float y = 0; y < 32; ++y) {
        for (float x = 0; x < 48; ++x) {
            const Pixel p = picture.atScene(x, y);
            // A pixel must differ from the clear colour and also be bright in red, so faint
            // smoothing around the digits is not counted.
            if (p != clear && p[0] > 150) ++digits;
        }
    }
    EXPECT_GT(digits, 40) << "frame-rate digits";
}

}  // namespace
