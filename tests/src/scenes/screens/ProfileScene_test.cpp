#include "src/scenes/screens/ProfileScene.h"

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

// The sample's colours (scripts/shell_sample.cpp, player_views_sample.h): the bar's
// green frame over its grey groove.
constexpr Pixel kProfileBar{40, 130, 60, 255};
constexpr Pixel kProfileGroove{70, 70, 70, 255};
// The bar's place in the 1136 x 640 design (ProfileSample): 240 x 30 from (698, 370), in
// the player's panel (900 x 220 from (118, 310)) its group's levels beside it.
constexpr float kBarLeft = 698, kBarBottom = 370, kBarWidth = 240;

// `skyfort --headless --scene profile --frames 60 --screenshot profile.png`: the game's
// start-up, then the profile of a level-0 player with 50 VIP points.
TEST(ProfileSceneProgram, ShowsTheVipBarHalfFull) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("profile", 60, picture));

    // Along the bar's lower edge (below the "50/100" text): green up to its middle,
    // the groove after it.
    const float y = kBarBottom + 4;
    int green = 0, groove = 0, edge = -1;
    for (int i = 0; i < static_cast<int>(kBarWidth); ++i) {
        const Pixel p = picture.atScene(kBarLeft + i + 0.5f, y);
        if (near(p, kProfileBar, 8)) {
            ++green;
            edge = i;
        } else if (near(p, kProfileGroove, 8)) {
            ++groove;
        }
    }
    EXPECT_NEAR(edge + 1, kBarWidth / 2, 3) << show(picture.atScene(kBarLeft + kBarWidth / 2, y));
    EXPECT_NEAR(green, kBarWidth / 2, 6);
    EXPECT_NEAR(groove, kBarWidth / 2, 6);
}

}  // namespace
