#include "src/scenes/engine/WidgetsScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::Picture;
using Pixel = std::array<uint8_t, 4>;

Pixel pixel(wren::Color4B c) { return {c.r, c.g, c.b, c.a}; }
Pixel pixel(wren::Color3B c) { return {c.r, c.g, c.b, 255}; }

// Within a few steps per channel: gradients are interpolated per pixel.
bool near(const Pixel& a, const Pixel& b, int tolerance) {
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > tolerance) return false;
    }
    return true;
}

std::string text(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

// `skyfort --headless --scene widgets --frames 3 --screenshot F.png`, read back.
class WidgetsSceneProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
        std::string errors;
        ASSERT_TRUE(skyfort::test::runScene("widgets", 3, dir_.file("widgets.png"), picture_, errors)) << errors;
        EXPECT_TRUE(errors.empty()) << errors;
        ASSERT_EQ(picture_.width, 1136);
        ASSERT_EQ(picture_.height, 640);
    }
    Pixel at(float x, float y) const { return picture_.atScene(x, y); }
    // Pixels of the box (scene points) for which `test` holds.
    template <typename Test>
    int count(const wren::Rect& box, Test test) const {
        int n = 0;
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y) {
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
                if (test(at(static_cast<float>(x), static_cast<float>(y)))) ++n;
            }
        }
        return n;
    }
    void expectAt(float x, float y, const Pixel& expected, int tolerance, const char* what) const {
        const Pixel got = at(x, y);
        EXPECT_TRUE(near(got, expected, tolerance))
            << what << " at (" << x << ", " << y << "): " << text(got) << ", expected " << text(expected);
    }

    wren::test::TempDir dir_;
    Picture picture_;
};

TEST_F(WidgetsSceneProgram, PanelAndClippedLayout) {
    using S = WidgetsScene;
    // The gradient runs from the top colour down to the bottom one, inside the panel only.
    const wren::Rect& p = S::kPanel;
    expectAt(1000, p.getMaxY() - 1, pixel(S::kPanelTop), 3, "panel top");
    expectAt(1000, p.getMinY() + 1, pixel(S::kPanelBottom), 3, "panel bottom");
    expectAt(5, 5, skyfort::test::clearColour(), 0, "outside the panel");

    // The image inside the stencil box, its overhang cut off.
    const wren::Rect& c = S::kClip;
    expectAt(c.getMinX() + 20, c.getMinY() + 20, pixel(S::kTileColors[2]), 0, "clipped image, lower left");
    expectAt(c.getMinX() + 200, c.getMinY() + 200, pixel(S::kTileColors[1]), 0, "clipped image, upper right");
    expectAt(c.getMaxX() - 2, c.getMinY() + 100, pixel(S::kTileColors[3]), 0, "clipped image, right edge");
    const Pixel beyond = at(c.getMaxX() + 30, c.getMinY() + 100);
    EXPECT_FALSE(near(beyond, pixel(S::kTileColors[3]), 30)) << "the overhang is drawn: " << text(beyond);
    const Pixel above = at(c.getMinX() + 100, c.getMaxY() + 30);
    EXPECT_FALSE(near(above, pixel(S::kTileColors[0]), 30)) << "the overhang is drawn: " << text(above);
}

TEST_F(WidgetsSceneProgram, ButtonsBoxSliderBarAndScale9Image) {
    using S = WidgetsScene;
    // Buttons 200 x 64, centred across the column, 32 apart from its top down.
    const wren::Rect& b = S::kButtons;
    const float centreX = b.getMinX() + b.size.width / 2;
    const float firstY = b.getMaxY() - 32 - 32;
    const float secondY = firstY - 64 - 32;
    auto white = [](const Pixel& p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; };
    auto black = [](const Pixel& p) { return p[0] < 30 && p[1] < 30 && p[2] < 30; };
    for (float y : {firstY, secondY}) {
        // The title: white letters outlined in black across the middle, none at the ends.
        const wren::Rect middle(centreX - 60, y - 20, 120, 40);
        EXPECT_GT(count(middle, white), 40) << "title at y " << y;
        EXPECT_GT(count(middle, black), 40) << "title outline at y " << y;
        EXPECT_EQ(count(wren::Rect(centreX - 98, y - 30, 20, 60), white), 0) << "title at y " << y;
        expectAt(centreX - 90, y, pixel(S::kButtonColor), 0, "button");
        expectAt(centreX + 90, y + 20, pixel(S::kButtonColor), 0, "button");
        expectAt(centreX - 99, y, Pixel{20, 90, 40, 255}, 0, "button frame");
    }

    // The ticked box: the cross over the box.
    expectAt(S::kCheckBox.x, S::kCheckBox.y, pixel(S::kCrossColor), 0, "cross");
    expectAt(S::kCheckBox.x - 18, S::kCheckBox.y + 18, pixel(S::kBoxColor), 0, "box");

    // Slider at half: progress to the ball, the bar after it, the ball on the middle.
    expectAt(S::kSlider.x + 40, S::kSlider.y + 8, pixel(S::kSliderProgressColor), 0, "progress");
    expectAt(S::kSlider.x + 280, S::kSlider.y + 8, pixel(S::kSliderBarColor), 0, "bar");
    expectAt(S::kSlider.x + 160, S::kSlider.y + 8, pixel(S::kBallColor), 0, "ball");

    // Loading bar at half.
    expectAt(S::kLoadingBar.x + 80, S::kLoadingBar.y + 12, pixel(S::kLoadingColor), 0, "bar, filled half");
    const Pixel empty = at(S::kLoadingBar.x + 240, S::kLoadingBar.y + 12);
    EXPECT_FALSE(near(empty, pixel(S::kLoadingColor), 30)) << "bar, empty half: " << text(empty);

    // The scale-9 image: a 10-point frame all round, whatever the stretch (the centre
    // is sampled smoothly, so its first points blend with the frame).
    const wren::Rect& s = S::kScale9;
    expectAt(s.getMinX() + 5, s.getMinY() + 5, pixel(S::kFrameColor), 0, "frame, lower left");
    expectAt(s.getMaxX() - 5, s.getMaxY() - 5, pixel(S::kFrameColor), 0, "frame, upper right");
    expectAt(s.getMinX() + 5, s.getMinY() + 80, pixel(S::kFrameColor), 0, "frame, left edge");
    expectAt(s.getMinX() + 40, s.getMinY() + 80, pixel(S::kInsideColor), 0, "inside, near the left edge");
    expectAt(s.getMinX() + 200, s.getMinY() + 80, pixel(S::kInsideColor), 0, "inside, middle");
    expectAt(s.getMinX() + 200, s.getMaxY() - 5, pixel(S::kFrameColor), 0, "frame, top edge");
    expectAt(s.getMinX() + 200, s.getMaxY() - 35, pixel(S::kInsideColor), 0, "inside, near the top");
}

}  // namespace
