/*
 * Runs the program's lists scene for 30 frames and checks its screenshot pixel by pixel. The
 * fixture repeats the run for each test, so the tests share no state and each looks at one widget:
 * list, page view, carousel or text field. Probe points are worked out from the scene's own
 * rectangles and sizes, in scene coordinates. Several sit just outside a widget, where content
 * that was not clipped would show.
 */
#include "src/scenes/engine/ListsScene.h"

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

// Color3B has no alpha; screenshot pixels are expected to be opaque.
Pixel pixel(wren::Color3B c) { return {c.r, c.g, c.b, 255}; }

// For failure messages; alpha is left out.
std::string text(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

// `skyfort --headless --scene lists --frames 30 --screenshot F.png`, read back.
class ListsSceneProgram : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here keeps the test body from running, so the tests can rely on a
    // loaded picture of 1136 x 640.
    void SetUp() override {
        if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
        std::string errors;
        ASSERT_TRUE(skyfort::test::runScene("lists", 30, dir_.file("lists.png"), picture_, errors)) << errors;
        // A run can succeed and still report errors; those fail the test too, but the pixels are
        // checked all the same.
        EXPECT_TRUE(errors.empty()) << errors;
        ASSERT_EQ(picture_.width, 1136);
        ASSERT_EQ(picture_.height, 640);
    }
    Pixel at(float x, float y) const { return picture_.atScene(x, y); }
    // Not fatal, so one run reports all the probes that miss.
    void expectAt(float x, float y, const Pixel& expected, const char* what) const {
        EXPECT_EQ(at(x, y), expected) << what << " at (" << x << ", " << y << "): " << text(at(x, y));
    }

    wren::test::TempDir dir_;
    Picture picture_;
};

TEST_F(ListsSceneProgram, TheListIsScrolledToItsFifthRowAndClipped) {
    using S = ListsScene;
    const float x = S::kList.origin.x + S::kList.size.width / 2;
    const float top = S::kList.origin.y + S::kList.size.height;
    const Pixel background = pixel(S::kBackground);
    // Rows from the fifth down, each 60 high with a gap of 10 above the next.
    for (int shown = 0; shown < 5; ++shown) {
        const int row = S::kFirstShownRow + shown;
        // Rows repeat every 60 + 10 = 70 units down from the top: the first is centred at top -
        // 30, the second at top - 100. The gap probe lies 35 below a row's middle, at top - 65 for
        // the first.
        const float middle = top - shown * (S::kRowHeight + S::kRowGap) - S::kRowHeight / 2;
        expectAt(x, middle, pixel(S::kRowColours[row % 2]), "row");
        expectAt(x, middle - S::kRowHeight / 2 - S::kRowGap / 2, background, "gap under the row");
    }
    // The rows scrolled out above the list are clipped.
    expectAt(x, top + 20, background, "above the list");
    // With the 10-unit gap, the row before would cover top + 10 to top + 70, so both this probe
    // and the one at 20 would hit it if clipping failed.
    expectAt(x, top + 50, background, "above the list");
}

TEST_F(ListsSceneProgram, ThePageViewShowsItsSecondPageOnly) {
    using S = ListsScene;
    const wren::Rect& p = S::kPages;
    // Opposite corners are probed, 5 units in, so a page stopped partway through its scroll would
    // leave one of them uncovered.
    expectAt(p.origin.x + 5, p.origin.y + 5, pixel(S::kPageColours[S::kShownPage]), "page, lower left");
    expectAt(p.origin.x + p.size.width - 5, p.origin.y + p.size.height - 5, pixel(S::kPageColours[S::kShownPage]),
             "page, upper right");
    expectAt(p.origin.x + p.size.width + 20, p.origin.y + 90, pixel(S::kBackground), "the next page is clipped");
    expectAt(p.origin.x - 20, p.origin.y + 90, pixel(S::kBackground), "the page before is clipped");
}

TEST_F(ListsSceneProgram, TheCarouselCentresItsThirdCardLargerAndInFront) {
    using S = ListsScene;
    const wren::Rect& c = S::kCarousel;
    const float centreX = c.origin.x + c.size.width / 2;
    const float centreY = c.origin.y + c.size.height / 2;
    const Pixel centre = pixel(S::kCardColours[S::kCentredCard]);
    expectAt(centreX, centreY, centre, "the middle card");
    // Scaled by 1.1: 110 either side of its middle, over its neighbours.
    expectAt(centreX - 105, centreY, centre, "the middle card, enlarged, left");
    // Unscaled, the card would reach 100 to each side; 105 is inside it only when it is enlarged.
    expectAt(centreX + 105, centreY, centre, "the middle card, enlarged, right");
    expectAt(centreX, centreY + 74, centre, "the middle card, enlarged, top");
    // Its neighbours are smaller and fade into the background.
    const Pixel neighbour = at(centreX - 150, centreY);
    // The faded colour is not pinned to a value: it must merely differ from both the card's full
    // colour and the background.
    const Pixel pure = pixel(S::kCardColours[S::kCentredCard - 1]);
    EXPECT_NE(neighbour, pure) << "a neighbour is faded: " << text(neighbour);
    EXPECT_NE(neighbour, pixel(S::kBackground)) << "a neighbour shows";
    expectAt(centreX - 150, centreY + 74, pixel(S::kBackground), "a neighbour is smaller");
}

TEST_F(ListsSceneProgram, TheFieldShowsTheTypedText) {
    using S = ListsScene;
    const wren::Rect& f = S::kField;
    int typed = 0;
    for (int y = static_cast<int>(f.getMinY()); y < static_cast<int>(f.getMaxY()); ++y) {
        for (int x = static_cast<int>(f.getMinX()); x < static_cast<int>(f.getMaxX()); ++x) {
            const Pixel p = at(static_cast<float>(x), static_cast<float>(y));
            // Strong red and green with weak blue picks out yellow ink; blended glyph edges count
            // only while they stay within these limits.
            if (p[0] > 200 && p[1] > 180 && p[2] < 100) ++typed;
        }
    }
    EXPECT_GT(typed, 400) << "the typed name, in its colour";
    // Nothing of the placeholder's grey.
    int grey = 0;
    for (int x = static_cast<int>(f.getMinX()); x < static_cast<int>(f.getMaxX()); ++x) {
        const Pixel p = at(static_cast<float>(x), f.getMinY() + f.size.height / 2);
        // Grey means three equal channels; the floor of 90 leaves out dark neutral pixels. A
        // single line of pixels at mid-height is sampled.
        if (p[0] > 90 && p[0] == p[1] && p[1] == p[2]) ++grey;
    }
    EXPECT_EQ(grey, 0);
}

}  // namespace
