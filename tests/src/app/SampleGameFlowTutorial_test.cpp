// The tutorial's course in the sample game: a new player's first home entry starts it
// (the camp just chosen), a returning player's does not, and the start-up that the
// scenes and flows share goes past it.
#include <gtest/gtest.h>

#include <string>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/Race.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::SampleGame;

class TutorialFlow : public wren::test::GLTest {
protected:
    void TearDown() override { kestrel::test::TestFolders::get().clear(); }

    static void runFrames(SampleGame& game, int count) {
        for (int i = 0; i < count; ++i) game.frame();
    }
    // The preface's backdrop of the course's first step is up.
    static bool prefaceShown() {
        FirstGuideState* overlay = FirstGuide::instance()->overlay();
        wren::ui::Widget* shade = overlay && overlay->root() ? wren::ui::findWidgetByName(overlay->root(), "shade")
                                                             : nullptr;
        return shade && shade->isVisible();
    }
};

TEST_F(TutorialFlow, ANewPlayersFirstHomeStartsTheCourse) {
    kestrel::test::TestFolders::get().clear();
    const std::string folder = kestrel::test::TestFolders::get().writable();
    {
        SampleGame game(folder);
        ASSERT_TRUE(game.started) << "the sample game did not start";
        ASSERT_TRUE(game.reachBoot());
        ASSERT_TRUE(game.isCurrent("RegisterState"));
        // The camp choice's OK, with the camp the player picked.
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        ASSERT_TRUE(scripts.getFunction("LuaEntry.chooseCamp"));
        scripts.pushInt(MANKIND);
        scripts.call(1, 0);
        scripts.endCall();
        runFrames(game, 10);
        EXPECT_TRUE(game.isCurrent("HomeState"));
        EXPECT_TRUE(FirstGuide::instance()->isRunning()) << "the new player's course did not start";
        EXPECT_TRUE(prefaceShown());
        // The home base opened its notices before the course began: none stays under
        // the course's cover (the board's page is drawn above everything), once their
        // slide out is over.
        runFrames(game, 60);
        for (const char* notices : {"GameActivityNoticeState", "GameActivityState"}) {
            const BaseAppState* state = game.app->findState(notices);
            EXPECT_FALSE(state && state->isActive()) << notices << " open under the course";
        }
    }
    {
        SampleGame again(folder);
        ASSERT_TRUE(again.started);
        ASSERT_TRUE(again.reachBoot());
        runFrames(again, 10);
        EXPECT_TRUE(again.isCurrent("HomeState"));
        EXPECT_FALSE(FirstGuide::instance()->isRunning()) << "a returning player takes the course again";
        EXPECT_EQ(FirstGuide::instance()->overlay(), nullptr);
    }
}

// The flows' and scenes' start-up chooses the camp as a player past the course.
TEST_F(TutorialFlow, TheSharedStartUpGoesPastTheCourse) {
    kestrel::test::TestFolders::get().clear();
    SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started);
    ASSERT_NE(game.reachHome(), nullptr);
    runFrames(game, 10);
    EXPECT_FALSE(FirstGuide::instance()->isRunning());
    EXPECT_EQ(FirstGuide::instance()->overlay(), nullptr);
}

}  // namespace
