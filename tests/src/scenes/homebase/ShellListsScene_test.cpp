#include "src/scenes/homebase/ShellListsScene.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/scenes/homebase/VisualsScene.h"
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
Colour opaque(const wren::Color3B& c) { return opaque(c.r, c.g, c.b); }

// What the grey look makes of a colour: its luminance.
Colour greyOf(uint8_t r, uint8_t g, uint8_t b) {
    const auto y = static_cast<uint8_t>(0.2126f * r + 0.7152f * g + 0.0722f * b + 0.5f);
    return {y, y, y, 255};
}

// The sample's colours (scripts/shell_sample.cpp, scripts/world_sample.cpp).
const Colour kFrame = opaque(30, 34, 48);
const Colour kCell = opaque(40, 48, 70);
const Colour kInfantry = opaque(210, 200, 90);
const Colour kGuildIcon3 = opaque(230, 160, 30);
const Colour kTaskIcon = opaque(250, 210, 0);
const Colour kBarFill = opaque(60, 220, 80);
const Colour kBarBack = opaque(30, 30, 30);

// `skyfort --headless --scene shell-lists --frames 60 --screenshot shell-lists.png`:
// the troop strip with its spent Archers marked red, five panels left after the
// animated removal of the third, and the town hall's task bar half filled.
TEST(ShellListsSceneProgram, ShowsTheStripTheListAndTheTaskBar) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("shell-lists", 60, dir.file("shell-lists.png"), picture, errors)) << errors;
    EXPECT_FALSE(kestrel::Kestrel::isCreated()) << "the layer goes with its scene";
    EXPECT_EQ(GameWorld::instance().buildingCenter(), nullptr) << "and the world with it";
    const auto at = [&](float x, float y) { return picture.atScene(x, y); };

    // The list's frame is 300 x 400 at (40, 130): the first panel's top on its top,
    // each panel 60 high, the third from the top gone, the frame's colour below.
    const wren::Color3B* p = ShellListsScene::kPanelColours;
    const struct {
        float y;
        Colour colour;
    } rows[] = {
        {527, opaque(p[5])}, {473, opaque(p[5])}, {467, opaque(p[4])}, {413, opaque(p[4])},
        {407, opaque(p[2])}, {353, opaque(p[2])}, {347, opaque(p[1])}, {293, opaque(p[1])},
        {287, opaque(p[0])}, {233, opaque(p[0])}, {227, kFrame},      {133, kFrame},
    };
    for (const auto& row : rows) {
        for (float x : {43.0f, 190.0f, 337.0f}) {
            EXPECT_TRUE(near(at(x, row.y), row.colour)) << show(at(x, row.y)) << " at " << x << ", " << row.y;
        }
    }

    // The strip: cells 80 x 90 every 88 points from x = 28, 10 above the window's
    // bottom, in display order; the icon (twice its picture) 7 above each middle.
    const auto cellMiddle = [](int index) { return 20.0f + 88.0f * float(index) + 48.0f; };
    EXPECT_TRUE(near(at(cellMiddle(0), 62), kInfantry)) << show(at(cellMiddle(0), 62));
    EXPECT_TRUE(near(at(cellMiddle(0) - 28, 55), kCell)) << show(at(cellMiddle(0) - 28, 55));
    // The Archers, used up: grey cell and icon, in the red ring of the mark.
    const float spent = cellMiddle(1);
    EXPECT_TRUE(near(at(spent, 62), greyOf(60, 170, 80))) << show(at(spent, 62));
    EXPECT_TRUE(near(at(spent - 28, 55), greyOf(40, 48, 70))) << show(at(spent - 28, 55));
    EXPECT_TRUE(near(at(spent - 40, 55), opaque(255, 0, 0))) << show(at(spent - 40, 55));
    EXPECT_TRUE(near(at(spent, 99), opaque(255, 0, 0))) << show(at(spent, 99));
    EXPECT_FALSE(near(at(cellMiddle(0) - 40, 55), opaque(255, 0, 0))) << "no mark on the others";
    // The guild's cell, last: the flag 13 of five flags is the fourth.
    EXPECT_TRUE(near(at(cellMiddle(11), 62), kGuildIcon3)) << show(at(cellMiddle(11), 62));

    // The town hall's bar hangs at the top of its body's box (1.2 above its node),
    // 1.2 wide: half filled from its left end, with the upgrade's icon in the header
    // left of it; the time left stands on its middle.
    const float w = float(picture.width);
    const float h = float(picture.height);
    const kestrel::Vector2F bar = VisualsScene::kTownHall.toScene() + kestrel::Vector2F(0.0f, 1.2f);
    const auto onBar = [&](float dx, float dy) {
        const wren::Vec2 pixel = BaseScene::pixelOf(bar.x + dx, bar.y + dy, w, h);
        return at(pixel.x, pixel.y);
    };
    EXPECT_TRUE(near(onBar(-0.45f, 0.0f), kBarFill)) << show(onBar(-0.45f, 0.0f));
    EXPECT_TRUE(near(onBar(0.45f, 0.0f), kBarBack)) << show(onBar(0.45f, 0.0f));
    EXPECT_TRUE(near(onBar(-0.8f, 0.075f), kTaskIcon)) << show(onBar(-0.8f, 0.075f));
}

}  // namespace
