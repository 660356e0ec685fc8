#include "src/scenes/screens/TutorialRouteScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "tests/src/app/ProgramFixture.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::shootScene;
using skyfort::test::show;
using Pixel = std::array<uint8_t, 4>;

// The hand of the overlay's sample (scripts/tutorial_sample.cpp), 48 x 48 about its
// point.
constexpr Pixel kHand{250, 200, 170, 255};

struct Point {
    double x, y;
};

// The first curve of the route showing in the 1136 x 640 design: from (0.7 W, 0.18 H)
// to (0.6 W, 0.7 H) through (0.25 W, 0.28 H) and (0.55 W, 0.7 H), 2.5 s a loop.
Point handAt(double seconds) {
    const double u = std::fmod(seconds, 2.5) / 2.5, v = 1.0 - u;
    const Point p[4] = {{795.2, 115.2}, {284.0, 179.2}, {624.8, 448.0}, {681.6, 448.0}};
    const double w[4] = {v * v * v, 3 * v * v * u, 3 * v * u * u, u * u * u};
    Point out{0, 0};
    for (int i = 0; i < 4; ++i) {
        out.x += w[i] * p[i].x;
        out.y += w[i] * p[i].y;
    }
    return out;
}

// `skyfort --headless --scene tutorial-route --frames 300 --screenshot route.png`: the
// battle preparation over the sample opponent, the tutorial's arrow on the first war
// team, the team tapped, and the hand drawing the route: on the first curve where its
// time puts it.
TEST(TutorialRouteSceneProgram, TheHandIsOnItsCurve) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    // Five seconds in: the hint to draw the route, a tip over the top half of the screen
    // for its first 4.35 s, has gone from over the hand's curve.
    ASSERT_NO_FATAL_FAILURE(shootScene("tutorial-route", 300, picture));
    const double seconds = TutorialRouteScene::demonstrationSeconds();
    ASSERT_GT(seconds, 0.2) << "the demonstration had not started";
    const Point hand = handAt(seconds);
    const Point start = handAt(0.0);
    ASSERT_GT(std::hypot(hand.x - start.x, hand.y - start.y), 60.0) << "the hand has left its start";
    // A frame either way moves it a few points: its middle stays under the point.
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{-8, 0}, std::pair{8, 0}, std::pair{0, -8}, std::pair{0, 8}}) {
        const Pixel got = picture.atScene(static_cast<float>(hand.x + dx), static_cast<float>(hand.y + dy));
        EXPECT_TRUE(near(got, kHand, 8)) << "at " << seconds << " s, (" << hand.x + dx << ", " << hand.y + dy
                                         << "): " << show(got);
    }
    // Where it started it is no longer.
    EXPECT_FALSE(near(picture.atScene(static_cast<float>(start.x), static_cast<float>(start.y)), kHand, 8));
}

}  // namespace
