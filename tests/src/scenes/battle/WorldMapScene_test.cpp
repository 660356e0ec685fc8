#include "src/scenes/battle/WorldMapScene.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The sample's colours (scripts/world_map_sample.h): an enemy town's red frame, the
// dialog's yellow arrow, and the flames on the energy button.
constexpr Pixel kEnemyFrame{240, 200, 190, 255};
constexpr Pixel kArrow{180, 130, 30, 255};
// The frame's size, the arrow's height over the dialog's point, and the energy
// button's place: 80 x 60 around (W / 2 + 120, H - 40).
constexpr int kFrameWidth = 340, kFrameHeight = 220;
constexpr float kArrowY = 120;
constexpr float kEnergyX = 1136 / 2 + 105, kEnergyY = 640 - 40;

// `skyfort --headless --scene worldmap --frames 180 --screenshot worldmap.png`: the
// game's start-up, the world map from the home screen, and the sample's enemy big town
// tapped on the map.
TEST(WorldMapSceneProgram, ShowsTheTappedTownsDialogAndTheEnergyFlames) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("worldmap", 180, picture));

    // The enemy's frame: the rows holding a red run of its width (the map's red badges
    // and buttons are smaller), as many rows as it is high, whole on the screen.
    int left = -1, right = -1, bottom = picture.height, top = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width;) {
            if (!near(picture.atScene(x + 0.5f, y + 0.5f), kEnemyFrame, 6)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < picture.width && near(picture.atScene(end + 0.5f, y + 0.5f), kEnemyFrame, 6)) ++end;
            if (end - x >= kFrameWidth - 2 && end - x <= kFrameWidth + 2) {
                left = x;
                right = end - 1;
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
            x = end;
        }
    }
    ASSERT_GE(right, 0) << "no enemy frame on the screen";
    // The gem icon of the change cost breaks the runs of its lowest rows.
    EXPECT_GE(top - bottom + 1, kFrameHeight - 12) << left << " " << bottom;
    EXPECT_LE(top - bottom + 1, kFrameHeight + 2);
    // The frame stands centred on the dialog's point, the arrow above it on the same x.
    const float centreX = (left + right + 1) / 2.0f;
    const float centreY = top + 1 - kFrameHeight / 2.0f;
    EXPECT_TRUE(near(picture.atScene(centreX, centreY + kArrowY), kArrow, 6))
        << show(picture.atScene(centreX, centreY + kArrowY));

    // The flames run over the energy button: orange, lighter each frame.
    int flame = 0;
    for (int dy = -20; dy <= 20; ++dy) {
        for (int dx = -30; dx <= 30; ++dx) {
            const Pixel p = picture.atScene(kEnergyX + dx, kEnergyY + dy);
            if (p[0] >= 245 && p[1] >= 100 && p[1] <= 190 && p[2] <= 60) ++flame;
        }
    }
    EXPECT_GT(flame, 100);
}

}  // namespace
