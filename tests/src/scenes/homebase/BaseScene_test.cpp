#include "src/scenes/homebase/BaseScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/fight/grid/Coord.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/world/GameWorld.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::runScene;
using skyfort::test::show;

std::array<uint8_t, 4> opaque(const BaseScene::Rgb& c) { return {c.r, c.g, c.b, 255}; }

// The tile grid over the ground: its picture tinted white with alpha 190 (mankind),
// blended as the layer blends, with premultiplied alpha.
std::array<uint8_t, 4> tiled() {
    const auto channel = [](uint8_t tile, uint8_t ground) {
        return static_cast<uint8_t>(std::min(255.0f, float(tile) + float(ground) * (1.0f - 190.0f / 255.0f) + 0.5f));
    };
    const BaseScene::Rgb& t = BaseScene::kTile;
    const BaseScene::Rgb& g = BaseScene::kGround;
    return {channel(t.r, g.r), channel(t.g, g.g), channel(t.b, g.b), 255};
}

// `skyfort --headless --scene base --frames 3 --screenshot base.png`: the sample layout
// rebuilt by the scripts on the race's ground and tile grid.
TEST(BaseSceneProgram, ShowsTheSampleHomeBase) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("base", 3, dir.file("base.png"), picture, errors)) << errors;
    EXPECT_FALSE(kestrel::Kestrel::isCreated()) << "the layer goes with its scene";
    EXPECT_EQ(GameWorld::instance().buildingCenter(), nullptr) << "and the world with it";
    const float w = float(picture.width);
    const float h = float(picture.height);
    auto at = [&](const kestrel::Vector2F& p) {
        const wren::Vec2 pixel = BaseScene::pixelOf(p.x, p.y, w, h);
        return picture.atScene(pixel.x, pixel.y);
    };

    // Beside the map's diamond only the ground shows.
    const std::array<uint8_t, 4> ground = at({-14.0f, 0.0f});
    EXPECT_TRUE(near(ground, opaque(BaseScene::kGround))) << show(ground);
    // On the map the tile grid lies over it, tinted and partly see-through.
    const std::array<uint8_t, 4> tile = at(cellToScene(5, 5));
    EXPECT_TRUE(near(tile, tiled())) << show(tile) << " for " << show(tiled());

    // The town hall (4 x 4 at (20, 20)) and a tower (3 x 3 at (14, 23)), their bodies
    // rising above their cells' points.
    const kestrel::Vector2F hall = Coord{20, 20, false}.toScene() + kestrel::Vector2F(0, 0.5f);
    const kestrel::Vector2F tower = Coord{14, 23, true}.toScene() + kestrel::Vector2F(0, 0.3f);
    EXPECT_TRUE(near(at(hall), opaque(BaseScene::kTownHall))) << show(at(hall));
    EXPECT_TRUE(near(at(tower), opaque(BaseScene::kTower))) << show(at(tower));
    // A cell without a building shows no body.
    EXPECT_TRUE(near(at(cellToScene(30, 8)), tiled())) << show(at(cellToScene(30, 8)));
}

}  // namespace
