#include "src/scenes/screens/ChatScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/src/app/ProgramFixture.h"

namespace {

using skyfort::test::canDraw;
using skyfort::test::near;
using skyfort::test::Picture;
using skyfort::test::shootScene;
using skyfort::test::show;
using Pixel = std::array<uint8_t, 4>;

// The sample's colours and places (scripts/chat_sample.cpp) in the 1136 x 640 design.
// The chat: the panel 520 x 440 from the bottom-left corner when open, its tab 140 x 36
// above its top edge from x 80, the camp list from (8, 64) to (506, 376) with the newest
// cell (the player's own, 84 high) at its top.
constexpr Pixel kChatScenePanel{34, 52, 78, 255};
constexpr Pixel kChatSceneTabs{44, 62, 92, 255};
constexpr Pixel kChatSceneTab{230, 150, 50, 255};
constexpr Pixel kChatSceneOwn{255, 100, 1, 255};
constexpr Pixel kChatSceneCell{52, 70, 100, 255};

// `skyfort --headless --scene chat --frames 60 --screenshot chat.png`: the tab touched on
// the home base, the panel slid up to Y 0 on the camp channel.
TEST(ChatSceneProgram, ThePanelIsUpWithTheOwnMessageInOrange) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("chat", 60, picture));

    // The panel's bottom edge at Y 0 and its channel tabs at its top, 440; the tab just
    // above it.
    const Pixel bottom = picture.atScene(3, 3);
    EXPECT_TRUE(near(bottom, kChatScenePanel, 8)) << show(bottom);
    const Pixel top = picture.atScene(3, 437);
    EXPECT_TRUE(near(top, kChatSceneTabs, 8)) << show(top);
    const Pixel above = picture.atScene(3, 443);
    EXPECT_FALSE(near(above, kChatSceneTabs, 8)) << "the panel ends at 440: " << show(above);
    const Pixel tab = picture.atScene(86, 446);
    EXPECT_TRUE(near(tab, kChatSceneTab, 8)) << show(tab);

    // The newest cell, the player's own, at the list's top: its words in orange, no
    // other cell's.
    const Pixel cell = picture.atScene(480, 370);
    EXPECT_TRUE(near(cell, kChatSceneCell, 8)) << show(cell);
    auto orangeIn = [&picture](int y0, int y1) {
        int found = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 12; x < 400; ++x) found += near(picture.atScene(x, y), kChatSceneOwn, 24) ? 1 : 0;
        }
        return found;
    };
    EXPECT_GT(orangeIn(296, 340), 10) << "the own message's words";
    EXPECT_EQ(orangeIn(200, 290), 0) << "the next cell's words are not the player's";
}

// The rankings: the window 900 x 580 from (118, 30), the camp page from (138, 50) with
// the score bar 600 wide from (268, 460); the sample's scores 8400 and 5600 fill the
// mankind bar to 58.9 % of it (x 621), the orc bar the rest.
constexpr Pixel kRankSceneMankind{60, 120, 220, 255};
constexpr Pixel kRankSceneOrc{220, 60, 60, 255};
constexpr Pixel kRankScenePage{50, 56, 82, 255};

// `skyfort --headless --scene rankings --frames 60 --screenshot rankings.png`.
TEST(ChatSceneProgram, TheRankingsShowTheCampContestsBar) {
    if (!canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(shootScene("rankings", 60, picture));

    struct Case {
        int x;
        Pixel want;
        const char* where;
    } cases[] = {
        {480, kRankSceneMankind, "the mankind fill"},
        {595, kRankSceneMankind, "the mankind fill just before its end"},
        {650, kRankSceneOrc, "the orc fill just past the mankind end"},
        {700, kRankSceneOrc, "the orc fill"},
    };
    for (const Case& c : cases) {
        const Pixel got = picture.atScene(c.x, 474);
        EXPECT_TRUE(near(got, c.want, 8)) << c.where << " at x " << c.x << ": " << show(got);
    }
    const Pixel page = picture.atScene(150, 300);
    EXPECT_TRUE(near(page, kRankScenePage, 8)) << "the camp page: " << show(page);
}

}  // namespace
