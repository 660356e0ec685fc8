#include "src/scenes/screens/GuildCastleScene.h"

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

// The rank marks the castle tints its rows' white mark with, and the ring of the menu
// entries' frame (scripts/guild_sample.h: dlg_slot.png).
constexpr Pixel kGold{255, 215, 0, 255};
constexpr Pixel kSilver{233, 233, 216, 255};
// The third row is the touched one: its bronze is drawn under the row's grey (160 of 255).
constexpr Pixel kBronzeTouched{117, 69, 40, 255};
constexpr Pixel kMenuEntry{180, 90, 200, 255};
// The menu's entries: 64 high, each 34 above the one before (view, visit, then three).
constexpr int kEntryHeight = 64;
constexpr int kEntryStep = 34;

int count(const Picture& picture, const Pixel& colour) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) n += near(picture.atScene(x + 0.5f, y + 0.5f), colour, 4);
    }
    return n;
}

// `skyfort --headless --scene guild-castle --frames 60 --screenshot guild.png`: the
// castle on the sample guild, the chairman's menu open over an elder's row.
TEST(GuildCastleSceneProgram, ShowsTheRankMarksAndTheChairmansMenuOnAnElder) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("guild-castle", 60, picture));

    // A mark 12 x 56 on each of the first three rows.
    for (const auto& [colour, name] : {std::pair{kGold, "gold"}, std::pair{kSilver, "silver"}, std::pair{kBronzeTouched, "bronze"}}) {
        const int n = count(picture, colour);
        EXPECT_GT(n, 300) << name;
        EXPECT_LT(n, 1000) << name;
    }

    // The menu: its entries' rings show in the margin beside their buttons, one run
    // from the lowest entry to the top of the third placed one. Two placed entries
    // would end a step lower, four a step higher.
    int column = -1, bottom = -1;
    for (int y = 0; y < picture.height && column < 0; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (near(picture.atScene(x + 0.5f, y + 0.5f), kMenuEntry, 4)) {
                column = x + 2;
                bottom = y;
                break;
            }
        }
    }
    ASSERT_GE(column, 0) << "no menu entry shows";
    int top = bottom;
    while (top + 1 < picture.height && near(picture.atScene(column + 0.5f, top + 1.5f), kMenuEntry, 4)) ++top;
    EXPECT_NEAR(top - bottom + 1, kEntryHeight + 4 * kEntryStep, 3)
        << "view, visit and three placed entries; " << show(picture.atScene(column + 0.5f, top + 2.5f));
}

}  // namespace
