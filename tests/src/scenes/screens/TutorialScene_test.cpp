#include "src/scenes/screens/TutorialScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"
#include "wren/platform/Clock.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::runScene;
using skyfort::test::show;
using Pixel = std::array<uint8_t, 4>;

// The overlay's sample colours (scripts/tutorial_sample.cpp) and the course's pictures
// (datafiles/script/tutorial.lua) in the 1136 x 640 design. The left dialog's home is
// (290, 130): its advisor portrait 520 x 190 about that point, the text box 480 x 160
// from (310, 145), the frame 100 x 120 in it about (380, 225). Behind them the cover
// fills the screen.
constexpr Pixel kTutorialCover{24, 30, 52, 255};
constexpr Pixel kTutorialAdvisor{70, 120, 200, 255};
constexpr Pixel kTutorialBox{250, 244, 220, 255};
constexpr Pixel kTutorialFrame{150, 90, 50, 255};

// `skyfort --headless --scene tutorial --frames 420 --screenshot tutorial.png`: a new
// player's camp chosen, the preface tapped through, the advisor's dialog slid in from
// the left to its home over the cover, waiting for a tap.
TEST(TutorialSceneProgram, TheLeftDialogRestsAtHomeOverTheCover) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::Clock* before = wren::getClock();
    wren::test::TempDir dir;
    std::string errors;
    Picture picture;
    ASSERT_TRUE(runScene("tutorial", 420, dir.file("tutorial.png"), picture, errors)) << errors;
    ASSERT_EQ(picture.width, 1136) << errors;
    ASSERT_EQ(picture.height, 640);
    EXPECT_FALSE(kestrel::Kestrel::isCreated());
    EXPECT_EQ(wren::getClock(), before);

    struct Case {
        int x, y;
        Pixel want;
        const char* where;
    } cases[] = {
        {380, 225, kTutorialFrame, "the frame's middle"},
        {336, 170, kTutorialFrame, "the frame near its lower-left corner"},
        {424, 280, kTutorialFrame, "the frame near its upper-right corner"},
        {436, 225, kTutorialBox, "the box just right of the frame"},
        {784, 300, kTutorialBox, "the box near its upper-right corner"},
        {100, 100, kTutorialAdvisor, "the portrait"},
        {36, 40, kTutorialAdvisor, "the portrait's lower-left corner, at home"},
        {24, 100, kTutorialCover, "the cover left of the portrait: the slide has ended"},
        {796, 225, kTutorialCover, "the cover right of the box"},
        {1000, 500, kTutorialCover, "the cover over the home base"},
        {600, 80, kTutorialCover, "the cover below the box"},
        {568, 600, kTutorialCover, "the cover where the preface's lines were"},
    };
    for (const Case& c : cases) {
        const Pixel got = picture.atScene(c.x, c.y);
        EXPECT_TRUE(near(got, c.want, 8)) << c.where << " at (" << c.x << ", " << c.y << "): " << show(got);
    }
}

}  // namespace
