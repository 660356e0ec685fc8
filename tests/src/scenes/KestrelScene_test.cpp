/*
 * Runs the program's kestrel scene for 30 frames, saves a screenshot and compares pixels of it
 * with the expected colours. Points are given in scene units and go through KestrelScene::pixelOf,
 * so the checks follow the size of the picture. Solid pieces are read at single points, while the
 * title is judged by counting pixels over an area.
 */
#include "src/scenes/KestrelScene.h"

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

// `skyfort --headless --scene kestrel --frames 30 --screenshot kestrel.png`: the sample
// node file (sprite, image, progress bar, text) drawn by the engine layer under the
// engine's (empty) scene.
TEST(KestrelSceneProgram, ShowsTheSampleSceneOfTheEngineLayer) {
    // Without a drawing context there is no picture to read, so the test is skipped and not
    // failed.
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("kestrel", 30, dir.file("kestrel.png"), picture, errors)) << errors;
    EXPECT_FALSE(kestrel::Kestrel::isCreated()) << "the layer goes with its scene";
    const float w = float(picture.width);
    const float h = float(picture.height);
    // Converts a scene point to a pixel before reading it, so the table below can use the scene's
    // own constants.
    auto at = [&](float x, float y) {
        const wren::Vec2 p = KestrelScene::pixelOf(x, y, w, h);
        return picture.atScene(p.x, p.y);
    };

    struct Check {
        const char* what;
        float x, y;
        std::array<uint8_t, 4> colour;
    } checks[] = {
        // Half a second in, the ship shows its third frame.
        {"ship, third frame", KestrelScene::kShipX, KestrelScene::kShipY, {240, 200, 40, 255}},
        {"crate", KestrelScene::kCrateX, KestrelScene::kCrateY, {200, 120, 40, 255}},
        {"crate rim", KestrelScene::kCrateX + KestrelScene::kCrateHalf - 0.05f, KestrelScene::kCrateY, {90, 50, 20, 255}},
        {"bar, filled part", KestrelScene::kBarX - KestrelScene::kBarWidth / 2 + 0.5f, KestrelScene::kBarY, {60, 220, 80, 255}},
        {"bar, empty part", KestrelScene::kBarX + KestrelScene::kBarWidth / 2 - 0.5f, KestrelScene::kBarY, {30, 30, 30, 255}},
        {"between the pieces", 0, -1.5f, skyfort::test::clearColour()},
    };
    for (const Check& c : checks) {
        const std::array<uint8_t, 4> got = at(c.x, c.y);
        EXPECT_TRUE(near(got, c.colour)) << c.what << ": " << show(got);
    }

    // The title: white letters with their black shadow, centred over the scene.
    int white = 0;
    int black = 0;
    int leftOfCentre = 0;
    // The search box is 6 units wide and 1.2 high, centred on x = 0 and on the title's height.
    const wren::Vec2 from = KestrelScene::pixelOf(-3, KestrelScene::kTitleY - 0.6f, w, h);
    const wren::Vec2 to = KestrelScene::pixelOf(3, KestrelScene::kTitleY + 0.6f, w, h);
    for (int y = int(from.y); y < int(to.y); ++y) {
        for (int x = int(from.x); x < int(to.x); ++x) {
            const std::array<uint8_t, 4> c = picture.atScene(float(x), float(y));
            // A tolerance of 8 keeps the count to nearly pure white and leaves out the blended
            // pixels at the edges of letters.
            if (near(c, {255, 255, 255, 255}, 8)) {
                ++white;
                if (x < w / 2) ++leftOfCentre;
            }
            if (near(c, {0, 0, 0, 255}, 8)) ++black;
        }
    }
    EXPECT_GT(white, 300) << "letters";
    EXPECT_GT(black, 50) << "shadow";
    // Centred text has about half its white pixels on the left, so anything between one and two
    // thirds passes. Text starting at the middle would have almost none there.
    EXPECT_GT(leftOfCentre, white / 3) << "centred, not starting at the middle";
    EXPECT_LT(leftOfCentre, white * 2 / 3);

    // The bar is filled to 60 % of its width.
    const float filledEnd = KestrelScene::kBarX - KestrelScene::kBarWidth / 2 + KestrelScene::kBarWidth * KestrelScene::kBarPercent;
    // Sampling 0.1 units on either side places the end of the fill within a span of 0.2 units.
    EXPECT_TRUE(near(at(filledEnd - 0.1f, KestrelScene::kBarY), {60, 220, 80, 255}));
    EXPECT_TRUE(near(at(filledEnd + 0.1f, KestrelScene::kBarY), {30, 30, 30, 255}));
}

}  // namespace
