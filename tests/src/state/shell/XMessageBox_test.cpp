/*
 * Puts questions to the one shared message box and checks which answer comes back, and when. The
 * fixture starts the screens, fetches the box and creates an Asker, which ask() passes as the
 * target of the callback. A test taps widgets found by name, and the answer lands in the Asker's
 * list during finishClose(), not at the tap. For that reason a test has to let the close run out
 * before it compares answers or expects the box to be inactive. Questions may also be asked while
 * the box is still shown or from inside a callback.
 */
#include "src/state/shell/XMessageBox.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShellScreens.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::ShellScreenTest;

// A screen that asks questions and notes the answers.
class Asker : public wren::Ref {
public:
    // Records the result before running the hook, so a hook that asks the next question already
    // finds this answer in the list.
    void answered(int32_t result) {
        answers.push_back(result);
        // Calling an empty std::function throws, and most tests set no hook.
        if (onAnswer) onAnswer(result);
    }
    std::vector<int32_t> answers;
    std::function<void(int32_t)> onAnswer;
};

class MessageBoxTest : public ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        // A skip or fatal failure inside the base SetUp leaves that function alone and not this
        // one, so it has to be checked here before any screen is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        startScreens();
        box_ = XMessageBox::instance();
        ASSERT_NE(box_, nullptr);
        asker_ = new Asker();
    }
    void TearDown() override {
        // asker_ is still null when SetUp returned early. Otherwise this gives back the reference
        // that came with new.
        if (asker_) asker_->release();
        ShellScreenTest::TearDown();
    }

    void ask(int32_t kind, uint32_t cost = 0) { box_->show(kind, "Title", "Content", asker_, &Asker::answered, cost); }
    // Searches the whole box by name. Names such as "title" and "content" occur in more than one
    // panel, so those need inPanel() instead.
    wren::ui::Widget* widget(const char* name) const { return wren::ui::findWidgetByName(box_->root(), name); }
    wren::ui::Widget* inPanel(const char* panel, const char* name) const {
        wren::ui::Widget* p = widget(panel);
        return p ? p->getChildWidgetByName(name) : nullptr;
    }
    // A null widget fails both casts and gives "(none)" like a widget of another type, so a
    // missing widget shows up as a failed comparison instead of a crash.
    static std::string textOf(wren::ui::Widget* w) {
        if (auto* label = dynamic_cast<wren::ui::Text*>(w)) return label->getString();
        if (auto* button = dynamic_cast<wren::ui::Button*>(w)) return button->getTitleText();
        return "(none)";
    }
    // The close animation (a 0.2 s fade) and the close event after it.
    void finishClose() { step(16); }

    XMessageBox* box_ = nullptr;
    Asker* asker_ = nullptr;
};

// Pairs each way out with its result code: 0 for OK, 1 for Cancel, 2 for buying gems and 3 for the
// close buttons. The rows with two taps press the second button while the box is already closing,
// and the first tap must win.
TEST_F(MessageBoxTest, ButtonsAnswerOnceAfterTheCloseAnimation) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<const char*> taps;
        int32_t answer;
    } cases[] = {
        {"OK twice quickly", XMessageBox::kOkCancel, {"btn_ok", "btn_ok"}, 0},
        {"OK then Cancel", XMessageBox::kOkCancel, {"btn_ok", "btn_cancel"}, 0},
        {"Cancel", XMessageBox::kOkCancel, {"btn_cancel"}, 1},
        {"the close button", XMessageBox::kOkCancel, {"btn_close"}, 3},
        {"the panel's close button", XMessageBox::kOk, {"btn_clone"}, 3},
        {"buy gems", XMessageBox::kGems, {"btn_buyGems"}, 2},
        {"energy OK", XMessageBox::kEnergy, {"btn_energy_close"}, 1},
        {"battle result OK", XMessageBox::kBattleResult, {"btn_result_sure"}, 0},
    };
    for (const Case& c : cases) {
        // The same Asker serves every row, so the previous row's answer has to go first.
        asker_->answers.clear();
        ask(c.kind);
        ASSERT_TRUE(box_->isActive()) << c.what;
        for (const char* name : c.taps) tap(widget(name));
        EXPECT_TRUE(asker_->answers.empty()) << c.what << ": not before the animation";
        finishClose();
        // Comparing the whole list checks the count as well as the value: OK tapped twice would
        // give {0, 0} if the second tap were answered too.
        EXPECT_EQ(asker_->answers, std::vector<int32_t>{c.answer}) << c.what;
        EXPECT_FALSE(box_->isActive()) << c.what;
    }
}

// A question shown is the last entry of the back-key stack: the key takes it away as its
// close button does (no answer), before the window under it; once it has gone, or while
// an answer closes it, the key reaches the window again.
TEST_F(MessageBoxTest, TheBackKeyTakesTheQuestionAwayBeforeTheWindowUnderIt) {
    struct Window : KeyBackListener {
        int backs = 0;
        void onKeyBack() override { ++backs; }
    } window;
    KeyBackController* keys = KeyBackController::instance();
    // Registered before the question is asked, so the question lies above the window in the stack.
    keys->addListener(&window);
    ask(XMessageBox::kOkCancel);
    keys->back();
    EXPECT_EQ(window.backs, 0) << "the window under the question went first";
    finishClose();
    EXPECT_EQ(asker_->answers, std::vector<int32_t>{3});
    EXPECT_FALSE(box_->isActive());
    keys->back();
    EXPECT_EQ(window.backs, 1) << "the key does not reach the window once the question has gone";

    // Registered again ahead of the second question, so the window is once more below it.
    keys->addListener(&window);
    asker_->answers.clear();
    ask(XMessageBox::kOkCancel);
    tap(widget("btn_ok"));
    // Pressed between the tap on OK and the end of the fade. The answer must stay 0 and not become
    // the 3 that the key gave above.
    keys->back();
    finishClose();
    EXPECT_EQ(asker_->answers, std::vector<int32_t>{0}) << "the key changed the answer given";
    keys->back();
    // The count stood at 1 and the key was pressed twice since the second question, so exactly one
    // of those presses was counted by the window.
    EXPECT_EQ(window.backs, 2);
    // The window lives on this test's stack while the controller outlives it, so no pointer to it
    // may stay behind.
    keys->removeListener(&window);
}

// Asks one kind after another without closing in between, so each show must also undo what the
// kind before it had hidden or moved.
TEST_F(MessageBoxTest, KindsArrangeTheirPanelAndButtons) {
    ask(XMessageBox::kOk);
    EXPECT_TRUE(widget("okCancel")->isVisible());
    for (const char* other : {"gems", "energy", "battleResult"}) EXPECT_FALSE(widget(other)->isVisible()) << other;
    EXPECT_EQ(textOf(inPanel("okCancel", "title")), "Title");
    EXPECT_EQ(textOf(inPanel("okCancel", "content")), "Content");
    // A button that stands alone is moved to the x of the content text. The value is kept here to
    // compare the lone OK and later the lone Cancel with it.
    const float contentX = inPanel("okCancel", "content")->getPositionX();
    EXPECT_FALSE(inPanel("okCancel", "btn_cancel")->isVisible());
    EXPECT_TRUE(inPanel("okCancel", "btn_ok")->isVisible());
    EXPECT_FLOAT_EQ(inPanel("okCancel", "btn_ok")->getPositionX(), contentX);
    // The titles come from the language set.
    EXPECT_EQ(textOf(inPanel("okCancel", "btn_ok")), "TID_BTN_OK");
    // Cancel gets its title although this kind hides it.
    EXPECT_EQ(textOf(inPanel("okCancel", "btn_cancel")), "TID_BTN_CANCEL");

    // Asked again while shown: Cancel alone, then both where the layout put them.
    ask(XMessageBox::kCancel);
    EXPECT_FALSE(inPanel("okCancel", "btn_ok")->isVisible());
    EXPECT_TRUE(inPanel("okCancel", "btn_cancel")->isVisible());
    EXPECT_FLOAT_EQ(inPanel("okCancel", "btn_cancel")->getPositionX(), contentX);
    ask(XMessageBox::kOkCancel);
    EXPECT_TRUE(inPanel("okCancel", "btn_ok")->isVisible());
    EXPECT_TRUE(inPanel("okCancel", "btn_cancel")->isVisible());
    // OK had been moved to contentX for the first question and must be back at its own place from
    // the layout.
    EXPECT_FLOAT_EQ(inPanel("okCancel", "btn_ok")->getPositionX(), 130.0f);

    ask(XMessageBox::kGems, 25);
    EXPECT_TRUE(widget("gems")->isVisible());
    EXPECT_FALSE(widget("okCancel")->isVisible());
    // The cost argument appears behind an X, so 25 reads "X25".
    EXPECT_EQ(textOf(widget("costNum")), "X25");

    box_->show(XMessageBox::kBattleResult, "Victory", "You took 300 gold", asker_, &Asker::answered);
    EXPECT_EQ(textOf(inPanel("battleResult", "title")), "Victory");
    // The caller's text goes to "content1" in this panel, while "content" holds a fixed line from
    // the language set.
    EXPECT_EQ(textOf(inPanel("battleResult", "content1")), "You took 300 gold");
    EXPECT_EQ(textOf(inPanel("battleResult", "content")), "TID_DEAR_LRADER");
    // Both buttons in the player's language, as the energy box's.
    EXPECT_EQ(textOf(inPanel("battleResult", "btn_result_sure")), "TID_BTN_OK");
    EXPECT_EQ(textOf(inPanel("battleResult", "btn_result_close")), "TID_BTN_CLOSE");
    EXPECT_EQ(textOf(inPanel("energy", "btn_energy_close")), "TID_BTN_CLOSE");
    EXPECT_EQ(box_->kind(), XMessageBox::kBattleResult);
    EXPECT_EQ(widget("battleResult")->getOpacity(), 255);
}

TEST_F(MessageBoxTest, TheEnergyKindAsksTheScriptsForItsMaximumAndTheHour) {
    // The fake clock stands a little after 1,000,000 s from the epoch: 13:46 UTC,
    // 16:46 three hours east.
    wren::test::ScopedEnv zone("TZ", "UTC-3");
    tzset();
    record({"Energy.getEveryMax", "Energy.isShowPow"});
    auto* grey = wren::GLProgramState::getOrCreateWithGLProgramName(
        wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_GRAY);
    struct Case {
        const char* most;
        const char* allowed;
        const char* shown;
        bool touchable;
    } cases[] = {{"5", "true", "X 5", true}, {"12", "false", "X 12", false}, {"nil", "nil", "X 0", false}};
    // The second and third rows refuse the energy, one by false and one by nil. A nil maximum is
    // shown as 0.
    for (const Case& c : cases) {
        answer("Energy.getEveryMax", c.most);
        answer("Energy.isShowPow", c.allowed);
        ask(XMessageBox::kEnergy);
        // The exact list holds for every row, so each pass sees its own two calls and none from
        // the row before.
        EXPECT_EQ(calls(), (std::vector<std::string>{"Energy.getEveryMax()", "Energy.isShowPow(16)"})) << c.shown;
        EXPECT_EQ(textOf(inPanel("energy", "energyNum")), c.shown);
        EXPECT_EQ(textOf(inPanel("energy", "content")), "TID_MESSAGE_WARRIOR");
        EXPECT_EQ(textOf(inPanel("energy", "content2")), "TID_MESSAGE_TIME_ENERGY");
        wren::ui::Widget* ok = inPanel("energy", "btn_energy_sure");
        EXPECT_EQ(ok->isTouchEnabled(), c.touchable) << c.shown;
        // Compares two truths: the grey shader is on exactly when the button cannot be touched.
        EXPECT_EQ(ok->getVirtualRenderer()->getGLProgramState() == grey, !c.touchable) << c.shown;
    }
    // Without the functions: no maximum, no energy.
    runLua("Energy = nil");
    ask(XMessageBox::kEnergy);
    EXPECT_EQ(textOf(inPanel("energy", "energyNum")), "X 0");
    EXPECT_FALSE(inPanel("energy", "btn_energy_sure")->isTouchEnabled());
}

// A screen that asks its next question from the answer to the last: the box closes
// for the first answer but shows the second question.
TEST_F(MessageBoxTest, AQuestionAskedFromTheCallbackStays) {
    // Asks again on answer 0 alone. The second question is answered with 1, so the hook does not
    // open a third.
    asker_->onAnswer = [this](int32_t result) {
        if (result == 0) box_->show(XMessageBox::kCancel, "Sure?", "Really", asker_, &Asker::answered);
    };
    ask(XMessageBox::kOk);
    tap(widget("btn_ok"));
    finishClose();
    EXPECT_EQ(asker_->answers, std::vector<int32_t>{0});
    // The close of the first question has run to its end by now, and it must not have taken the
    // second one with it.
    ASSERT_TRUE(box_->isActive());
    EXPECT_EQ(box_->kind(), XMessageBox::kCancel);
    EXPECT_EQ(textOf(inPanel("okCancel", "title")), "Sure?");
    tap(widget("btn_cancel"));
    finishClose();
    EXPECT_EQ(asker_->answers, (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(box_->isActive());
}

TEST_F(MessageBoxTest, AReplacedQuestionIsNotAnsweredAndNoCallbackIsFine) {
    // A separate Asker shows whose callback runs: the question it asked is replaced before any
    // button is tapped.
    auto* first = new Asker();
    box_->show(XMessageBox::kOkCancel, "First", "", first, &Asker::answered);
    ask(XMessageBox::kOkCancel);
    tap(widget("btn_ok"));
    finishClose();
    EXPECT_TRUE(first->answers.empty());
    EXPECT_EQ(asker_->answers, std::vector<int32_t>{0});
    first->release();

    // With neither target nor callback the box has nobody to tell and must simply close.
    box_->show(XMessageBox::kOk, "Nobody asks", "", nullptr, nullptr);
    tap(widget("btn_ok"));
    finishClose();
    EXPECT_FALSE(box_->isActive());
}

}  // namespace
