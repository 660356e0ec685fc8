#include "src/scenes/screens/CampChoiceScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "src/app/AppGame.h"
#include "tests/src/app/ProgramFixture.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::shootScene;
using skyfort::test::show;
using CampPixel = std::array<uint8_t, 4>;

// The sample's flat colours (scripts/small_screens_sample.cpp, shell_sample.cpp).
constexpr CampPixel kCampMankindSide{30, 60, 150, 255};
constexpr CampPixel kCampCover{20, 20, 28, 255};
constexpr CampPixel kCampDescription{60, 50, 90, 255};
constexpr CampPixel kCampJoin{40, 130, 60, 255};

// `skyfort --headless --scene camp-choice --frames 180 --screenshot camp.png`: through
// the preface (its dark ground faded out), mankind chosen; the pointer has swung, the
// orc side is covered, the description is in place with the join button below it.
TEST(CampChoiceSceneProgram, CoversTheOtherSideAndBringsTheDescriptionIn) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("camp-choice", 180, picture));

    // The orc half under its cover, the mankind half open (the preface is gone).
    for (const auto& [x, y] : {std::pair{1100.0f, 600.0f}, std::pair{700.0f, 300.0f}, std::pair{1000.0f, 140.0f}}) {
        EXPECT_TRUE(near(picture.atScene(x, y), kCampCover, 6)) << x << "," << y << ": " << show(picture.atScene(x, y));
    }
    EXPECT_TRUE(near(picture.atScene(60.0f, 600.0f), kCampMankindSide, 6)) << show(picture.atScene(60.0f, 600.0f));
    // The description panel (520 x 140 from (308, 110)) and the join button under it.
    const CampPixel description = picture.atScene(330.0f, 230.0f);
    EXPECT_TRUE(near(description, kCampDescription, 6)) << show(description);
    const CampPixel join = picture.atScene(500.0f, 60.0f);
    EXPECT_TRUE(near(join, kCampJoin, 6)) << show(join);
}

}  // namespace
