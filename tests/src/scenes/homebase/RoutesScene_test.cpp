#include "src/scenes/homebase/RoutesScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "src/fight/grid/MapTransforms.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::runScene;
using skyfort::test::show;

// The two dashes of the sample's route picture (scripts/make-route-sample.sh) and the
// sample ship's body (scripts/world_sample.cpp).
constexpr std::array<uint8_t, 4> kDashes[] = {{250, 210, 60, 255}, {240, 120, 200, 255}};
constexpr std::array<uint8_t, 4> kShip{235, 235, 240, 255};
// The off-screen arrow's picture (scripts/replay_sample.cpp).
constexpr std::array<uint8_t, 4> kArrow{250, 250, 120, 255};

// Where the ship's body shows near the route: the mean column of its pixels in a box
// over the stroke's screen extent (the body hangs above its point); -1 when none.
float shipColumn(const Picture& picture) {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const kestrel::Vector2F& cell : RoutesScene::stroke()) {
        const kestrel::Vector2F s = cellToScene(cell.x, cell.y);
        const wren::Vec2 p = BaseScene::pixelOf(s.x, s.y, float(picture.width), float(picture.height));
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    float sum = 0.0f;
    int count = 0;
    for (int y = int(bottom); y < int(top) + 120 && y < picture.height; ++y) {
        for (int x = std::max(0, int(left) - 60); x < int(right) + 60 && x < picture.width; ++x) {
            if (!near(picture.atScene(float(x), float(y)), kShip)) continue;
            sum += float(x);
            ++count;
        }
    }
    return count ? sum / float(count) : -1.0f;
}

// `skyfort --headless --scene routes --frames 90 --screenshot routes.png`: the route
// drawn over the base in dashes, and its ship further along it than ten frames in; the
// scripted second ship, beyond the right edge, has its arrow there.
TEST(RoutesSceneProgram, DrawsTheRouteAndFliesItsShip) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture early, late;
    std::string errors;
    ASSERT_TRUE(runScene("routes", 10, dir.file("early.png"), early, errors)) << errors;
    ASSERT_TRUE(runScene("routes", 90, dir.file("routes.png"), late, errors)) << errors;

    // A dash between two cells of the stroke (drawn in the second run too: the first
    // one's teardown let the picture go with its layer); the route picture's region
    // depends on how many routes the process made before.
    const kestrel::Vector2F s = cellToScene(6.5f, 27.5f);
    const wren::Vec2 p = BaseScene::pixelOf(s.x, s.y, float(late.width), float(late.height));
    const std::array<uint8_t, 4> dash = late.atScene(p.x, p.y);
    EXPECT_TRUE(near(dash, kDashes[0]) || near(dash, kDashes[1])) << "a dash: " << show(dash);

    const float before = shipColumn(early);
    const float after = shipColumn(late);
    ASSERT_GE(before, 0.0f) << "the ship is made at launch";
    ASSERT_GE(after, 0.0f);
    EXPECT_GT(after, before + 20.0f) << "it flies along the route";

    // The far ship 1.5 s in, at scene (24.5, 2): about 1417 points right of the window's
    // left edge and 69 above its middle. Its arrow's 60-point box stands left of the edge
    // point (1136, 366) (the arrow points back across the window), the picture at its centre.
    const std::array<uint8_t, 4> arrow = late.atScene(1106.0f, 396.0f);
    EXPECT_TRUE(near(arrow, kArrow, 8)) << "the far ship's arrow: " << show(arrow);
    const std::array<uint8_t, 4> earlyArrow = early.atScene(1106.0f, 396.0f);
    EXPECT_TRUE(near(earlyArrow, kArrow, 8)) << "shown from the launch: " << show(earlyArrow);
}

}  // namespace
