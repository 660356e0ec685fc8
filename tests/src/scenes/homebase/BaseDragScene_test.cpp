#include "src/scenes/homebase/BaseDragScene.h"

#include <gtest/gtest.h>

#include <array>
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

// `skyfort --headless --scene base-drag --frames N --screenshot F.png`: the fingers go
// through the view's touch handlers to the home controls.
TEST(BaseDragSceneProgram, ATappedTowerShowsItsButtonsAndDraggedOntoTheTownHallItsRedMarker) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;

    // Frame 20: the tower's two buttons (information in grey, upgrade in dark green) have slid
    // in, a centred row of 110-point buttons 1.9 button heights up.
    ASSERT_TRUE(runScene("base-drag", 20, dir.file("buttons.png"), picture, errors)) << errors;
    const float w = 110.0f;
    const float free = float(picture.width) - (2 * w + 0.1f * w);
    const float first = free / 2 + w / 2;
    EXPECT_TRUE(near(picture.atScene(first, 171), Colour{120, 120, 120, 255})) << show(picture.atScene(first, 171));
    EXPECT_TRUE(near(picture.atScene(first + 1.1f * w, 171), Colour{18, 52, 30, 255}))
        << show(picture.atScene(first + 1.1f * w, 171));

    // Frame 30: dragged onto the town hall and lifted, the tower waits over the red
    // marker (the white floor tinted red over the ground and the tower's range), its
    // buttons gone.
    ASSERT_TRUE(runScene("base-drag", 30, dir.file("drag.png"), picture, errors)) << errors;
    EXPECT_FALSE(kestrel::Kestrel::isCreated()) << "the layer goes with its scene";
    EXPECT_EQ(GameWorld::instance().buildingCenter(), nullptr);
    const Coord corner{18, 22, true};
    const kestrel::Vector2F at = corner.toScene();
    const wren::Vec2 pixel = BaseScene::pixelOf(at.x, at.y, float(picture.width), float(picture.height));
    EXPECT_TRUE(near(picture.atScene(pixel.x, pixel.y), Colour{240, 172, 147, 255}, 6))
        << show(picture.atScene(pixel.x, pixel.y));
    EXPECT_FALSE(near(picture.atScene(first, 171), Colour{120, 120, 120, 255}));
}

}  // namespace
