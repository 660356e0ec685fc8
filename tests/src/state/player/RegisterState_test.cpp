/*
 * Tests the screen on which a new player chooses between two camps, using a layout and language
 * texts written for the test. Control runs through a preface of three lines, then the choice of a
 * side with its timed animation, then a join button that opens a message box, whose OK button
 * sends the camp to the scripts. Because the preface covers the screen, tests of the later stages
 * first tap through it with skipPreface. Most checks depend on time, so the seconds stepped
 * between them follow the order in which the animations finish.
 */
#include "src/state/player/RegisterState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/state/shell/XMessageBox.h"
#include "tests/support/ShellScreens.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using skyfort::test::Rgb;
using testing::Contains;
using testing::Not;
using Kind = FixtureWidget::Kind;

// The two sides left and right, the pointer panel between them at the top, the
// description panel at the bottom and the preface over everything.
const FixtureLayout& campLayout() {
    // A row gives name, kind, parent, position, size, colour, text and visibility. Children are
    // placed relative to their parent: both spine nodes use x 284, although the right side itself
    // is centred at 852.
    const Rgb white{255, 255, 255};
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const FixtureLayout rows = {
        {"touchLayerMand", Kind::Button, "", 284, 320, 568, 640, {30, 60, 160}},
        {"spineNodeMand", Kind::Image, "touchLayerMand", 284, 300, 100, 160, white},
        {"coverMand", Kind::Image, "touchLayerMand", 284, 320, 568, 640, {10, 10, 10}, "", false},
        {"touchLayerOrc", Kind::Button, "", 852, 320, 568, 640, {160, 60, 30}},
        {"spineNodeOrc", Kind::Image, "touchLayerOrc", 284, 300, 100, 160, white},
        {"coverOrc", Kind::Image, "touchLayerOrc", 284, 320, 568, 640, {10, 10, 10}, "", false},
        {"TopPanel", Kind::Image, "", 568, 560, 40, 120, {220, 220, 220}},
        {"textTitle", Kind::Label, "", 568, 500, 0, 0, white, "-"},
        {"textMand", Kind::Label, "", 284, 100, 0, 0, white, "-"},
        {"textOrc", Kind::Label, "", 852, 100, 0, 0, white, "-"},
        {"textCamp", Kind::Label, "", 568, 450, 0, 0, white, "-"},
        {"fireMand_line", Kind::Image, "", 284, 40, 400, 20, {250, 120, 0}},
        {"fireOrc_line", Kind::Image, "", 852, 40, 400, 20, {250, 120, 0}},
        {"effectSelectMand", Kind::Image, "", 284, 320, 200, 200, white},
        {"effectSelectOrc", Kind::Image, "", 852, 320, 200, 200, white},
        {"contentPanel", Kind::Panel, "", 368, 60, 400, 200, {50, 50, 80}},
        {"content", Kind::Label, "contentPanel", 200, 0, 0, 0, white, "-"},
        {"JoinButton", Kind::Button, "", 568, 300, 160, 60, {60, 200, 60}},
        {"preface", Kind::Button, "", 568, 320, 1136, 640, {0, 0, 0}},
        {"sya1", Kind::Label, "preface", 568, 400, 0, 0, white, "-"},
        {"sya2", Kind::Label, "preface", 568, 320, 0, 0, white, "-"},
        {"sya3", Kind::Label, "preface", 568, 240, 0, 0, white, "-"},
    };
    return rows;
}

class CampChoiceTest : public skyfort::test::ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        // The base SetUp may have skipped or failed, and its return does not stop this function.
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("RegisterState.ejson", campLayout());
        skyfort::test::LanguageTexts texts = skyfort::test::shellTexts();
        // Each of these texts is its own identifier, so a test can compare a widget directly with
        // the identifier it expects. They are joined to the shell texts because the message box
        // needs texts as well.
        const skyfort::test::LanguageTexts own = skyfort::test::identityTexts(
            {{"TID_CHOOSE_BEFOER1"}, {"TID_CHOOSE_BEFOER2"}, {"TID_CHOOSE_BEFOER3"}, {"TID_CLICK_CMP"},
             {"TID_CHOSE_MANKIND_TIPS_CAMP"}, {"TID_CHOSE_ORC_TIPS_CAMP"}, {"TID_BTN_JOIN"}, {"TID_MAN_NAME"},
             {"TID_ORC_NAME"}, {"TID_YOU_CHOSE"}, {"TID_CHOSE_MAN_CAMP"}, {"TID_CHOSE_NOMAM_CAMP"}});
        texts.insert(texts.end(), own.begin(), own.end());
        writeLanguage(texts);
        // The layout and the language are written before this call, so that both are in place when
        // the screens start.
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"LuaEntry.chooseCamp"});
        screen_ = dynamic_cast<RegisterState*>(app_->findState("RegisterState"));
        ASSERT_NE(screen_, nullptr);
        app_->translateState("RegisterState", false);
        step();
        ASSERT_TRUE(screen_->isActive());
    }

    wren::ui::Widget* widget(const char* name) const { return wren::ui::findWidgetByName(screen_->root(), name); }
    // Through the preface: three taps show the lines, the fourth ends it.
    void skipPreface() {
        // The first tap completes line one, the second line two, the third line three; the wait
        // afterwards lets the preface itself fade out.
        for (int i = 0; i < 4; ++i) tap(widget("preface"));
        stepSeconds(2.6);
        ASSERT_FALSE(widget("preface")->isVisible());
    }
    wren::ui::Widget* boxWidget(const char* name) const {
        // The message box has a root of its own, so its widgets cannot be found through the camp
        // screen.
        return wren::ui::findWidgetByName(XMessageBox::instance()->root(), name);
    }

    // Takes the name of the side to tap, the question expected in the box, and the recorded script
    // call written out with its argument.
    void chooseCancelThenJoin(const char* side, const char* message, const char* call);

    AppGame* app_ = nullptr;
    RegisterState* screen_ = nullptr;
};

TEST_F(CampChoiceTest, ThePrefaceFadesInLineByLineAndATapSkipsTheFade) {
    wren::ui::Widget* lines[3] = {widget("sya1"), widget("sya2"), widget("sya3")};
    EXPECT_EQ(skyfort::test::widgetText(lines[2]), "TID_CHOOSE_BEFOER3");
    // The first fade has begun by the time the screen is active, so the line is visible but not
    // yet opaque.
    EXPECT_TRUE(lines[0]->isVisible());
    EXPECT_LT(lines[0]->getOpacity(), 255);
    EXPECT_FALSE(lines[1]->isVisible());
    // A tap during the first fade: the first line at once, the second fades in.
    stepSeconds(1.0);
    // One tap does two things: it completes the running fade and starts the next line, which moves
    // the step from 1 to 2.
    tap(widget("preface"));
    EXPECT_EQ(lines[0]->getOpacity(), 255);
    EXPECT_TRUE(lines[1]->isVisible());
    EXPECT_EQ(screen_->prefaceStep(), 2);
    // Unskipped, the second fade leads to the third.
    stepSeconds(2.6);
    EXPECT_EQ(lines[1]->getOpacity(), 255);
    EXPECT_TRUE(lines[2]->isVisible());
    EXPECT_EQ(screen_->prefaceStep(), 3);
    // After the third only a tap ends the preface.
    stepSeconds(5.0);
    // Five seconds are well beyond a fade, so the unchanged step shows that the last line does not
    // move on by itself.
    EXPECT_EQ(lines[2]->getOpacity(), 255);
    EXPECT_TRUE(widget("preface")->isVisible());
    EXPECT_EQ(screen_->prefaceStep(), 3);
    tap(widget("preface"));
    EXPECT_EQ(screen_->prefaceStep(), 4);
    stepSeconds(2.6);
    EXPECT_FALSE(widget("preface")->isVisible());
    // It has to be disabled as well as hidden, since it covers both sides and would otherwise
    // stand in the way of choosing one.
    EXPECT_FALSE(widget("preface")->isEnabled());
    EXPECT_TRUE(widget("textTitle")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(widget("textTitle")), "TID_CLICK_CMP");
}

TEST_F(CampChoiceTest, ASideSwingsThePointerAndBringsItsDescriptionIn) {
    skipPreface();
    EXPECT_FALSE(widget("JoinButton")->isVisible());
    EXPECT_FALSE(widget("contentPanel")->isVisible());
    tap(widget("touchLayerMand"));
    EXPECT_EQ(screen_->selectedSide(), RegisterState::kMankind);
    EXPECT_TRUE(widget("textCamp")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(widget("textCamp")), "TID_MAN_NAME");
    EXPECT_EQ(widget("textCamp")->getColor(), wren::Color3B(22, 150, 235));
    EXPECT_FALSE(widget("textTitle")->isVisible());
    EXPECT_TRUE(widget("contentPanel")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(widget("content")), "TID_CHOSE_MANKIND_TIPS_CAMP");
    // The description starts 200 below its resting place, which is the height of its panel, and
    // slides up from there.
    EXPECT_FLOAT_EQ(widget("content")->getPosition().y, -200.0f) << "below its panel";
    EXPECT_TRUE(widget("fireMand_line")->isVisible());
    EXPECT_FALSE(widget("fireOrc_line")->isVisible());
    // The other side is locked so that a second choice cannot start while the pointer is still
    // moving.
    EXPECT_FALSE(widget("touchLayerOrc")->isTouchEnabled()) << "during the swing";
    // The swing ends at 0.9 s: the tag and the other side's cover.
    stepSeconds(0.85);
    EXPECT_EQ(widget("JoinButton")->getTag(), 0);
    EXPECT_FALSE(widget("coverOrc")->isVisible());
    stepSeconds(0.1);
    // The tag records which camp the join button stands for; it is set only when the swing has
    // ended, before the button appears.
    EXPECT_EQ(widget("JoinButton")->getTag(), RegisterState::kJoinMankindTag);
    EXPECT_TRUE(widget("coverOrc")->isVisible());
    EXPECT_TRUE(widget("touchLayerOrc")->isTouchEnabled());
    EXPECT_FALSE(widget("JoinButton")->isVisible()) << "the description still moves";
    // The description in place at 1 s, then the button.
    stepSeconds(0.1);
    EXPECT_TRUE(widget("JoinButton")->isVisible());
    EXPECT_TRUE(widget("JoinButton")->isTouchEnabled());
    EXPECT_FLOAT_EQ(widget("content")->getPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(widget("content")->getPosition().x, 200.0f);
    EXPECT_FLOAT_EQ(widget("fireMand_line")->getScaleX(), 1.0f);

    // The same side again changes nothing.
    tap(widget("touchLayerMand"));
    EXPECT_TRUE(widget("JoinButton")->isVisible());
    EXPECT_TRUE(widget("coverOrc")->isVisible());
    // A restarted animation would have put the description back to -200 and hidden the button.
    EXPECT_FLOAT_EQ(widget("content")->getPosition().y, 0.0f);

    // The other side starts over.
    tap(widget("touchLayerOrc"));
    EXPECT_EQ(screen_->selectedSide(), RegisterState::kOrc);
    EXPECT_EQ(skyfort::test::widgetText(widget("textCamp")), "TID_ORC_NAME");
    EXPECT_EQ(widget("textCamp")->getColor(), wren::Color3B(235, 162, 15));
    // The button has to disappear at once, because its tag still belongs to the side chosen
    // before.
    EXPECT_FALSE(widget("JoinButton")->isVisible());
    EXPECT_FALSE(widget("coverOrc")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(widget("content")), "TID_CHOSE_ORC_TIPS_CAMP");
    EXPECT_FLOAT_EQ(widget("content")->getPosition().y, -200.0f);
    EXPECT_FALSE(widget("fireMand_line")->isVisible());
    EXPECT_TRUE(widget("fireOrc_line")->isVisible());
    // This single step passes both the swing and the slide. The orc side carries the same tag as
    // mankind with the sign reversed.
    stepSeconds(1.1);
    EXPECT_EQ(widget("JoinButton")->getTag(), -RegisterState::kJoinMankindTag);
    EXPECT_TRUE(widget("coverMand")->isVisible());
}

// Cancel first: both sides touchable again, nothing sent; then OK sends the camp.
void CampChoiceTest::chooseCancelThenJoin(const char* side, const char* message, const char* call) {
    skipPreface();
    tap(widget(side));
    // The join button appears after about a second, so a shorter wait would leave nothing to tap.
    stepSeconds(1.1);
    tap(widget("JoinButton"));
    ASSERT_TRUE(XMessageBox::instance()->isActive()) << side;
    EXPECT_EQ(skyfort::test::widgetText(boxWidget("content")), message);
    EXPECT_EQ(skyfort::test::widgetText(boxWidget("title")), "TID_YOU_CHOSE");
    // The sides are locked while the box asks, so the choice cannot change under the question.
    EXPECT_FALSE(widget("touchLayerMand")->isTouchEnabled());
    tap(boxWidget("btn_cancel"));
    step(16);
    EXPECT_TRUE(widget("touchLayerMand")->isTouchEnabled()) << side;
    EXPECT_TRUE(widget("touchLayerOrc")->isTouchEnabled()) << side;
    // Reading the calls also empties the record, so a match further down can come only from the OK
    // button.
    EXPECT_THAT(calls(), Not(Contains(call)));
    // No side is tapped again: cancelling keeps the chosen camp, and the join button can be used
    // straight away.
    tap(widget("JoinButton"));
    tap(boxWidget("btn_ok"));
    step(16);
    EXPECT_THAT(calls(), Contains(call)) << side;
}

TEST_F(CampChoiceTest, JoiningMankindSendsOne) {
    // The number sent is separate from the button's tag: mankind goes out as 1 and the orcs, whose
    // tag is negative, as 2.
    chooseCancelThenJoin("touchLayerMand", "TID_CHOSE_MAN_CAMP", "LuaEntry.chooseCamp(1)");
}

TEST_F(CampChoiceTest, JoiningTheOrcsSendsTwo) {
    chooseCancelThenJoin("touchLayerOrc", "TID_CHOSE_NOMAM_CAMP", "LuaEntry.chooseCamp(2)");
}

}  // namespace
