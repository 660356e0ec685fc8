/*
 * Covers the help screen and the splitting of its support mail text. The fixture answers
 * GameHelp.visit with a Lua function that hands the screen three question and answer pairs, each
 * of which becomes a list cell in the same order. Tests open the screen, read cells and labels by
 * index, and compare their sizes with the template cell in helpLayout(). Widths and heights of
 * text are measured at run time rather than written down, so the checks do not depend on a font's
 * exact size.
 */
#include "src/state/popups/GameHelp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/ui/Tips.h"
#include "src/ui/WidgetText.h"
#include "tests/support/ScreenHarness.h"
#include "wren/platform/linux/MailComposerLinux.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using skyfort::test::Rgb;
using Kind = FixtureWidget::Kind;

// The template cell's height and the resting heights of its two labels. Cells whose texts fit on
// one line keep these values; taller ones are checked as offsets from them.
constexpr float kHelpCellHeight = 100;
constexpr float kHelpQuestionY = 70, kHelpAnswerY = 30;

// lineWidth is the width of Image_Line, which sets how wide a text may be before it wraps. The
// third field names the parent, empty for a widget at the top level, and positions inside a parent
// are relative to it.
FixtureLayout helpLayout(float lineWidth) {
    const Rgb white{255, 255, 255};
    return {
        {"Image_Help_Bg", Kind::Panel, "", 168, 80, 800, 440, {40, 50, 60}},
        {"List_Help", Kind::List, "Image_Help_Bg", 20, 20, 760, 360, {30, 30, 40}},
        {"Panel_Cell", Kind::Panel, "Image_Help_Bg", 0, 0, 760, kHelpCellHeight, {60, 60, 80}},
        {"Label_Question", Kind::Label, "Panel_Cell", 380, kHelpQuestionY, 0, 0, white, "-"},
        {"Label_Answer", Kind::Label, "Panel_Cell", 380, kHelpAnswerY, 0, 0, white, "-"},
        {"Image_Line", Kind::Image, "Panel_Cell", 380, 50, lineWidth, 2, white},
        {"Image_Up", Kind::Image, "Image_Help_Bg", 780, 400, 20, 20, white},
        {"Image_Down", Kind::Image, "Image_Help_Bg", 780, 20, 20, 20, white},
        {"Game_Help_Bg", Kind::Panel, "", 168, 530, 800, 80, {50, 40, 60}},
        {"Button_Email", Kind::Button, "Game_Help_Bg", 600, 40, 160, 50, {60, 160, 60}},
        {"Label_Help", Kind::Label, "Game_Help_Bg", 200, 40, 0, 0, white, "-"},
        {"Button_Back", Kind::Button, "", 60, 590, 60, 60, {60, 60, 200}},
        {"Button_Exit", Kind::Button, "", 1080, 590, 60, 60, {200, 40, 40}},
        {"Image_Email_Bg", Kind::Panel, "", 400, 200, 300, 200, {80, 80, 80}},
        {"QQ", Kind::Label, "Image_Email_Bg", 150, 150, 0, 0, white, "-"},
        {"phone", Kind::Label, "Image_Email_Bg", 150, 100, 0, 0, white, "-"},
        {"Mail", Kind::Label, "Image_Email_Bg", 150, 50, 0, 0, white, "-"},
    };
}

TEST(HelpSupportMail, SplitsAtTheFirstTwoAmpersands) {
    struct Row {
        const char* text;
        const char* subject;
        const char* recipient;
        const char* body;
    };
    // A missing part comes back empty, and ampersands after the second belong to the body:
    // "a&b&c&d" gives "a", "b" and "c&d".
    const Row rows[] = {
        {"s&r&b", "s", "r", "b"},
        {"s", "s", "", ""},
        {"s&r", "s", "r", ""},
        {"&&", "", "", ""},
        {"a&b&c&d", "a", "b", "c&d"},
        {"&support@example.com&", "", "support@example.com", ""},
    };
    for (const Row& r : rows) {
        const GameHelp::SupportMail mail = GameHelp::splitSupportMail(r.text);
        EXPECT_EQ(mail.subject, r.subject) << r.text;
        EXPECT_EQ(mail.recipient, r.recipient) << r.text;
        EXPECT_EQ(mail.body, r.body) << r.text;
    }
}

class HelpScreenTest : public skyfort::test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // At 4000 wide the line is longer than any text used here, so each label starts out on one
        // line and its natural width can be measured.
        writeScreen("GameHelp.ejson", helpLayout(4000));
        // A line, and an answer of about two and a half such lines.
        const std::string line = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
        // A key given alone is its own text, while a second value replaces it. The c_str()
        // pointers, including the one into the joined temporary string, stay valid until this
        // whole statement ends.
        writeLanguage(skyfort::test::identityTexts({{"TID_Q_SHORT"},
                                                    {"TID_A_SHORT"},
                                                    {"TID_Q_LINE", line.c_str()},
                                                    {"TID_A_LONG", (line + line + line).c_str()},
                                                    {"TID_CALL_US"},
                                                    {"TID_HELP"},
                                                    {"TID_HELP_QQ"},
                                                    {"TID_HELP_PHONE"},
                                                    {"TID_HELP_EMAIL"}}));
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"GameHelp.visit", "DataConfig.mail"});
        // The screen receives its texts as numeric key hashes, so the ids are computed here and
        // pasted into the Lua source.
        auto id = [](const char* key) { return std::to_string(kestrel::HashString(key).id()); };
        // Cell 0 gets two short texts, cell 1 the one-line question and cell 2 the long answer.
        // The tests rely on this order when they pick cells by index.
        answer("GameHelp.visit", "function(s) s:onReceiveGameHelp(" + id("TID_Q_SHORT") + ", " + id("TID_A_SHORT") +
                                     ") s:onReceiveGameHelp(" + id("TID_Q_LINE") + ", " + id("TID_A_SHORT") +
                                     ") s:onReceiveGameHelp(" + id("TID_Q_SHORT") + ", " + id("TID_A_LONG") + ") end");
        screen_ = dynamic_cast<GameHelp*>(app_->findState("GameHelp"));
        ASSERT_NE(screen_, nullptr);
    }
    void open() {
        app_->openState("GameHelp", STATE_ACTION_NONE);
        ASSERT_TRUE(screen_->isActive());
        ASSERT_NE(screen_->helpList(), nullptr);
        // The list is laid out at once, so that sizes and positions are current when a test reads
        // them.
        screen_->helpList()->refreshView();
        step();
    }
    // Goes through the back key handler, then lets the queued events and the closing time pass. A
    // test has to do this before it opens the screen again with another layout.
    void close() {
        screen_->onKeyBack();
        drainEvents();
        stepSeconds(0.5);
        ASSERT_FALSE(screen_->isActive());
    }
    wren::ui::Widget* widget(const char* name) const { return wren::ui::findWidgetByName(screen_->root(), name); }
    wren::ui::Widget* cell(int index) const { return screen_->helpList()->getItem(index); }
    // Looks inside one cell, because the cells repeat the same label names and a search from the
    // root could not tell them apart.
    wren::ui::Text* label(int index, const char* name) const {
        return dynamic_cast<wren::ui::Text*>(cell(index)->getChildWidgetByName(name));
    }

    AppGame* app_ = nullptr;
    GameHelp* screen_ = nullptr;
};

// Works in two passes: the first takes the texts' natural sizes on a very wide line, the second
// reopens the screen with a line cut to the measured question.
TEST_F(HelpScreenTest, CellsGrowByTheLinesTheirTextsTake) {
    // Measured on one line each first.
    open();
    ASSERT_EQ(screen_->helpList()->getItems().size(), 3u);
    const float lineWidth = label(1, "Label_Question")->getContentSize().width;
    const float longAnswer = label(2, "Label_Answer")->getContentSize().width;
    const float height = label(0, "Label_Question")->getContentSize().height;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(cell(i)->getContentSize().height, kHelpCellHeight) << i;
    // The wrapped height depends on this ratio. The expected line counts are the whole line widths
    // in the text plus one: a ratio of exactly 1 gives 2 lines, and one from 2 up to but not
    // including 3 gives 3.
    ASSERT_GE(longAnswer / lineWidth, 2.0f);
    ASSERT_LT(longAnswer / lineWidth, 3.0f);
    close();

    // Then with the line exactly as wide as the long question.
    writeScreen("GameHelp.ejson", helpLayout(lineWidth));
    // The new line width takes effect here, as the layout was rewritten while the screen was
    // closed.
    open();
    ASSERT_EQ(screen_->helpList()->getItems().size(), 3u);
    // Both on one line: the template's size and places.
    EXPECT_FLOAT_EQ(cell(0)->getContentSize().height, kHelpCellHeight);
    EXPECT_FLOAT_EQ(label(0, "Label_Question")->getPosition().y, kHelpQuestionY);
    EXPECT_FLOAT_EQ(label(0, "Label_Answer")->getPosition().y, kHelpAnswerY);
    // A question exactly one line wide takes two.
    EXPECT_FLOAT_EQ(label(1, "Label_Question")->getTextAreaSize().height, 2 * height);
    // One extra line adds one text height to the cell.
    EXPECT_FLOAT_EQ(cell(1)->getContentSize().height, kHelpCellHeight + height);
    // Growth of the question alone leaves the answer at its template height, because the answer
    // sits below it.
    EXPECT_FLOAT_EQ(label(1, "Label_Answer")->getPosition().y, kHelpAnswerY);
    // A three-line answer: two line heights more, both texts lifted by them.
    const float answerHeight = label(0, "Label_Answer")->getContentSize().height;
    EXPECT_FLOAT_EQ(label(2, "Label_Answer")->getTextAreaSize().height, 3 * answerHeight);
    EXPECT_FLOAT_EQ(cell(2)->getContentSize().height, kHelpCellHeight + 2 * answerHeight);
    EXPECT_FLOAT_EQ(label(2, "Label_Question")->getPosition().y, kHelpQuestionY + 2 * answerHeight);
    EXPECT_FLOAT_EQ(label(2, "Label_Answer")->getPosition().y, kHelpAnswerY + 2 * answerHeight);
}

TEST_F(HelpScreenTest, TheArrowsFollowTheScrolling) {
    open();
    EXPECT_EQ(wren::ui::findWidgetByName(screen_->root(), "Label_Help") != nullptr, true);
    EXPECT_EQ(dynamic_cast<wren::ui::Button*>(widget("Button_Email"))->getTitleText(), "TID_CALL_US");
    EXPECT_FALSE(widget("Image_Email_Bg")->isVisible());
    // The template is hidden, as the list shows cells of its own.
    EXPECT_FALSE(widget("Image_Help_Bg")->getChildWidgetByName("Panel_Cell")->isVisible());
    wren::ui::ListView* list = screen_->helpList();
    // Without bounce the list could not be pulled past its top edge, and the drag below would have
    // nothing to move.
    list->setBounceEnabled(true);
    // A drag down at the top of the list: it scrolls, then springs back to the top.
    wren::GLView* view = director_->getOpenGLView();
    intptr_t finger = 1;
    // The touch begins over the list, and six moves of 15 take it from y = 300 to 390, still
    // within the list.
    float x = 568, y = 300;
    view->handleTouchesBegin(1, &finger, &x, &y);
    for (int i = 0; i < 6; ++i) {
        y += 15;
        view->handleTouchesMove(1, &finger, &x, &y);
        // A frame runs after each move so that the list and its arrows can follow the finger.
        step();
    }
    EXPECT_TRUE(widget("Image_Up")->isVisible());
    EXPECT_TRUE(widget("Image_Down")->isVisible());
    view->handleTouchesEnd(1, &finger, &x, &y);
    // Leaves time for the spring back to finish before the arrows are read again.
    stepSeconds(1.5);
    EXPECT_FALSE(widget("Image_Up")->isVisible()) << "at the top";
    EXPECT_TRUE(widget("Image_Down")->isVisible());
}

TEST_F(HelpScreenTest, TheMailButtonWritesOnlyWithAText) {
    open();
    // The counter is shared state outside this screen, so later values are compared with this one
    // and not with zero.
    const int before = wren::platform::mailComposerState().alertsShown;
    tap(widget("Button_Email"));
    EXPECT_EQ(wren::platform::mailComposerState().alertsShown, before) << "no function";
    answer("DataConfig.mail", "''");
    tap(widget("Button_Email"));
    EXPECT_EQ(wren::platform::mailComposerState().alertsShown, before) << "an empty text";
    // The device here has no mail account to send from: the player is told so in the
    // game, and no editor or device alert is asked for.
    const size_t tips = Tips::instance()->lines().size();
    // The tip count is taken just before this answer is set, so the line added afterwards belongs
    // to the tap below.
    answer("DataConfig.mail", "'s&r&b'");
    tap(widget("Button_Email"));
    EXPECT_EQ(wren::platform::mailComposerState().alertsShown, before);
    // ASSERT stops the test here if no tip was added, since the next check reads the last entry of
    // the list.
    ASSERT_EQ(Tips::instance()->lines().size(), tips + 1) << "the button says nothing";
    EXPECT_EQ(Tips::instance()->lines().back()->getString(), translatedText("TID_NOT_IN_THIS_BUILD"));
}

// The sample game's scripts (assets/datafiles/script/small_screens.lua): three entries
// and the support mail.
TEST_F(HelpScreenTest, TheSampleScriptsAnswer) {
    // Loaded after SetUp(), so the sample's functions come after the answers the fixture has set.
    runSampleScript("datafiles/script/small_screens.lua");
    open();
    EXPECT_EQ(screen_->helpList()->getItems().size(), 3u);
    const size_t tips = Tips::instance()->lines().size();
    tap(widget("Button_Email"));
    EXPECT_EQ(Tips::instance()->lines().size(), tips + 1) << "the mail button says nothing";
}

TEST_F(HelpScreenTest, TheBackKeyEmptiesTheListAndCloses) {
    open();
    EXPECT_THAT(backStack(), testing::Contains(static_cast<KeyBackListener*>(screen_)));
    tap(widget("Button_Back"));
    // Checked before events are drained: the tap itself has to empty the list, or drop it
    // altogether, while the screen is still closing.
    EXPECT_TRUE(screen_->helpList() == nullptr || screen_->helpList()->getItems().empty());
    drainEvents();
    stepSeconds(0.5);
    EXPECT_FALSE(screen_->isActive());
    // The screen must also leave the back stack, or later back presses would still be sent to a
    // closed screen.
    EXPECT_THAT(backStack(), testing::Not(testing::Contains(static_cast<KeyBackListener*>(screen_))));
}

}  // namespace
