#include "src/scenes/screens/TrainingScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/src/app/ProgramFixture.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::shootScene;
using skyfort::test::show;
using Pixel = std::array<uint8_t, 4>;

// The queued units' icons (scripts/world_sample.cpp), the bar's frame and a troop
// cell's frame (scripts/production_sample.cpp), and that frame under the grey shader.
constexpr Pixel kArchers{60, 170, 80, 255};
constexpr Pixel kOracle{180, 80, 200, 255};
constexpr Pixel kBar{40, 200, 220, 255};
constexpr Pixel kOpenCell{200, 120, 40, 255};
constexpr Pixel kLockedCell{135, 135, 135, 255};

// Where the sample layout puts them on the 1136 x 640 design, y up: the window's
// lower-left corner, the queue's first two slots, the bar's row and left end, and the
// list's cells (100 wide, 6 apart) with a point of each troop's frame beside its head.
constexpr float kWindowX = 168, kWindowY = 70;
constexpr float kSlotY = kWindowY + 20 + 120;
constexpr float kBarY = kWindowY + 20 + 165, kBarX = kWindowX + 530 + 25, kBarWidth = 200;
constexpr float kCellY = kWindowY + 310 + 75;
constexpr float kCellStep = 106;

// `skyfort --headless --scene training --frames 90 --screenshot training.png`: the
// sample training field's window, two units queued.
TEST(TrainingSceneProgram, ShowsTheQueuedUnitsTheProgressAndTheLockedTroopsInGrey) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("training", 90, picture));

    const Pixel first = picture.atScene(kWindowX + 530 + 35, kSlotY);
    const Pixel second = picture.atScene(kWindowX + 530 + 95, kSlotY);
    EXPECT_TRUE(near(first, kArchers, 4)) << "the first slot: " << show(first);
    EXPECT_TRUE(near(second, kOracle, 4)) << "the second slot: " << show(second);

    // The first unit takes 4 s: some of it is done, not all.
    int filled = 0;
    for (int x = 0; x < int(kBarWidth); ++x) filled += near(picture.atScene(kBarX + float(x) + 0.5f, kBarY), kBar, 4);
    EXPECT_GT(filled, 0) << "the bar shows progress";
    EXPECT_LT(filled, int(kBarWidth) - 10) << "the first unit is not done";

    // Griffin and Treants need field levels 3 and 4; the sample's field has 2.
    int open = 0, locked = 0;
    for (int i = 0; i < 5; ++i) {
        const Pixel p = picture.atScene(kWindowX + 20 + kCellStep * float(i) + 15, kCellY);
        open += near(p, kOpenCell, 4);
        locked += near(p, kLockedCell, 4);
    }
    EXPECT_EQ(open, 3);
    EXPECT_EQ(locked, 2);
}

}  // namespace
