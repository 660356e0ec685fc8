#include "src/state/shell/SystemPromptState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/state/shop/ShopState.h"
#include "tests/support/ShellScreens.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::ShellScreenTest;

class PromptTest : public ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        app_ = startScreens();
        prompt_ = dynamic_cast<SystemPromptState*>(app_->systemPrompt());
        ASSERT_NE(prompt_, nullptr);
        record({"Prompt.sure", "Prompt.close", "TaskCenter.MessageTips"});
    }

    wren::ui::Widget* widget(const char* name) const { return wren::ui::findWidgetByName(prompt_->root(), name); }
    std::string text(const char* name) const {
        auto* label = dynamic_cast<wren::ui::Text*>(widget(name));
        return label ? label->getString() : "(none)";
    }
    void openDialog(bool closeVisible = true) { prompt_->openDialog("Prompt.sure", "Prompt.close", closeVisible); }

    AppGame* app_ = nullptr;
    SystemPromptState* prompt_ = nullptr;
};

// The scripts hold the prompt face of a prompt screen, which lies at another address
// than the screen: when the screen goes, a later call on it is an error naming the
// method.
TEST_F(PromptTest, APromptScreenThatGoesIsForgottenByTheScripts) {
    auto* other = new SystemPromptState(app_, "OtherPrompt", "SystemNotice.ejson");
    SystemPrompt* face = other;
    ASSERT_NE(static_cast<void*>(face), static_cast<void*>(other));
    kestrel::ScriptSystem::instance().registerGlobalObject("SystemPrompt", "otherPrompt", face);
    EXPECT_EQ(evalLua("otherPrompt:setTitle('kept', true)"), "kept");
    other->release();
    EXPECT_THAT(evalLua("select(2, pcall(function() otherPrompt:setTitle('gone', true) end))"),
                testing::HasSubstr("error in function 'SystemPrompt:setTitle'"));
}

TEST_F(PromptTest, BusyRequestsAreCountedAndTheLastCloseClosesThePrompt) {
    prompt_->openNetBusy();
    prompt_->openNetBusy();
    ASSERT_TRUE(prompt_->isActive());
    EXPECT_FALSE(prompt_->isDialogForm());
    // The busy form covers the screen: the notice window and the layout's own busy
    // widget hidden, the platform's spinner turning.
    EXPECT_EQ(prompt_->root()->getLocalZOrder(), SystemPromptState::kBusyZOrder);
    EXPECT_EQ(prompt_->root()->getLocalZOrder(), 90000);
    EXPECT_FALSE(prompt_->noticeWindow()->isVisible());
    EXPECT_FALSE(prompt_->busyWidget()->isVisible());
    EXPECT_EQ(spinners(), 1);
    EXPECT_EQ(backStack().back(), prompt_);

    prompt_->closePrompt();
    step();
    EXPECT_TRUE(prompt_->isActive()) << "one request is still open";
    EXPECT_EQ(prompt_->busyCount(), 1);
    prompt_->closePrompt();
    EXPECT_EQ(spinners(), 0);
    EXPECT_TRUE(prompt_->isActive()) << "closes through the event";
    step();
    EXPECT_FALSE(prompt_->isActive());
    EXPECT_TRUE(backStack().empty());
    // Closing tells the task centre.
    EXPECT_EQ(calls(), std::vector<std::string>{"TaskCenter.MessageTips()"});

    // A third close leaves the count at 0; its event finds the prompt closed.
    prompt_->closePrompt();
    EXPECT_EQ(prompt_->busyCount(), 0);
    step();
    EXPECT_FALSE(prompt_->isActive());
    EXPECT_TRUE(calls().empty());
}

TEST_F(PromptTest, ADialogOverABusyPromptTakesItOverAndStaysThroughCloses) {
    prompt_->openNetBusy();
    openDialog();
    EXPECT_TRUE(prompt_->isDialogForm());
    EXPECT_EQ(prompt_->busyCount(), 0);
    EXPECT_EQ(spinners(), 0);
    EXPECT_EQ(prompt_->root()->getLocalZOrder(), SystemPromptState::kDialogZOrder);
    EXPECT_EQ(prompt_->root()->getLocalZOrder(), 1000000);
    EXPECT_TRUE(prompt_->noticeWindow()->isVisible());
    EXPECT_FALSE(prompt_->busyWidget()->isVisible());
    prompt_->closePrompt();
    step(3);
    EXPECT_TRUE(prompt_->isActive());
    EXPECT_TRUE(prompt_->noticeWindow()->isVisible());
}

// A request's failure usually ends its busy overlay and raises the error dialog in one
// go: the close the first asked for does not take the dialog with it.
TEST_F(PromptTest, ACloseAskedForBeforeTheLatestOpenLeavesTheDialog) {
    prompt_->openNetBusy();
    prompt_->closePrompt();
    openDialog();
    step(2);
    EXPECT_TRUE(prompt_->isActive());
    EXPECT_TRUE(prompt_->isDialogForm());
    // The same between two busy requests.
    tap(widget("sure"));
    step();
    ASSERT_FALSE(prompt_->isActive());
    prompt_->openNetBusy();
    prompt_->closePrompt();
    prompt_->openNetBusy();
    step(2);
    EXPECT_TRUE(prompt_->isActive());
    // A script's own close event (no show named) closes what shows.
    post(AppGame::kCloseStateEvent, static_cast<int32_t>(prompt_->name().id()));
    step();
    EXPECT_FALSE(prompt_->isActive());
}

TEST_F(PromptTest, TheSureFunctionsAnswerDecidesWhetherTheDialogCloses) {
    struct Case {
        const char* answer;
        bool stays;
    } cases[] = {{"1", true}, {"-2", true}, {"nil", false}, {"true", false}, {"0", false}, {"'text'", false}};
    for (const Case& c : cases) {
        answer("Prompt.sure", c.answer);
        prompt_->setData(1, 2, 3, 4);
        openDialog();
        calls();
        tap(widget("sure"));
        step();
        EXPECT_EQ(prompt_->isActive(), c.stays) << c.answer;
        std::vector<std::string> expected = {"Prompt.sure(1, 2, 3, 4)"};
        if (!c.stays) expected.push_back("TaskCenter.MessageTips()");
        EXPECT_EQ(calls(), expected) << c.answer;
    }
}

TEST_F(PromptTest, CallbackNamesAreOnlyLookedUpNeverRun) {
    struct Case {
        const char* name;
    } cases[] = {{""}, {"Prompt.missing"}, {"Missing.sure"}, {"Prompt.sure(); os.exit()"}, {"error('x')"}};
    for (const Case& c : cases) {
        prompt_->openDialog(c.name, "", false);
        calls();
        tap(widget("sure"));
        step();
        // A name without a function counts as a request to close.
        EXPECT_FALSE(prompt_->isActive()) << c.name;
        EXPECT_EQ(calls(), std::vector<std::string>{"TaskCenter.MessageTips()"}) << c.name;
    }
    // The name is kept as given, for the scripts' own reading.
    runLua("systemPrompts:openDialog('A.b', 'C.d', true)");
    EXPECT_EQ(prompt_->sureCallback(), "A.b");
    EXPECT_EQ(evalLua("select(2, systemPrompts:openDialog('A.b', 'C.d', true))"), "C.d");
}

TEST_F(PromptTest, TheBackKeyActsAsTheCloseButton) {
    // Busy with a dialog hidden by it: the back key's close answer 0 hides only the
    // notice window, and the busy form stays.
    openDialog();
    prompt_->openNetBusy();
    EXPECT_FALSE(prompt_->noticeWindow()->isVisible());
    prompt_->noticeWindow()->setVisible(true);
    answer("Prompt.close", "0");
    calls();
    KeyBackController::instance()->back();
    step();
    EXPECT_EQ(calls(), std::vector<std::string>{"Prompt.close(0, 0, 0, 0)"});
    EXPECT_TRUE(prompt_->isActive());
    EXPECT_FALSE(prompt_->noticeWindow()->isVisible());
    EXPECT_EQ(prompt_->busyCount(), 1);

    // Without busy requests the dialog closes.
    prompt_->closePrompt();
    step();
    ASSERT_FALSE(prompt_->isActive());
    openDialog();
    KeyBackController::instance()->back();
    step();
    EXPECT_FALSE(prompt_->isActive());
}

// The texts a script passes by reference come back after the method's own results.
TEST_F(PromptTest, ScriptsGetTheirTextsBack) {
    openDialog();
    EXPECT_EQ(evalLua("systemPrompts:setTitle('t', true)"), "t");
    EXPECT_EQ(text("title"), "t");
    EXPECT_EQ(evalLua("select('#', systemPrompts:setSureText('12', 'icon'))"), "2");
    EXPECT_EQ(evalLua("select(2, systemPrompts:setSureText('12', 'icon'))"), "icon");
}

TEST_F(PromptTest, TextsOfTheNoticeWindow) {
    openDialog(false);
    // The close button follows the flag, touch and all.
    EXPECT_FALSE(widget("close")->isVisible());
    EXPECT_FALSE(widget("close")->isTouchEnabled());
    prompt_->setTitle("Server notice", true);
    EXPECT_EQ(text("title"), "Server notice");
    prompt_->setTitle("Other", false);
    EXPECT_EQ(text("title"), "Server notice");
    EXPECT_FALSE(widget("title")->isVisible());
    // Shown as given: no format.
    prompt_->setContent("100%s done %d");
    EXPECT_EQ(text("content"), "100%s done %d");

    // With an icon the number keeps its place; without, the icon goes and the number
    // stands in the middle of its button.
    const wren::Vec2 placed = widget("resNum")->getPosition();
    prompt_->setSureText("25", "");
    EXPECT_EQ(text("resNum"), "25");
    EXPECT_FALSE(widget("resicon")->isVisible());
    const wren::Size button = widget("sure")->getContentSize();
    EXPECT_EQ(widget("resNum")->getPosition(), wren::Vec2(button.width / 2, button.height / 2));
    EXPECT_NE(widget("resNum")->getPosition(), placed);
    // The scripts get their texts back.
    EXPECT_EQ(evalLua("select(2, systemPrompts:setSureText('7', 'gem.png'))"), "gem.png");
    EXPECT_EQ(text("resNum"), "7");
    EXPECT_TRUE(widget("resicon")->isVisible());
}

TEST_F(PromptTest, TouchesOnThePromptReachNothingBehindIt) {
    BaseAppState* home = app_->findState("HomeState");
    app_->translateState("HomeState", false);
    ASSERT_TRUE(home->isActive());
    int behind = 0;
    home->root()->setTouchEnabled(true);
    home->root()->addTouchEventListener([&](wren::Ref*, wren::ui::Widget::TouchEventType) { ++behind; });
    tapAt(wren::Vec2(20, 20));
    EXPECT_GT(behind, 0);
    behind = 0;
    prompt_->openNetBusy();
    tapAt(wren::Vec2(20, 20));
    EXPECT_EQ(behind, 0);
}

TEST_F(PromptTest, GoWorkHouseAsksTheHomeScreenForItsWorkerShop) {
    runLua("systemPrompts:goWorkHouse()");
    // The home screen's way to the worker's house: the shop on its workers.
    auto* shop = dynamic_cast<ShopState*>(AppGame::instance()->findState("ShopState"));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->isActive());
    EXPECT_EQ(shop->itemType(), ShopState::ITEM_WORKER_HUT);
}

}  // namespace
