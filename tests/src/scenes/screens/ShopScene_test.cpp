#include "src/scenes/screens/ShopScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "tests/src/app/ProgramFixture.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::shootScene;
using ShopPixel = std::array<uint8_t, 4>;

// The sample's colours (scripts/shop_sample.cpp): a cell's brown, the price of a
// building no level allows more of in grey, a price short of crystals in pure red, and
// the position bar's yellow cursor over its grey groove.
constexpr ShopPixel kShopSceneCell{44, 48, 66, 255};
constexpr ShopPixel kShopSceneLockedPrice{166, 166, 166, 255};
constexpr ShopPixel kShopSceneShortPrice{255, 0, 0, 255};
constexpr ShopPixel kShopSceneCursor{250, 250, 0, 255};
constexpr ShopPixel kShopSceneGroove{70, 70, 70, 255};

// `skyfort --headless --scene shop --frames 60 --screenshot shop.png`: the game's
// start-up, then the shop on the defence category of the sample base, where one more
// tower may be built but costs more crystals than the player has, and the cannon may
// not be built at all.
TEST(ShopSceneProgram, ShowsTheLockedTowerItsRedPriceAndThePositionBar) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("shop", 60, picture));

    int cells = 0, locked = 0, red = 0, cursor = 0, groove = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const ShopPixel p = picture.at(x, y);
            cells += near(p, kShopSceneCell, 6);
            locked += near(p, kShopSceneLockedPrice, 4);
            red += near(p, kShopSceneShortPrice, 30);
            cursor += near(p, kShopSceneCursor, 6);
            groove += near(p, kShopSceneGroove, 4);
        }
    }
    EXPECT_GT(cells, 100 * 100) << "the cells";
    EXPECT_GT(locked, 15) << "the cannon's price, grey";
    EXPECT_GT(red, 15) << "the tower's price";
    EXPECT_GT(cursor, 24 * 12 / 2) << "the position bar's cursor";
    EXPECT_GT(groove, 100) << "the position bar's groove";
}

}  // namespace
