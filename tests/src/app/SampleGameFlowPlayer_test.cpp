// The sample game played through its input as a player would: the tutorial's naming
// typed and kept, the home base zoomed and panned, the attack's countdown running,
// the login reward, daily tasks, notice board, gem packs and a short upgrade with
// their effects, and the settings' language and switches kept for the next start.
// Touches and keys go through the GL view; a widget is tapped at its centre on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataKeys.h"
#include "src/data/Race.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PlayerHand.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/platform/linux/PlatformWebViewLinux.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextField.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::allNamed;
using skyfort::test::onScreen;
using skyfort::test::SampleGame;
using skyfort::test::textOf;
using skyfort::test::tipShown;
using skyfort::test::translated;

class PlayerFlow : public skyfort::test::SampleGameFlowTest {
protected:
    static const std::string& folder() { return kestrel::test::TestFolders::get().writable(); }
    static std::string saved(const char* file) { return kestrel::test::TestFolders::get().readWritable(file); }

    static void frames(SampleGame& game, int count) {
        for (int i = 0; i < count; ++i) game.frame();
    }

    // The screen's root while it is open; null otherwise.
    static wren::ui::Widget* screen(SampleGame& game, const char* state) {
        BaseAppState* found = game.app->findState(state);
        return found && found->isActive() ? found->root() : nullptr;
    }

    static wren::ui::Widget* find(wren::ui::Widget* root, const char* name) {
        return root ? wren::ui::findWidgetByName(root, name) : nullptr;
    }

    // Taps the widget at its centre, then lets the screens answer.
    static bool tap(SampleGame& game, wren::ui::Widget* widget, int after = 40) {
        if (!widget || !onScreen(widget)) return false;
        game.tapWidget(widget);
        frames(game, after);
        return true;
    }

    // The back key until no window of the back-key stack is left over the home base.
    static void closePopups(SampleGame& game) {
        for (int i = 0; i < 6; ++i) {
            game.pressBack();
            frames(game, 30);
        }
    }

    static int32_t resource(const char* name) { return skyfort::test::playerResource(name); }

    // A new player through the camp choice (its own flow test taps it through) into the
    // tutorial's course on the home base.
    static void chooseCamp(SampleGame& game) {
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        ASSERT_TRUE(scripts.getFunction("LuaEntry.chooseCamp"));
        scripts.pushInt(MANKIND);
        scripts.call(1, 0);
        scripts.endCall();
        frames(game, 10);
        ASSERT_TRUE(FirstGuide::instance()->isRunning());
    }
};

// The tutorial's course to its end by taps and typing: the preface tapped through, the
// advisor's word, then the naming panel with its title, hint, a field and OK. The field
// keeps its size to touch when its placeholder is cleared; the back key closes the
// windows over the base and leaves the naming; OK with the typed name ends the course,
// shows the name on the home screen and keeps it for the next start.
TEST_F(PlayerFlow, TheTutorialsNamingIsTypedAndKept) {
    {
        SampleGame game(folder());
        ASSERT_TRUE(game.started);
        ASSERT_TRUE(game.reachBoot());
        ASSERT_NO_FATAL_FAILURE(chooseCamp(game));
        FirstGuideState* overlay = FirstGuide::instance()->overlay();
        ASSERT_NE(overlay, nullptr);
        wren::ui::Widget* nickname = find(overlay->root(), "nickname");
        ASSERT_NE(nickname, nullptr);
        // The preface's lines and the advisor's dialog, a tap each, until the panel shows.
        for (int i = 0; i < 12 && !onScreen(nickname); ++i) {
            game.tap({568, 560});
            frames(game, 60);
        }
        ASSERT_TRUE(onScreen(nickname)) << "the naming panel never shows";
        closePopups(game);
        ASSERT_TRUE(onScreen(nickname)) << "the back key closed the naming";
        EXPECT_TRUE(FirstGuide::instance()->isRunning());

        EXPECT_EQ(textOf(find(nickname, "title")), translated("TID_MY_HOME_NAMED"));
        EXPECT_EQ(textOf(find(nickname, "tips")), translated("TID_THE_NAME_CANNOT_CHANGE"));
        wren::ui::Widget* ok = find(nickname, "nickname_ok");
        ASSERT_NE(ok, nullptr);
        auto* okButton = dynamic_cast<wren::ui::Button*>(ok);
        ASSERT_NE(okButton, nullptr);
        EXPECT_EQ(okButton->getTitleText(), translated("TID_SURE_NAME")) << "an unlabelled OK";
        auto* field = dynamic_cast<wren::ui::TextField*>(find(nickname, "input"));
        ASSERT_NE(field, nullptr);

        // The first touch clears the placeholder; touched away and back, the field is
        // still there to touch and takes the typing.
        ASSERT_TRUE(tap(game, field, 5));
        EXPECT_GE(field->getContentSize().width, 100.0f) << "the field lost its size with its placeholder";
        game.tap(SampleGame::centreOf(find(nickname, "title")));
        frames(game, 5);
        ASSERT_TRUE(tap(game, field, 5));
        game.type("Eagle Rock");
        EXPECT_EQ(field->getText(), "Eagle Rock") << "the typing does not show in the field";

        ASSERT_TRUE(tap(game, ok, 30));
        EXPECT_FALSE(FirstGuide::instance()->isRunning()) << "the course does not end with the name";
        EXPECT_EQ(FirstGuide::instance()->overlay(), nullptr);
        EXPECT_EQ(textOf(find(screen(game, "HomeState"), "PlayerName")), "Eagle Rock");
        EXPECT_NE(saved("account.json").find("\"name\":\"Eagle Rock\""), std::string::npos) << saved("account.json");
    }
    SampleGame again(folder());
    ASSERT_TRUE(again.started);
    ASSERT_TRUE(again.reachBoot());
    frames(again, 10);
    EXPECT_TRUE(again.isCurrent("HomeState"));
    EXPECT_FALSE(FirstGuide::instance()->isRunning());
    EXPECT_EQ(textOf(find(screen(again, "HomeState"), "PlayerName")), "Eagle Rock");
}

// On the home base two fingers (the mouse wheel on this desktop) zoom the camera in
// and out, and a finger dragged over the ground pans it.
TEST_F(PlayerFlow, TheHomeBaseZoomsAndPans) {
    SampleGame game(folder());
    ASSERT_TRUE(game.started);
    ASSERT_NE(game.reachHome(), nullptr);
    // The intro's zoom, then the windows over the base closed.
    frames(game, 150);
    closePopups(game);
    CameraController* camera = GameController::instance().cameraController();
    ASSERT_TRUE(camera && camera->getCamera());
    kestrel::ISceneCamera* eye = camera->getCamera();
    const float start = eye->getEyeZ();

    game.pinch({568, 320}, true);
    frames(game, 30);
    const float zoomedIn = eye->getEyeZ();
    EXPECT_LT(zoomedIn, start - 0.5f) << "fingers apart do not zoom in";

    const float x = eye->getEyeX(), y = eye->getEyeY();
    game.drag({700, 300}, {450, 380});
    frames(game, 60);
    EXPECT_TRUE(std::abs(eye->getEyeX() - x) > 0.2f || std::abs(eye->getEyeY() - y) > 0.2f)
        << "a drag over the ground does not pan";

    game.pinch({568, 320}, false);
    frames(game, 30);
    EXPECT_GT(eye->getEyeZ(), zoomedIn + 0.5f) << "fingers together do not zoom out";
}

// The announced attack's countdown runs with the clock.
TEST_F(PlayerFlow, TheAttacksCountdownCountsDown) {
    SampleGame game(folder());
    ASSERT_TRUE(game.started);
    ASSERT_NE(game.reachHome(), nullptr);
    closePopups(game);
    // The sample's attack, announced now rather than 20 s after the start.
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    ASSERT_TRUE(scripts.getFunction("BattleDeployedUpdater.announce"));
    scripts.call(0, 0);
    scripts.endCall();
    frames(game, 90);
    wren::ui::Widget* countdown = find(find(screen(game, "DefendTimeState"), "defense_time"), "countdown");
    ASSERT_NE(countdown, nullptr);
    const std::string first = textOf(countdown);
    EXPECT_TRUE(first == "00:25:00" || first == "00:24:59" || first == "00:24:58") << first;
    frames(game, 4 * 60);
    const std::string later = textOf(countdown);
    EXPECT_NE(later, first) << "the countdown stands still";
    EXPECT_LT(later, first);
    EXPECT_GE(later, "00:24:53");
}

// The home's small screens show what they did: the login reward's crystals once a
// day, a daily task's reward, the notice board's words, a gem pack's answer and an
// upgrade the crystals do not pay for; what was collected stays collected next start.
TEST_F(PlayerFlow, RewardsNoticesGemsAndAShortUpgradeAnswer) {
    int32_t crystals = 0;
    {
        SampleGame game(folder());
        ASSERT_TRUE(game.started);
        ASSERT_NE(game.reachHome(), nullptr);
        frames(game, 30);
        // The notice board opens first: its page's words show over its content.
        ASSERT_NE(screen(game, "GameActivityNoticeState"), nullptr);
        ASSERT_FALSE(wren::platform::RecordingWebView::live().empty());
        const wren::platform::RecordingWebView* page = wren::platform::RecordingWebView::live().back();
        ASSERT_NE(page->page(), nullptr) << "the notice board shows no words";
        EXPECT_TRUE(onScreen(page->page()));
        EXPECT_NE(page->shownText().find(translated("TID_NOTICE_TITLE")), std::string::npos) << page->shownText();
        // Closed, it offers the login reward.
        ASSERT_TRUE(tap(game, find(screen(game, "GameActivityNoticeState"), "Button_6")));
        EXPECT_TRUE(wren::platform::RecordingWebView::live().empty() || !page->page());

        wren::ui::Widget* reward = screen(game, "GameActivityState");
        ASSERT_NE(reward, nullptr) << "no login reward after the notices";
        crystals = resource("crystal");
        std::vector<wren::ui::Widget*> buttons;
        for (wren::ui::Widget* button : allNamed(reward, "reward")) {
            if (onScreen(button) && button->isTouchEnabled()) buttons.push_back(button);
        }
        ASSERT_EQ(buttons.size(), 1u) << "one day's reward waits";
        ASSERT_TRUE(tap(game, buttons[0], 10));
        EXPECT_GT(resource("crystal"), crystals) << "the reward added no crystals";
        EXPECT_TRUE(tipShown(translated("TID_ACCEPT_RESOUCE_SUCCESS")));
        crystals = resource("crystal");
        // The home screen's number rolls up to the new amount.
        frames(game, 120);
        EXPECT_EQ(textOf(find(screen(game, "HomeState"), "me_crystal")), formatThousands(uint32_t(crystals)))
            << "the home screen does not show the crystals";
        ASSERT_TRUE(tap(game, find(reward, "close")));

        // Opened again the same day: collected, nothing to take.
        ASSERT_TRUE(tap(game, find(screen(game, "HomeState"), "btn_Login_reward")));
        reward = screen(game, "GameActivityState");
        ASSERT_NE(reward, nullptr);
        for (wren::ui::Widget* button : allNamed(reward, "reward")) {
            EXPECT_FALSE(onScreen(button) && button->isTouchEnabled()) << "a reward waits again";
        }
        ASSERT_TRUE(tap(game, find(reward, "close")));

        // A daily task done (ten infantry trained today, as the training screen counts
        // them): its reward's button goes and the resources rise.
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        ASSERT_TRUE(scripts.getFunction("DailyTask.count"));
        scripts.pushString("trained");
        scripts.pushInt(10);
        scripts.call(2, 0);
        scripts.endCall();
        ASSERT_TRUE(tap(game, find(screen(game, "HomeState"), "Button_DailyTask")));
        wren::ui::Widget* tasks = screen(game, "DailyTaskState");
        ASSERT_NE(tasks, nullptr);
        wren::ui::Widget* accept = nullptr;
        for (wren::ui::Widget* button : allNamed(tasks, "Button_receive")) {
            if (!accept && onScreen(button)) accept = button;
        }
        ASSERT_NE(accept, nullptr) << "no task's reward waits";
        ASSERT_TRUE(tap(game, accept, 10));
        EXPECT_FALSE(onScreen(accept)) << "the collected task still offers its reward";
        EXPECT_GT(resource("crystal"), crystals);
        EXPECT_TRUE(tipShown(translated("TID_ACCEPT_RESOUCE_SUCCESS")));
        crystals = resource("crystal");
        ASSERT_TRUE(tap(game, find(tasks, "exit")));

        // Upgrades asked from the operation bar and its window: the defence facility's
        // (2000 crystals, datafiles/data/mankind/production.csv) is paid, after which the
        // laboratory's (1000) is more than the player has.
        wren::ui::Widget* bar = GameController::instance().operationBar().layout();
        ASSERT_NE(bar, nullptr);
        const auto askUpgrade = [&](uint32_t type) {
            GameObject* building = GameWorld::instance().buildingById(type);
            ASSERT_NE(building, nullptr);
            kestrel::Vector2F design;
            GameController::instance().toScreen(building->position().toScene(), design);
            game.tap({design.x, design.y});
            frames(game, 40);
            ASSERT_TRUE(tap(game, find(bar, "btn_upgrade"))) << "no upgrade button";
            wren::ui::Widget* confirm = nullptr;
            for (wren::ui::Widget* button : allNamed(find(bar, "InfoPanel"), "upgrade")) {
                if (onScreen(button)) confirm = button;
            }
            ASSERT_NE(confirm, nullptr) << "no upgrade window";
            ASSERT_TRUE(tap(game, confirm, 10));
        };
        ASSERT_GE(crystals, 2000);
        ASSERT_LT(crystals, 3000);
        ASSERT_NO_FATAL_FAILURE(askUpgrade(DataKeys::DefenseFacility));
        EXPECT_EQ(resource("crystal"), crystals - 2000);
        crystals = resource("crystal");
        // Gems finish it, so that its builder is free again (the other one upgrades the
        // town hall).
        GameObject* facility = GameWorld::instance().buildingById(DataKeys::DefenseFacility);
        kestrel::Vector2F at;
        GameController::instance().toScreen(facility->position().toScene(), at);
        game.tap({at.x, at.y});
        frames(game, 40);
        ASSERT_EQ(GameController::instance().dragController().selected(), facility);
        const int32_t level = facility->level();
        ASSERT_TRUE(tap(game, GameController::instance().operationBar().button(OP_FINISH_NOW), 10));
        EXPECT_EQ(facility->level(), level + 1) << "gems finished nothing";
        ASSERT_NO_FATAL_FAILURE(askUpgrade(DataKeys::Laboratory));
        EXPECT_TRUE(tipShown(translated("TID_CRYSTAL_NOT_ENOUGH"))) << "no word that the crystals fall short";
        EXPECT_EQ(resource("crystal"), crystals);

        // A gem pack in the shop: no payment here, and the player is told.
        ASSERT_TRUE(tap(game, find(screen(game, "HomeState"), "btn_shop")));
        wren::ui::Widget* shop = screen(game, "ShopState");
        ASSERT_NE(shop, nullptr);
        ASSERT_TRUE(tap(game, find(shop, "btn_gems")));
        game.tap({568, 320});
        frames(game, 10);
        EXPECT_TRUE(tipShown(translated("TID_SHOP_NO_PAYMENT"))) << "a gem pack's touch says nothing";
    }
    SampleGame again(folder());
    ASSERT_TRUE(again.started);
    ASSERT_NE(again.reachHome(), nullptr);
    frames(again, 30);
    EXPECT_EQ(resource("crystal"), crystals) << "the resources were not kept";
    EXPECT_EQ(screen(again, "GameActivityState"), nullptr) << "the collected reward is offered again";
}

// The settings switch the language between English and Chinese, the screen's texts
// follow and the choice is kept; the music and sound switches are kept too.
TEST_F(PlayerFlow, TheSettingsSwitchLanguageAndSoundAndKeepThem) {
    {
        SampleGame game(folder());
        ASSERT_TRUE(game.started);
        ASSERT_NE(game.reachHome(), nullptr);
        closePopups(game);
        wren::ui::Widget* home = screen(game, "HomeState");
        ASSERT_EQ(game.app->getLanguage(true), 1) << "a first start is in Chinese";
        const std::string chinese = textOf(find(home, "tip"));
        for (int language : {0, 1, 0}) {
            SCOPED_TRACE(language);
            ASSERT_TRUE(tap(game, find(home, "knapsack")));
            ASSERT_TRUE(tap(game, find(home, "btn_set")));
            wren::ui::Widget* settings = screen(game, "GameSet");
            ASSERT_NE(settings, nullptr);
            ASSERT_TRUE(tap(game, find(settings, "Button_Choice_Language")));
            wren::ui::Widget* choice = nullptr;
            for (const char* name : {"Button_Language_1", "Button_Language_2"}) {
                wren::ui::Widget* button = find(settings, name);
                if (button && button->getTag() == language) choice = button;
            }
            ASSERT_TRUE(tap(game, choice));
            XMessageBox* box = XMessageBox::instance();
            ASSERT_TRUE(box && box->root()) << "no question before the language changes";
            ASSERT_TRUE(tap(game, find(box->root(), "btn_ok"), 240));
            EXPECT_EQ(game.app->getLanguage(true), language);
            EXPECT_EQ(screen(game, "GameSet"), nullptr);
            home = screen(game, "HomeState");
            EXPECT_EQ(textOf(find(home, "tip")), translated("TID_DEFEND_ATTACK"));
            EXPECT_NE(saved(".settings").find("<lan value=\"" + std::to_string(language) + "\""), std::string::npos)
                << saved(".settings");
        }
        EXPECT_EQ(textOf(find(home, "tip")), "Attack coming!");
        EXPECT_NE(chinese, "Attack coming!");

        ASSERT_TRUE(tap(game, find(home, "knapsack")));
        ASSERT_TRUE(tap(game, find(home, "btn_set")));
        wren::ui::Widget* settings = screen(game, "GameSet");
        ASSERT_TRUE(tap(game, find(settings, "Image_Music")));
        ASSERT_TRUE(tap(game, find(settings, "Image_Audio")));
        EXPECT_NE(saved(".settings").find("<music value=\"0\""), std::string::npos) << saved(".settings");
        EXPECT_NE(saved(".settings").find("<audio value=\"0\""), std::string::npos) << saved(".settings");
    }
    SampleGame again(folder());
    ASSERT_TRUE(again.started);
    ASSERT_NE(again.reachHome(), nullptr);
    EXPECT_EQ(again.app->getLanguage(true), 0) << "the language chosen was not kept";
    EXPECT_EQ(textOf(find(screen(again, "HomeState"), "tip")), "Attack coming!");
}

}  // namespace
