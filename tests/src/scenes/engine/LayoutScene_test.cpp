/*
 * Guards the layout scene's sample assets and the screen drawn from them. The first test rebuilds
 * the images and the binary layout in memory and compares them with the files under assets/,
 * writing them there first when asked to. The second runs the program once per layout form and
 * probes single pixels of its screenshot. Both forms face the same probes, so the JSON and binary
 * layouts must give the same screen at those points.
 */
#include "src/scenes/engine/LayoutScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/src/app/ProgramFixture.h"
#include "tests/support/BinaryLayoutEncoder.h"
#include "tests/support/TempDir.h"
#include "wren/platform/linux/GLContext.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::Picture;
using Pixel = std::array<uint8_t, 4>;
using S = LayoutScene;

std::string sample(const std::string& name) { return std::string(SKYFORT_SOURCE_DIR) + "/assets/" + name; }

// Returns the whole file as raw bytes, or an empty string if it cannot be opened. A missing file
// therefore shows up as a failed comparison in the caller.
std::string readFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// One single-coloured image to generate; the name is relative to assets/, which sample() puts in
// front.
struct SampleImage {
    const char* name;
    int width;
    int height;
    wren::Color4B colour;
};
// Sizes and colours come from the scene's constants, so changing one of those makes the stored
// image stale until the samples are written again.
const SampleImage kImages[] = {
    {"datafiles/ui/sample/image/badge.png", S::kBadgeSize, S::kBadgeSize, S::kBadgeColor},
    {"datafiles/ui/sample/image/bar.png", S::kBarWidth, S::kBarHeight, S::kBarColor},
    {"datafiles/ui/sample/image/button.png", S::kButtonWidth, S::kButtonHeight, S::kButtonColor},
};

// The sample's images and binary twin are made here from the scene's constants and the
// JSON layout. SKYFORT_WRITE_SAMPLES=1 writes them into assets/; otherwise the files
// there must be what would be written.
TEST(LayoutSceneSamples, ImagesAndBinaryTwinAreMadeFromTheirSources) {
    // The variable's presence alone turns writing on; its value is not looked at, so even 0 writes
    // the files.
    const bool write = std::getenv("SKYFORT_WRITE_SAMPLES") != nullptr;
    const std::string twin = wren::test::encodeBinaryLayout(readFile(sample(S::kJsonLayout)), {.compress = true});
    for (const SampleImage& image : kImages) {
        // Four bytes per pixel, each pixel the same colour. The casts come before the
        // multiplication so that it is done in size_t.
        std::vector<uint8_t> rgba(size_t(image.width) * size_t(image.height) * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = image.colour.r;
            rgba[i + 1] = image.colour.g;
            rgba[i + 2] = image.colour.b;
            rgba[i + 3] = image.colour.a;
        }
        if (write) {
            ASSERT_TRUE(wren::platform::writePNG(sample(image.name), image.width, image.height, rgba.data()));
        }
        // Read back in both modes: after a write this also proves that the PNG file returns
        // exactly the bytes that went in.
        Picture picture;
        ASSERT_TRUE(skyfort::test::readPNG(sample(image.name), picture)) << image.name;
        EXPECT_EQ(picture.width, image.width) << image.name;
        EXPECT_EQ(picture.height, image.height) << image.name;
        EXPECT_EQ(picture.rgba, rgba) << image.name << ": run with SKYFORT_WRITE_SAMPLES=1 to remake it";
    }
    if (write) {
        // Opening with "wb" empties the file first, so a shorter twin leaves no tail of the old
        // one.
        FILE* f = std::fopen(sample(S::kBinaryLayout).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(twin.data(), 1, twin.size(), f);
        std::fclose(f);
    }
    // Compared inside EXPECT_TRUE so that a mismatch prints the message below instead of two dumps
    // of binary data.
    EXPECT_TRUE(readFile(sample(S::kBinaryLayout)) == twin)
        << S::kBinaryLayout << " is not the encoding of " << S::kJsonLayout
        << ": run with SKYFORT_WRITE_SAMPLES=1 to remake it";
}

// `skyfort --headless --scene layout[-binary] --frames 3 --screenshot F.png`, read back.
class LayoutSceneProgram : public ::testing::TestWithParam<const char*> {};

// The parameter is the scene name handed to the program.
TEST_P(LayoutSceneProgram, ShowsTheSampleScreen) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(skyfort::test::runScene(GetParam(), 3, dir.file("layout.png"), picture, errors)) << errors;
    ASSERT_EQ(picture.width, 1136);
    ASSERT_EQ(picture.height, 640);
    // The screenshot is compared as opaque, so alpha is set to 255 whatever the constant holds.
    auto rgb = [](wren::Color4B c) { return Pixel{c.r, c.g, c.b, 255}; };
    const Pixel panel{S::kPanelColor.r, S::kPanelColor.g, S::kPanelColor.b, 255};
    struct Probe {
        const char* what;
        float x, y;
        Pixel expected;
    };
    // The bar's position is its centre; its left edge is half a width away. The probes 3 units
    // either side of the middle pin the fill at one half.
    const float barLeft = S::kBar.x - S::kBarWidth / 2.0f;
    const Probe probes[] = {
        {"panel", 900, 600, panel},
        {"panel, lower left", 4, 4, panel},
        {"badge", S::kBadge.x, S::kBadge.y, rgb(S::kBadgeColor)},
        {"beside the badge", S::kBadge.x + S::kBadgeSize, S::kBadge.y, panel},
        {"bar, first quarter", barLeft + S::kBarWidth * 0.25f, S::kBar.y, rgb(S::kBarColor)},
        {"bar, just before half", barLeft + S::kBarWidth * 0.5f - 3, S::kBar.y, rgb(S::kBarColor)},
        {"bar, past half", barLeft + S::kBarWidth * 0.5f + 3, S::kBar.y, panel},
        {"bar, last quarter", barLeft + S::kBarWidth * 0.75f, S::kBar.y, panel},
        {"button, left part", S::kButton.x - S::kButtonWidth * 0.4f, S::kButton.y, rgb(S::kButtonColor)},
        {"above the button", S::kButton.x, S::kButton.y + S::kButtonHeight, panel},
        {"the design's right edge, at the window's", 956, 320, panel},
    };
    // The 960 x 640 design stretched over the 1136 x 640 window.
    const float across = 1136.0f / 960.0f;
    // Only x is stretched, as design and window are both 640 high. The probe at 956 lands at 956 *
    // 1.1833 = 1131, just inside the 1136-pixel window, so a design left unstretched would miss
    // it.
    for (const Probe& p : probes) {
        EXPECT_EQ(picture.atScene(p.x * across, p.y), p.expected) << p.what << " at (" << p.x << ", " << p.y << ")";
    }
}

// The generator supplies the test names because GoogleTest does not allow the hyphen of
// "layout-binary" in one.
INSTANTIATE_TEST_SUITE_P(BothForms, LayoutSceneProgram, ::testing::Values("layout", "layout-binary"),
                         [](const auto& info) { return std::string(info.param) == "layout" ? "Json" : "Binary"; });

}  // namespace
