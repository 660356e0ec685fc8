#include "src/ui/Tips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScreenHarness.h"
#include "wren/ui/Text.h"

namespace {

using skyfort::test::ScreenTest;

// A tip of words far wider than 90 % of the window at the tips' font size.
std::string longTip() {
    std::string tip;
    for (int i = 0; i < 30; ++i) tip += "Warning ";
    return tip;
}
const std::string kLongTip = longTip();

class TipsTest : public ScreenTest {
protected:
    Tips* tips() { return Tips::instance(); }
    // Frames of one line's whole life (3.15 s shown, 1.2 s fading), the first frame
    // of an action counting no time.
    static constexpr int kLifeFrames = 1 + 261;
};

TEST_F(TipsTest, AFullScreenReusesItsOldestLineAtTheBottomWithAFreshLife) {
    startScreens();
    tips()->setConfig(wren::Color3B(255, 255, 0), 15, 200);
    for (int i = 1; i <= 15; ++i) tips()->addTips(("tip " + std::to_string(i)).c_str(), true);
    wren::ui::Text* oldest = tips()->lines().front();
    step(120);
    tips()->addTips("sixteenth", false);
    ASSERT_EQ(tipLines().size(), 15u);
    EXPECT_EQ(tips()->shownCount(), 15);
    // The oldest line now stands at the bottom with the new text, colour and the
    // configured opacity, and the others moved up a line.
    EXPECT_EQ(tips()->lines().back(), oldest);
    EXPECT_EQ(tipLines().back().text, "sixteenth");
    EXPECT_EQ(tipLines().back().colour, Tips::kPlainColour);
    EXPECT_EQ(tipLines().back().opacity, 200);
    EXPECT_EQ(tipLines().front().text, "tip 2");
    EXPECT_LT(tipLines().back().position.y, tipLines()[13].position.y);

    // The fourteen others end 4.35 s after they came; the reused one 4.35 s after
    // its reuse.
    step(kLifeFrames - 120 + 2);
    ASSERT_EQ(tipLines().size(), 1u);
    EXPECT_EQ(tipLines().front().text, "sixteenth");
    step(120 - 4);
    EXPECT_EQ(tipLines().size(), 1u);
    step(4);
    EXPECT_TRUE(tipLines().empty());
    EXPECT_EQ(tips()->shownCount(), 0);
}

TEST_F(TipsTest, ColoursFromTheScriptsAndTheConfiguredOpacity) {
    startScreens();
    runLua("tips:addTips('important by default') tips:addTips('plain', false) tips:addTips('marked', true)");
    const std::vector<ScreenTest::TipLine> lines = tipLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].colour, wren::Color3B(255, 102, 0));
    EXPECT_EQ(lines[1].colour, wren::Color3B(0, 255, 0));
    EXPECT_EQ(lines[2].colour, wren::Color3B(255, 102, 0));
    // The UI configuration's opacity (200), and the tip's text as it is: no format.
    for (const auto& line : lines) EXPECT_EQ(line.opacity, 200);
    runLua("tips:addTips('%s %d %n')");
    EXPECT_EQ(tipLines().back().text, "%s %d %n");
}

TEST_F(TipsTest, NewestLineStandsAboveTheMiddleAndOlderOnesAboveIt) {
    startScreens();
    tips()->addTips("first", true);
    tips()->addTips("second", true);
    const float h = tips()->lineSize().height;
    ASSERT_GT(h, 0.0f);
    const std::vector<ScreenTest::TipLine> lines = tipLines();
    // The widget's origin is the window's middle.
    EXPECT_FLOAT_EQ(tips()->getPositionX(), kFrameWidth / 2.0f);
    EXPECT_FLOAT_EQ(tips()->getPositionY(), kFrameHeight / 2.0f);
    EXPECT_FLOAT_EQ(lines[1].position.y, kFrameHeight * 0.05f + lines[1].size.height * 1.2f);
    EXPECT_FLOAT_EQ(lines[0].position.y, lines[1].position.y + lines[0].size.height * 1.2f);
    EXPECT_FLOAT_EQ(lines[0].position.x, 0.0f);
    // The standard line: 90 % of the window wide, "Default Test" high, measured once.
    EXPECT_FLOAT_EQ(tips()->lineSize().width, kFrameWidth * 0.9f);
    wren::ui::Text* probe = wren::ui::Text::create("Default Test", Tips::kFontFile, tips()->lines()[0]->getFontSize());
    EXPECT_FLOAT_EQ(h, probe->getContentSize().height);
    tips()->addTips(kLongTip.c_str(), true);
    EXPECT_FLOAT_EQ(tips()->lineSize().height, h);
}

TEST_F(TipsTest, ALineThatEndsLeavesTheOthersWhereTheyAreUntilTheNextTip) {
    startScreens();
    tips()->addTips("older", true);
    step(60);
    tips()->addTips("newer", true);
    const wren::Vec2 newer = tipLines()[1].position;
    step(kLifeFrames - 60 + 1);
    ASSERT_EQ(tipLines().size(), 1u);
    EXPECT_EQ(tipLines()[0].text, "newer");
    EXPECT_EQ(tipLines()[0].position, newer);
    tips()->addTips("next", true);
    EXPECT_GT(tipLines()[0].position.y, newer.y);
}

// A screen that puts up what the player must act on where the lines stand lets them go:
// every line fades within a fifth of a second, then all are gone together, and the next
// tip is laid as on an empty screen with a whole life of its own.
TEST_F(TipsTest, LinesLetGoFadeAtOnceAndTheNextTipStartsAfresh) {
    startScreens();
    tips()->addTips("first", true);
    step(60);
    tips()->addTips("second", false);
    tips()->letGo();
    // 0.2 s at 60 frames a second, the first frame of an action counting no time.
    const int quickFrames = 1 + 12;
    step(quickFrames - 2);
    ASSERT_EQ(tipLines().size(), 2u) << "the lines went before their fade ended";
    for (const ScreenTest::TipLine& line : tipLines()) EXPECT_LT(line.opacity, 255) << line.text << " does not fade";
    step(2);
    EXPECT_TRUE(tipLines().empty());
    EXPECT_EQ(tips()->shownCount(), 0);

    tips()->addTips("after", true);
    ASSERT_EQ(tipLines().size(), 1u);
    EXPECT_FLOAT_EQ(tipLines()[0].position.y, kFrameHeight * 0.05f + tipLines()[0].size.height * 1.2f);
    step(kLifeFrames - 2);
    EXPECT_EQ(tipLines().size(), 1u) << "the tip after a let-go did not get its whole life";
    step(2);
    EXPECT_TRUE(tipLines().empty());
    // Letting go of nothing changes nothing.
    tips()->letGo();
    EXPECT_EQ(tips()->shownCount(), 0);
}

TEST_F(TipsTest, AWideTipWrapsInATallerLineAndAReusedLineReturnsToOne) {
    startScreens();
    tips()->setConfig(wren::Color3B(255, 255, 0), 1, 255);
    tips()->addTips(kLongTip.c_str(), true);
    const wren::Size line = tips()->lineSize();
    ASSERT_EQ(tipLines().size(), 1u);
    EXPECT_FLOAT_EQ(tipLines()[0].size.width, line.width);
    EXPECT_FLOAT_EQ(tipLines()[0].size.height, line.height * 2.3f);
    EXPECT_FALSE(tips()->lines()[0]->isIgnoreContentAdaptWithSize());

    // One line at most: the short tip takes the tall line, which is one line again.
    tips()->addTips("short", true);
    ASSERT_EQ(tipLines().size(), 1u);
    EXPECT_EQ(tipLines()[0].text, "short");
    EXPECT_TRUE(tips()->lines()[0]->isIgnoreContentAdaptWithSize());
    EXPECT_FLOAT_EQ(tipLines()[0].size.height, line.height);
    // A long tip in a reset line wraps within its one-line text area (kept in whole
    // points).
    tips()->addTips(kLongTip.c_str(), true);
    EXPECT_FLOAT_EQ(tipLines()[0].size.height, line.height);
    EXPECT_NEAR(tipLines()[0].size.width, line.width, 1.0f);
}

TEST_F(TipsTest, ALineCountOfZeroOrLessStillShowsOneLine) {
    startScreens();
    for (int configured : {0, -3}) {
        tips()->setConfig(wren::Color3B(255, 255, 0), configured, 255);
        EXPECT_EQ(tips()->maxLines(), 1) << configured;
        tips()->addTips("one", true);
        tips()->addTips("two", false);
        ASSERT_EQ(tipLines().size(), 1u) << configured;
        EXPECT_EQ(tipLines()[0].text, "two") << configured;
    }
}

// Tips read before any scene took them (the UI configuration's colours, in a run that
// ended there) belong to that run's director: the next run's tips are its own, in the
// middle of its window, with the colours and line count read.
TEST_F(TipsTest, TipsNoSceneTookAreMadeAgainForTheNextRunWithTheirConfiguration) {
    director_->setOpenGLView(skyfort::test::FrameView::create(960, 640));
    Tips::instance()->setConfig(wren::Color3B(1, 2, 3), 4, 128);
    purge();
    director_ = wren::Director::getInstance();
    director_->setOpenGLView(skyfort::test::FrameView::create(kFrameWidth, kFrameHeight));
    Tips* tips = Tips::instance();
    EXPECT_EQ(tips->getActionManager(), director_->getActionManager()) << "the tips run on the ended run's actions";
    EXPECT_EQ(tips->getScheduler(), director_->getScheduler());
    EXPECT_EQ(tips->getPosition(), wren::Vec2(kFrameWidth / 2.0f, kFrameHeight / 2.0f));
    EXPECT_EQ(tips->configuredColour(), wren::Color3B(1, 2, 3));
    EXPECT_EQ(tips->maxLines(), 4);
    EXPECT_EQ(tips->lineOpacity(), 128);
    // The scene takes them as the game starts, and their lines live and end there.
    startScreens();
    EXPECT_EQ(Tips::instance(), tips);
    tips->addTips("one", true);
    ASSERT_EQ(tipLines().size(), 1u);
    step(kLifeFrames + 2);
    EXPECT_TRUE(tipLines().empty());
}

}  // namespace
