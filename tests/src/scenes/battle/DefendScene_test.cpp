#include "src/scenes/battle/DefendScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <regex>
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
using Pixel = std::array<uint8_t, 4>;

// The sample's places (scripts/battle_sample.cpp) in the 1136 x 640 design: the newer
// result panel's upper part 900 wide from (118, 330), its colour band the lowest 120
// points of it; a point of the band clear of its labels. The raid is held off: the band
// is the winner's colour.
constexpr Pixel kDefendSceneWin{219, 46, 0, 255};
constexpr float kDefendSceneBandX = 800, kDefendSceneBandY = 360;
// The crystal's cell, the first of the row of what the raid took, over the units lost:
// its icon, crystal's one picture, the home screen's (scripts/sample_resources.h).
constexpr Pixel kDefendSceneCrystal{220, 120, 230, 255};
constexpr float kDefendSceneCrystalX = 298, kDefendSceneCrystalY = 236;
// The upper part's star bar, 60 points up its middle, and the banner's words 210 up: the
// gold letters of "Victory" (the English game's frame: the defender's) on the panel's
// own colour.
constexpr float kDefendSceneStarsX = 568, kDefendSceneStarsY = 390;
constexpr float kDefendSceneWordX = 448, kDefendSceneWordY = 504, kDefendSceneWordW = 240, kDefendSceneWordH = 72;
constexpr Pixel kDefendSceneWordGold{255, 214, 60, 255};
constexpr Pixel kDefendScenePanel{50, 56, 80, 255};

// `skyfort --headless --scene defend --frames 1500 --screenshot defend.png`: the sample
// defence counted in, fought to its end by the battle clock, its result from the
// defender's side: the raid won no star and took a little of the stores.
TEST(DefendSceneProgram, PlaysTheSampleDefenceToItsResultAndSavesTheVideo) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ::testing::internal::CaptureStdout();
    const bool ran = runScene("defend", 1500, dir.file("defend.png"), picture, errors);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ran) << errors;
    ASSERT_EQ(picture.width, 1136);
    ASSERT_EQ(picture.height, 640);
    EXPECT_FALSE(kestrel::Kestrel::isCreated());
    // No star for the raid, the band in the winner's colour, the video kept (under a free
    // id when an earlier run's video has the sample's).
    const std::regex told("defend: stars 000 colour 219 46 0 video [0-9]+\\.video\n");
    EXPECT_TRUE(std::regex_search(out, told)) << out;
    const Pixel band = picture.atScene(kDefendSceneBandX, kDefendSceneBandY);
    EXPECT_TRUE(near(band, kDefendSceneWin, 8)) << show(band);
    const Pixel crystal = picture.atScene(kDefendSceneCrystalX, kDefendSceneCrystalY);
    EXPECT_TRUE(near(crystal, kDefendSceneCrystal, 8)) << "the plunder's crystal icon: " << show(crystal);
    // The stars are pictures, all three empty, not the digits of the mask.
    EXPECT_EQ(skyfort::test::starsShown(picture, kDefendSceneStarsX, kDefendSceneStarsY), "000");
    // The banner says its word: gold letters and the panel between them, not a box of one colour.
    const double letters = skyfort::test::shareNear(picture, kDefendSceneWordX, kDefendSceneWordY, kDefendSceneWordW,
                                                    kDefendSceneWordH, kDefendSceneWordGold);
    const double ground = skyfort::test::shareNear(picture, kDefendSceneWordX, kDefendSceneWordY, kDefendSceneWordW,
                                                   kDefendSceneWordH, kDefendScenePanel, 8);
    EXPECT_GT(letters, 0.05) << "the banner's gold letters";
    EXPECT_GT(ground, 0.3) << "the panel shows between the letters";
}

}  // namespace
