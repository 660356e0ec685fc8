#include "src/scenes/battle/EmbattleScene.h"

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

// The sample's colours (scripts/embattle_sample.cpp): the team bars' green, the team
// button's blue, the confirm glow's green and the flag's cancel button.
constexpr Pixel kBar{40, 220, 60, 255};
constexpr Pixel kTeam{40, 90, 170, 255};
constexpr Pixel kSureGlow{40, 255, 120, 255};
constexpr Pixel kFlagCancel{200, 40, 40, 255};
// Team 1's button: 90 x 90 around (W / 2 - 110, 160); its bar's left end 35 left of
// its middle and 35 down, 70 long.
constexpr float kBarLeft = 1136 / 2 - 110 - 35, kBarY = 160 - 35, kBarLength = 70;

// `skyfort --headless --scene embattle --frames 240 --screenshot embattle.png`: the
// game's start-up, the transition to the battle preparation, team 1 chosen and its
// route dragged.
TEST(EmbattleSceneProgram, ShowsTheDrawnShareOfTheBarAndTheGlowingFlag) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("embattle", 240, picture));

    // The bar shows what of the route is left: some green, then the button's blue.
    int green = 0, blue = 0;
    for (int i = 0; i < kBarLength; ++i) {
        const Pixel p = picture.atScene(kBarLeft + i + 0.5f, kBarY);
        if (near(p, kBar, 8)) ++green;
        if (near(p, kTeam, 8)) ++blue;
    }
    EXPECT_GT(green, 2) << show(picture.atScene(kBarLeft + 1, kBarY));
    EXPECT_LT(green, kBarLength - 4) << "the drawn route took its share";
    EXPECT_GE(green + blue, kBarLength - 3);

    // The confirm button glows at the route's end, the cancel button beside it (read
    // under its cross, at the middle of its foot).
    int glow = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!near(picture.atScene(x + 0.5f, y + 0.5f), kSureGlow, 6)) continue;
            ++glow;
            sumX += x;
            sumY += y;
        }
    }
    ASSERT_GT(glow, 900) << "no glow on the flag";
    const float cx = static_cast<float>(sumX) / glow, cy = static_cast<float>(sumY) / glow;
    EXPECT_TRUE(near(picture.atScene(cx - 60.0f, cy - 24.0f), kFlagCancel, 8)) << show(picture.atScene(cx - 60.0f, cy - 24.0f));
}

}  // namespace
