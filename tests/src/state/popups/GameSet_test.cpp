/*
 * Opens the GameSet screen on a small hand-made layout and drives it with taps and posted events,
 * while canned Lua answers stand in for the game's scripts. SetUp has to write the layout and
 * texts before it starts the screens, and then install the script answers before a test calls
 * open(), because the screen asks for its languages while it opens. open() also empties the call
 * log, so what a test reads from calls() comes from its own taps. Results are read back from the
 * widgets, the screen's language state, the message box and the sound controller.
 */
#include "src/state/popups/GameSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/world/sound/SoundController.h"
#include "tests/support/ShellScreens.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using skyfort::test::Rgb;
using testing::Contains;
using testing::Not;
using Kind = FixtureWidget::Kind;

// Builds the widget rows in an order where each parent stands before its children: the switches go
// in after Panel_Set, and the language buttons after Panel_Language_Cell. Keep that order when
// adding rows.
FixtureLayout gameSetLayout() {
    const Rgb white{255, 255, 255};
    FixtureLayout rows = {
        {"Label_Set", Kind::Label, "", 568, 600, 0, 0, white, "-"},
        {"Panel_Set", Kind::Panel, "", 268, 60, 600, 500, {50, 60, 80}},
        {"Label_Music", Kind::Label, "Panel_Set", 100, 420, 0, 0, white, "-"},
        {"Label_Audio", Kind::Label, "Panel_Set", 100, 340, 0, 0, white, "-"},
    };
    for (const char* kind : {"Music", "Audio"}) {
        const std::string control = std::string("Image_") + kind;
        // The heights match Label_Music at 420 and Label_Audio at 340, so each switch sits level
        // with its label.
        const float y = std::string(kind) == "Music" ? 420 : 340;
        rows.push_back({control, Kind::Button, "Panel_Set", 350, y, 160, 50, {90, 90, 90}});
        // The knob starts at x 40, the place of the Close label, although the music is on. The
        // toggle test expects it at 120 after opening, which proves that the screen moved it and
        // did not just keep the layout's position.
        rows.push_back({control + "_Switch", Kind::Image, control, 40, 25, 40, 40, white});
        rows.push_back({"Label_" + std::string(kind) + "_Open", Kind::Label, control, 120, 25, 0, 0, white, "-"});
        rows.push_back({"Label_" + std::string(kind) + "_Close", Kind::Label, control, 40, 25, 0, 0, white, "-"});
    }
    // Two names here differ in one letter's case: Image_Language_Bg is the image behind the choice
    // button, Image_Language_bg the separate panel that holds the language list. A lookup with the
    // wrong case would test the wrong widget.
    const FixtureLayout rest = {
        {"changTips", Kind::Label, "Panel_Set", 300, 280, 0, 0, white, "-"},
        {"bindText", Kind::Label, "Panel_Set", 300, 250, 0, 0, white, "-"},
        {"Button_Change_User", Kind::Button, "Panel_Set", 300, 220, 160, 40, {80, 80, 160}},
        {"Button_Help", Kind::Button, "Panel_Set", 150, 150, 160, 50, {80, 160, 80}},
        {"Button_New", Kind::Button, "Panel_Set", 450, 150, 160, 50, {160, 80, 80}},
        {"Button_Bound_User", Kind::Button, "Panel_Set", 300, 60, 160, 50, {160, 160, 80}},
        {"Image_Language_Bg", Kind::Image, "Panel_Set", 520, 420, 100, 50, white},
        {"Button_Choice_Language", Kind::Button, "Image_Language_Bg", 50, 25, 90, 40, {200, 200, 80}},
        {"Image_Language_bg", Kind::Panel, "", 318, 120, 500, 400, {40, 40, 40}},
        {"List_Language", Kind::List, "Image_Language_bg", 10, 10, 480, 380, {30, 30, 30}},
        {"Panel_Language_Cell", Kind::Panel, "Image_Language_bg", 0, 0, 480, 100, {70, 70, 70}},
        {"Image_Bound_Bg", Kind::Panel, "", 318, 120, 500, 400, {40, 40, 60}},
        {"List_Bound", Kind::List, "Image_Bound_Bg", 10, 10, 480, 380, {30, 30, 50}},
        {"Panel_Bound_Cell", Kind::Panel, "Image_Bound_Bg", 0, 0, 480, 80, {70, 70, 90}},
        {"Image_Bound_Logo", Kind::Image, "Panel_Bound_Cell", 40, 40, 60, 60, white},
        {"Button_Bound", Kind::Button, "Panel_Bound_Cell", 300, 40, 160, 50, {90, 90, 160}},
        {"Button_Exit", Kind::Button, "", 1080, 590, 60, 60, {200, 40, 40}},
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    // The four places of a row are 120 apart, at x 60, 180, 300 and 420, so buttons 100 wide leave
    // gaps of 20 and a tap on one cannot hit its neighbour.
    for (int n = 1; n <= 4; ++n) {
        const float x = 60.0f + 120.0f * static_cast<float>(n - 1);
        rows.push_back({"Button_Language_" + std::to_string(n), Kind::Button, "Panel_Language_Cell", x, 60, 100, 40,
                        {100, 100, 200}});
        rows.push_back({"Label_Language_" + std::to_string(n), Kind::Label, "Panel_Language_Cell", x, 20, 0, 0, white,
                        "-"});
    }
    return rows;
}

class GameSetScreenTest : public skyfort::test::ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        // A failed ASSERT or a skip in the base SetUp returns from that function alone, so it has
        // to be asked for here before more is built on it.
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("GameSet.ejson", gameSetLayout());
        skyfort::test::LanguageTexts texts = skyfort::test::shellTexts();
        const skyfort::test::LanguageTexts own = skyfort::test::identityTexts(
            {{"TID_GAME_SET"}, {"TID_MUSIC"}, {"TID_AUDIO"}, {"TID_STATUS_OPEN"}, {"TID_STATUS_CLOSE"},
             {"TID_BOUND_USER"}, {"TID_IS_BOUND"}, {"TID_NOT_BOUND"}, {"TID_HELP"}, {"TID_HELP_NEWS"},
             {"TID_IS_SURE_LANGUAGE"}, {"TID_LANG_0"}, {"TID_LANG_1"}, {"TID_LANG_2"}, {"TID_LANG_3"},
             {"TID_LANG_4"}, {"TID_LANG_5"}, {"TID_BIND_GUEST"}});
        texts.insert(texts.end(), own.begin(), own.end());
        writeLanguage(texts);
        // The same identity texts go into three more language files, so the expected strings stay
        // the same whichever of these languages is loaded.
        for (const char* code : {"ZHO", "FRE", "ITA"}) {
            writeBundle(std::string("datafiles/language/") + code + ".mlt", skyfort::test::languageFile(texts));
        }
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"GameSet.LanguageVisitor", "GameSet.BoundVisitor", "GameSet.getLanguageTexture",
                "NoticesBoard.isOpened", "NoticesBoard.close", "TroopMgr.getCurDropSet", "UserAccout.checkBinded",
                "UserProtocol.bind"});
        // Builds a Lua table of the six hashed text ids, in the form LANGS = {id0, id1, ... }; Lua
        // accepts the comma after the last one. ROWS is a global too, so a test can change the
        // number of rows with runLua before it opens the screen.
        std::string ids = "LANGS = {";
        for (int i = 0; i < 6; ++i) {
            ids += std::to_string(kestrel::HashString("TID_LANG_" + std::to_string(i)).id()) + ", ";
        }
        runLua(ids + "}\nROWS = 2");
        // Lua counts from 1, so i - 1 hands the screen the language numbers 0 to 5. The languages
        // are all delivered first; each onReceiveGameSetLanguage call after them asks for one list
        // row.
        answer("GameSet.LanguageVisitor",
               "function(s) for i, id in ipairs(LANGS) do s:onUpdateGameSetLanguage(id, 'lang' .. i .. '.png', i - 1) "
               "end for r = 1, ROWS do s:onReceiveGameSetLanguage() end end");
        answer("GameSet.BoundVisitor",
               "function(s) s:onReceiveGameSetBound('guest.png', " +
                   std::to_string(kestrel::HashString("TID_BIND_GUEST").id()) + ", 7) end");
        answer("GameSet.getLanguageTexture", "'flag.png'");
        screen_ = dynamic_cast<GameSet*>(app_->findState("GameSet"));
        ASSERT_NE(screen_, nullptr);
    }
    // The ASSERT here ends this helper and not the calling test. The last line throws away the
    // script calls made while opening, which would otherwise upset the counts in the tests.
    void open() {
        app_->openState("GameSet", STATE_ACTION_NONE);
        ASSERT_TRUE(screen_->isActive());
        step();
        calls();
    }
    wren::ui::Widget* widget(const char* name) const { return wren::ui::findWidgetByName(screen_->root(), name); }
    wren::ui::Widget* row(int index) const { return screen_->languageList()->getItem(index); }
    // The message box has its own widget tree, so its buttons cannot be found through widget().
    wren::ui::Widget* boxWidget(const char* name) const {
        return wren::ui::findWidgetByName(XMessageBox::instance()->root(), name);
    }
    // Compares the whole text of a call, arguments and brackets included, so the expected string
    // must be written as it is logged.
    static long countOf(const std::vector<std::string>& made, const std::string& call) {
        return std::count(made.begin(), made.end(), call);
    }

    AppGame* app_ = nullptr;
    GameSet* screen_ = nullptr;
};

TEST_F(GameSetScreenTest, SixLanguagesFillTwoRows) {
    open();
    ASSERT_EQ(screen_->languages().size(), 6u);
    ASSERT_EQ(screen_->languageList()->getItems().size(), 2u);
    EXPECT_EQ(screen_->currentLanguage(), app_->getLanguage(true)) << "the stored language";
    for (int n = 1; n <= 4; ++n) {
        const std::string suffix = std::to_string(n);
        EXPECT_NE(row(0)->getChildWidgetByName("Button_Language_" + suffix), nullptr) << n;
    }
    // A button's tag is its language number, row times four plus place, both from 0: the fourth
    // button of row 0 has 3, and the second of row 1 has 4 + 1 = 5.
    EXPECT_EQ(row(0)->getChildWidgetByName("Button_Language_4")->getTag(), 3);
    EXPECT_EQ(skyfort::test::widgetText(row(0)->getChildWidgetByName("Label_Language_2")), "TID_LANG_1");
    // The second row keeps 1 and 2.
    EXPECT_EQ(row(1)->getChildWidgetByName("Button_Language_2")->getTag(), 5);
    EXPECT_EQ(skyfort::test::widgetText(row(1)->getChildWidgetByName("Label_Language_1")), "TID_LANG_4");
    // Six languages leave two for the second row, so its places 3 and 4 are taken out of the cell
    // and not merely hidden: the lookup must give null.
    for (const char* gone : {"Button_Language_3", "Label_Language_3", "Button_Language_4", "Label_Language_4"}) {
        EXPECT_EQ(row(1)->getChildWidgetByName(gone), nullptr) << gone;
    }
    // The account kinds, and the hidden binding parts.
    EXPECT_FALSE(widget("Image_Bound_Bg")->isVisible());
    EXPECT_FALSE(widget("Button_Change_User")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(widget("Button_Change_User")), "TID_NOT_BOUND");
    EXPECT_EQ(skyfort::test::widgetText(widget("Label_Set")), "TID_GAME_SET");
    // The language panel on request.
    EXPECT_FALSE(widget("Image_Language_bg")->isVisible());
    tap(widget("Button_Choice_Language"));
    EXPECT_TRUE(widget("Image_Language_bg")->isVisible());
    // Closing empties both.
    screen_->closeState(STATE_ACTION_NONE);
    EXPECT_TRUE(screen_->languages().empty());
}

TEST_F(GameSetScreenTest, ALanguageWithoutItsRowIsLeftOut) {
    // Has to come before open(), since the visitor reads ROWS while the screen opens. With one
    // row, languages 4 and 5 get no button.
    runLua("ROWS = 1");
    open();
    ASSERT_EQ(screen_->languageList()->getItems().size(), 1u);
    EXPECT_EQ(row(0)->getChildWidgetByName("Button_Language_4")->getTag(), 3);
    EXPECT_EQ(row(1), nullptr);
}

TEST_F(GameSetScreenTest, CancelRestoresTheLanguageAndTheSameChoiceAsksAgain) {
    open();
    const int32_t inUse = screen_->currentLanguage();
    ASSERT_EQ(inUse, 1) << "the fixture's stored language";
    tap(widget("Button_Choice_Language"));
    tap(row(0)->getChildWidgetByName("Button_Language_3"));
    ASSERT_TRUE(XMessageBox::instance()->isActive());
    EXPECT_EQ(skyfort::test::widgetText(boxWidget("content")), "TID_IS_SURE_LANGUAGE");
    // The choice becomes the current language at once, before the question is answered. Cancel
    // must therefore put 1 back; if 2 stayed, a second tap on the same button would look like the
    // language in use and ask nothing.
    EXPECT_EQ(screen_->currentLanguage(), 2);
    tap(boxWidget("btn_cancel"));
    step(16);
    EXPECT_EQ(screen_->currentLanguage(), inUse) << "restored";
    tap(row(0)->getChildWidgetByName("Button_Language_3"));
    EXPECT_TRUE(XMessageBox::instance()->isActive()) << "asked again";
    tap(boxWidget("btn_cancel"));
    step(16);
    // The language in use asks nothing.
    tap(row(0)->getChildWidgetByName("Button_Language_2"));
    // Button 2 carries tag 1, equal to the current language again after the two cancels.
    EXPECT_FALSE(XMessageBox::instance()->isActive());
}

TEST_F(GameSetScreenTest, OkSwitchesTheLanguageAfterTheOverlayAndSaves) {
    open();
    tap(widget("Button_Choice_Language"));
    tap(row(0)->getChildWidgetByName("Button_Language_3"));
    tap(boxWidget("btn_ok"));
    step(16);
    EXPECT_EQ(app_->getLanguage(true), 1) << "not before the overlay has closed";
    EXPECT_TRUE(WaittingState::instance()->isShown());
    // Steps until the language changes, at most 600 times, so a switch that never comes fails at
    // the next check instead of hanging the run.
    for (int i = 0; i < 600 && app_->getLanguage(true) == 1; ++i) step();
    EXPECT_EQ(app_->getLanguage(true), 2);
    const std::vector<std::string> made = calls();
    EXPECT_EQ(countOf(made, "TroopMgr.getCurDropSet()"), 1) << "saved";
    // The exit follows the change of language through the event queue, so the events are delivered
    // first and the screen then gets half a second to close.
    drainEvents();
    stepSeconds(0.5);
    EXPECT_FALSE(screen_->isActive()) << "the exit after the change";
}

TEST_F(GameSetScreenTest, ExitClosesAnOpenNoticeBoardFirst) {
    open();
    answer("NoticesBoard.isOpened", "true");
    tap(widget("Button_Exit"));
    drainEvents();
    stepSeconds(0.5);
    EXPECT_THAT(calls(), Contains("NoticesBoard.close()"));
    EXPECT_TRUE(screen_->isActive());
    // The recorded close() changes nothing in the canned answers, so the board has to be declared
    // closed by hand before the second tap can leave the screen.
    answer("NoticesBoard.isOpened", "false");
    tap(widget("Button_Exit"));
    drainEvents();
    stepSeconds(0.5);
    EXPECT_FALSE(screen_->isActive());
}

TEST_F(GameSetScreenTest, MusicToggledTwiceReturnsTheKnobAndSavesTwice) {
    open();
    wren::ui::Widget* knob = widget("Image_Music_Switch");
    // Knob and labels are children of the same button, so their x values can be compared directly:
    // 120 for on, 40 for off.
    const float start = knob->getPosition().x;
    EXPECT_FLOAT_EQ(start, widget("Label_Music_Open")->getPosition().x) << "on: the open label's place";
    tap(widget("Image_Music"));
    EXPECT_FALSE(SoundController::instance()->isPlayMusic());
    // The knob's place is read after a few steps and not straight after the tap, which gives its
    // move time to end.
    step(6);
    EXPECT_FLOAT_EQ(knob->getPosition().x, widget("Label_Music_Close")->getPosition().x);
    tap(widget("Image_Music"));
    EXPECT_TRUE(SoundController::instance()->isPlayMusic());
    step(6);
    EXPECT_FLOAT_EQ(knob->getPosition().x, start);
    // One save for each toggle. Two toggles also leave the shared sound controller as it was
    // found, so later tests still start with the music on.
    EXPECT_EQ(countOf(calls(), "TroopMgr.getCurDropSet()"), 2);
    EXPECT_TRUE(SoundController::instance()->isPlayAudio()) << "the other switch";
}

// The sample game's scripts (assets/datafiles/script/small_screens.lua): the two
// languages it ships texts for, English and Chinese, in one row.
TEST_F(GameSetScreenTest, TheSampleScriptsOfferTheLanguagesShipped) {
    // Replaces the canned visitors set up by the fixture, so it has to run before the screen opens
    // and asks for its languages.
    runSampleScript("datafiles/script/small_screens.lua");
    open();
    EXPECT_EQ(screen_->languages().size(), 2u);
    ASSERT_EQ(screen_->languageList()->getItems().size(), 1u);
    EXPECT_EQ(row(0)->getChildWidgetByName("Button_Language_1")->getTag(), 0);
    EXPECT_EQ(row(0)->getChildWidgetByName("Button_Language_2")->getTag(), 1);
    EXPECT_EQ(row(0)->getChildWidgetByName("Button_Language_3"), nullptr);
}

TEST_F(GameSetScreenTest, HelpAndBinding) {
    open();
    tap(widget("Button_Bound_User"));
    EXPECT_THAT(calls(), Contains("UserProtocol.bind(true)"));
    // The answer is changed before the event is posted, because the screen asks again for the
    // binding when the event arrives; the button then goes from TID_NOT_BOUND to TID_IS_BOUND.
    answer("UserAccout.checkBinded", "true");
    post(GameSet::kBindFinishedEvent);
    drainEvents();
    EXPECT_EQ(skyfort::test::widgetText(widget("Button_Change_User")), "TID_IS_BOUND");
    tap(widget("Button_Help"));
    EXPECT_TRUE(app_->findState("GameHelp")->isActive());
}

}  // namespace
