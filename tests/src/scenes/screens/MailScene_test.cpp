#include "src/scenes/screens/MailScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/src/app/ProgramFixture.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::shootScene;
using skyfort::test::show;
using Pixel = std::array<uint8_t, 4>;

// The sample's colours and places (scripts/mail_sample.cpp) in the 1136 x 640 design:
// the window 960 x 560 from (88, 40), the tabs down its left side, the list right of
// them with the first header at its top and the detail below it; the badge read left of
// its count.
constexpr Pixel kMailSceneTabClicked{150, 100, 20, 255};
constexpr Pixel kMailSceneTab{120, 80, 150, 255};
constexpr Pixel kMailSceneBadge{220, 40, 40, 255};
constexpr Pixel kMailSceneDetail{40, 110, 70, 255};
constexpr float kMailSceneBattleTabX = 188, kMailSceneBattleTabY = 485;
constexpr float kMailSceneDefenseTabX = 130, kMailSceneDefenseTabY = 395;
constexpr float kMailSceneBadgeX = 250, kMailSceneBadgeY = 420;
constexpr float kMailSceneDetailX = 308, kMailSceneDetailY = 300;

// `skyfort --headless --scene mail --frames 120 --screenshot mail.png`: the game's
// start-up, then the mail box on its battle reports with the first one opened.
TEST(MailSceneProgram, ShowsTheSelectedTabTheBadgeAndTheOpenReport) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("mail", 120, picture));

    const Pixel selected = picture.atScene(kMailSceneBattleTabX, kMailSceneBattleTabY);
    EXPECT_TRUE(near(selected, kMailSceneTabClicked, 8)) << show(selected);
    const Pixel other = picture.atScene(kMailSceneDefenseTabX, kMailSceneDefenseTabY);
    EXPECT_TRUE(near(other, kMailSceneTab, 8)) << show(other);
    const Pixel badge = picture.atScene(kMailSceneBadgeX, kMailSceneBadgeY);
    EXPECT_TRUE(near(badge, kMailSceneBadge, 8)) << show(badge);
    const Pixel detail = picture.atScene(kMailSceneDetailX, kMailSceneDetailY);
    EXPECT_TRUE(near(detail, kMailSceneDetail, 8)) << show(detail);
}

}  // namespace
