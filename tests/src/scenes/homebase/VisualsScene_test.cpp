#include "src/scenes/homebase/VisualsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/world/GameWorld.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::runScene;
using skyfort::test::show;

using Colour = std::array<uint8_t, 4>;

Colour opaque(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }

// Premultiplied drawing over an opaque colour: the source's colour (its alpha already
// in it) plus what shows through.
Colour over(const std::array<float, 4>& premultiplied, const Colour& below) {
    Colour out{};
    for (int i = 0; i < 3; ++i) {
        const float v = premultiplied[i] + float(below[i]) * (1.0f - premultiplied[3] / 255.0f);
        out[i] = static_cast<uint8_t>(std::min(255.0f, v + 0.5f));
    }
    out[3] = 255;
    return out;
}

// The tile grid over the ground: its opaque picture tinted white with alpha 190
// (mankind), which only lets the ground through.
Colour tiled() {
    const BaseScene::Rgb& t = BaseScene::kTile;
    const BaseScene::Rgb& g = BaseScene::kGround;
    return over({float(t.r), float(t.g), float(t.b), 190.0f}, opaque(g.r, g.g, g.b));
}

// `skyfort --headless --scene visuals --frames 60 --screenshot visuals.png`: the sample
// base with a tower's range circle, the town hall's bar at 40 %, a ruin, a tombstone
// and a bullet in flight.
TEST(VisualsSceneProgram, ShowsWhatHappensToTheObjects) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("visuals", 60, dir.file("visuals.png"), picture, errors)) << errors;
    EXPECT_FALSE(kestrel::Kestrel::isCreated()) << "the layer goes with its scene";
    EXPECT_EQ(GameWorld::instance().buildingCenter(), nullptr) << "and the world with it";
    const float w = float(picture.width);
    const float h = float(picture.height);
    auto at = [&](const kestrel::Vector2F& p) {
        const wren::Vec2 pixel = BaseScene::pixelOf(p.x, p.y, w, h);
        return picture.atScene(pixel.x, pixel.y);
    };

    // The town hall's bar: its body's box is 1.8 high, the bar hangs 0.1 above that,
    // 1.6 wide (the buildings' size), filled from its left end to 40 %.
    const kestrel::Vector2F bar = VisualsScene::kTownHall.toScene() + kestrel::Vector2F(0.0f, 1.9f);
    const Colour fill = opaque(60, 220, 80);
    const Colour back = opaque(30, 30, 30);
    EXPECT_TRUE(near(at(bar + kestrel::Vector2F(-0.8f + 0.1f * 1.6f, 0.0f)), fill)) << show(at(bar));
    EXPECT_TRUE(near(at(bar + kestrel::Vector2F(-0.8f + 0.35f * 1.6f, 0.0f)), fill));
    EXPECT_TRUE(near(at(bar + kestrel::Vector2F(-0.8f + 0.45f * 1.6f, 0.0f)), back));
    EXPECT_TRUE(near(at(bar + kestrel::Vector2F(0.6f, 0.0f)), back));
    EXPECT_TRUE(near(at(bar + kestrel::Vector2F(-1.0f, 0.0f)), tiled())) << "past its left end";

    // The range circle of "AttackRange" 8 under the first tower: its picture (white,
    // alpha 96, premultiplied when read) tinted (255, 80, 60) over the tiles, within
    // half-axes of 3.39 and 2.40, where the practice field below the tower leaves it.
    const kestrel::Vector2F tower = VisualsScene::kRangeTower.toScene();
    const float a = 96.0f;
    const Colour ranged = over({a, a * 80.0f / 255.0f, a * 60.0f / 255.0f, a}, tiled());
    for (const kestrel::Vector2F& inside : {kestrel::Vector2F(1.5f, -1.6f), kestrel::Vector2F(0.0f, 2.2f),
                                            kestrel::Vector2F(-3.0f, -0.6f)}) {
        EXPECT_TRUE(near(at(tower + inside), ranged)) << show(at(tower + inside)) << " for " << show(ranged);
    }
    for (const kestrel::Vector2F& outside : {kestrel::Vector2F(0.0f, -2.6f), kestrel::Vector2F(3.6f, -0.3f)}) {
        EXPECT_TRUE(near(at(tower + outside), tiled())) << show(at(tower + outside));
    }

    // The mine's ruin where it stood, and the soldier's tombstone where it fell.
    EXPECT_TRUE(near(at(Coord{15, 14, true}.toScene() + kestrel::Vector2F(0.0f, -0.1f)), opaque(90, 60, 40)))
        << show(at(Coord{15, 14, true}.toScene()));
    EXPECT_TRUE(near(at(VisualsScene::kFallen.toScene() + kestrel::Vector2F(0.0f, 0.15f)), opaque(200, 200, 210)))
        << show(at(VisualsScene::kFallen.toScene()));
}

}  // namespace
