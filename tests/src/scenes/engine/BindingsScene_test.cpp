#include "src/scenes/engine/BindingsScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

using skyfort::test::Picture;

// The middle of square i of the bindings scene, in the picture.
std::array<uint8_t, 4> bindingSquare(const Picture& picture, int i) {
    const float half = BindingsScene::kSquareSize / 2.0f;
    return picture.atScene(BindingsScene::squareX(i) + half, BindingsScene::squareY(i) + half);
}

// `skyfort --headless --scene bindings --frames 3`: the sample script finds each of the
// 53 bound classes answering exactly the methods of its list (53 green squares), and
// answers the scene's troop visitor with a level of 120 and a count of 255, the green
// and blue of the 54th square.
TEST(BindingsSceneProgram, EveryClassMatchesAndTheVisitorAnswers) {
    ASSERT_TRUE(skyfort::test::canDraw()) << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ::testing::internal::CaptureStderr();
    const bool ran = skyfort::test::runScene("bindings", 3, dir.file("bindings.png"), picture, errors);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ran) << errors << log;
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("does not match its list")));
    const std::array<uint8_t, 4> green{40, 200, 60, 255};
    for (int i = 0; i < 53; ++i) {
        EXPECT_TRUE(skyfort::test::near(bindingSquare(picture, i), green))
            << "class square " << i << ": " << skyfort::test::show(bindingSquare(picture, i));
    }
    const std::array<uint8_t, 4> answered{0, 120, 255, 255};
    EXPECT_TRUE(skyfort::test::near(bindingSquare(picture, 53), answered))
        << skyfort::test::show(bindingSquare(picture, 53));
    // Nothing after the visitor's square.
    EXPECT_TRUE(skyfort::test::near(bindingSquare(picture, 54), skyfort::test::clearColour()))
        << skyfort::test::show(bindingSquare(picture, 54));
}

}  // namespace
