#include "src/app/MailScene.h"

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

// The sample's colours and places (scripts/mail_sample.cpp) in the 1136 x 640 design:
// the window 960 x 560 from (88, 40), the tabs down its left side, the list right of
// them with the first header at its top and the detail below it.
constexpr Pixel kMailTabClicked{230, 200, 60, 255};
constexpr Pixel kMailTab{200, 150, 40, 255};
constexpr Pixel kMailBadge{220, 40, 40, 255};
constexpr Pixel kMailDetail{40, 110, 70, 255};
constexpr float kBattleTabX = 188, kBattleTabY = 485;
constexpr float kDefenseTabX = 130, kDefenseTabY = 395;
constexpr float kDefenseBadgeX = 263, kDefenseBadgeY = 420;
constexpr float kDetailX = 308, kDetailY = 300;

// `skyfort --headless --scene mail --frames 60 --screenshot mail.png`: the game's
// start-up, then the mail box on its battle reports with the first one opened.
TEST(MailSceneProgram, ShowsTheSelectedTabTheBadgeAndTheOpenReport) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    wren::Clock* before = wren::getClock();
    wren::test::TempDir dir;
    Picture picture;
    std::string errors;
    ASSERT_TRUE(runScene("mail", 60, dir.file("mail.png"), picture, errors)) << errors;
    ASSERT_EQ(picture.width, 1136);
    ASSERT_EQ(picture.height, 640);
    EXPECT_FALSE(kestrel::Kestrel::isCreated());
    EXPECT_EQ(wren::getClock(), before);

    const Pixel selected = picture.atScene(kBattleTabX, kBattleTabY);
    EXPECT_TRUE(near(selected, kMailTabClicked, 8)) << show(selected);
    const Pixel other = picture.atScene(kDefenseTabX, kDefenseTabY);
    EXPECT_TRUE(near(other, kMailTab, 8)) << show(other);
    const Pixel badge = picture.atScene(kDefenseBadgeX, kDefenseBadgeY);
    EXPECT_TRUE(near(badge, kMailBadge, 8)) << show(badge);
    const Pixel detail = picture.atScene(kDetailX, kDetailY);
    EXPECT_TRUE(near(detail, kMailDetail, 8)) << show(detail);
}

}  // namespace
