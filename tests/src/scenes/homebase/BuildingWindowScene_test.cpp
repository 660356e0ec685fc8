#include "src/scenes/homebase/BuildingWindowScene.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::runScene;
using skyfort::test::show;

using InfoSceneColour = std::array<uint8_t, 4>;

// The sample's information window (scripts/shell_sample.cpp): 900 x 560, its lower
// left corner at (118, 40) on the 1136-wide design, its body inset by 10.
constexpr float kInfoSceneWindowX = 118.0f;
constexpr float kInfoSceneWindowY = 40.0f;
const InfoSceneColour kInfoSceneFrame{30, 40, 80, 255};
const InfoSceneColour kInfoSceneBody{48, 58, 110, 255};
const InfoSceneColour kInfoSceneUpgradeGreen{18, 52, 30, 255};

// `skyfort --headless --scene building-window --frames 40 --screenshot info.png`: the
// window at rest after its slide, the upgrade's cost in red on the green button.
TEST(BuildingWindowSceneProgram, ShowsTheHallsUpgradeWithItsCostInRed) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("building-window", 40, dir.file("info.png"), picture, errors)) << errors;
    EXPECT_FALSE(kestrel::Kestrel::isCreated()) << "the layer goes with its scene";
    ASSERT_EQ(picture.width, 1136);
    const auto at = [&](float x, float y) { return picture.atScene(x, y); };

    // At rest: the frame's edges where the layout puts them, the body inside.
    for (const auto& [x, y] : {std::pair{kInfoSceneWindowX + 4, kInfoSceneWindowY + 200}, std::pair{kInfoSceneWindowX + 896, kInfoSceneWindowY + 200},
                               std::pair{kInfoSceneWindowX + 450, kInfoSceneWindowY + 4}}) {
        EXPECT_TRUE(near(at(x, y), kInfoSceneFrame)) << show(at(x, y)) << " at " << x << ", " << y;
    }
    EXPECT_TRUE(near(at(kInfoSceneWindowX + 20, kInfoSceneWindowY + 30), kInfoSceneBody)) << show(at(kInfoSceneWindowX + 20, kInfoSceneWindowY + 30));
    EXPECT_FALSE(near(at(kInfoSceneWindowX - 4, kInfoSceneWindowY + 200), kInfoSceneFrame)) << "nothing of it left of its place";

    // The upgrade button (220 x 70 around (750, 55) of the window) with the cost
    // drawn red on it.
    const float buttonX = kInfoSceneWindowX + 750, buttonY = kInfoSceneWindowY + 55;
    EXPECT_TRUE(near(at(buttonX - 90, buttonY - 30), kInfoSceneUpgradeGreen)) << show(at(buttonX - 90, buttonY - 30));
    int red = 0;
    for (float x = buttonX - 60; x < buttonX + 100; x += 1.0f) {
        for (float y = buttonY - 25; y < buttonY + 25; y += 1.0f) {
            const InfoSceneColour c = at(x, y);
            if (c[0] > 200 && c[1] < 60 && c[2] < 60) ++red;
        }
    }
    EXPECT_GT(red, 20) << "the cost is red";
}

}  // namespace
