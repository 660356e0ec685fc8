#include "src/scenes/screens/DialogsScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/app/AppGame.h"
#include "tests/src/app/ProgramFixture.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::shootScene;
using skyfort::test::show;
using Pixel = std::array<uint8_t, 4>;

// The sample's flat colours (scripts/shell_sample.cpp).
constexpr Pixel kDoor{110, 80, 40, 255};
constexpr Pixel kSure{40, 130, 60, 255};
constexpr Pixel kOrange{255, 102, 0, 255};

// `skyfort --headless --scene dialogs --frames 90 --screenshot dialogs.png`: the game's
// start-up, the curtain closed over a message box, the prompt's notice and two tips.
TEST(DialogsSceneProgram, ShowsThePromptAndTipsOverTheClosedCurtain) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("dialogs", 90, picture));
    // The game went with its scene.
    EXPECT_EQ(AppGame::instance()->getScene(), nullptr);

    // The doors meet in the middle: each quarter of the window is door, but where the
    // tools, the notice window and the tips stand.
    for (const auto& [x, y] : {std::pair{40, 40}, std::pair{1096, 40}, std::pair{40, 600}, std::pair{1096, 600}}) {
        EXPECT_TRUE(near(picture.at(x, y), kDoor)) << x << "," << y << ": " << show(picture.at(x, y));
    }
    // The sure button (180 x 60 around (568, 190) of the design), beside its number.
    const Pixel sure = picture.atScene(498.0f, 175.0f);
    EXPECT_TRUE(near(sure, kSure)) << show(sure);
    // The important tip, the older of the two, in orange a line above the newest.
    int orange = 0;
    for (int y = 130; y < 200; ++y) {
        for (int x = 200; x < 936; ++x) orange += near(picture.at(x, y), kOrange, 24) ? 1 : 0;
    }
    EXPECT_GT(orange, 40);
}

}  // namespace
