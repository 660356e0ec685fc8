#pragma once
// The fixture of the flows through the sample game played in this process: each test
// starts from an empty writable folder and leaves none behind, nor a hook on the battle's
// ticks; with the few questions every flow asks of the game between its taps.

#include <gtest/gtest.h>

#include <functional>

#include "src/fight/FightModel.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/WaittingState.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PlayerHand.h"
#include "tests/support/SampleGame.h"
#include "wren/ui/WidgetLookup.h"

namespace skyfort::test {

class SampleGameFlowTest : public wren::test::GLTest {
protected:
    void SetUp() override {
        wren::test::GLTest::SetUp();
        if (IsSkipped()) return;
        kestrel::test::TestFolders::get().clear();
    }
    void TearDown() override {
        FightModel::instance().setTickEndHook(nullptr);
        kestrel::test::TestFolders::get().clear();
    }

    // Frames until `done` holds; false after `limit`.
    static bool until(SampleGame& game, const std::function<bool()>& done, int limit) {
        return PlayerHand(game).until(done, limit);
    }
    static bool curtainGone() { return !WaittingState::instance()->isShown(); }
    static bool active(SampleGame& game, const char* name) {
        const BaseAppState* state = game.app->findState(name);
        return state && state->isActive();
    }
    // The open screen `name` closed by a tap on its `button`, and half a second for it
    // to slide away.
    static void closeScreen(SampleGame& game, const char* name, const char* button) {
        BaseAppState* screen = game.app->findState(name);
        ASSERT_TRUE(screen && screen->isActive()) << name << " is not open";
        wren::ui::Widget* widget = wren::ui::findWidgetByName(screen->root(), button);
        ASSERT_NE(widget, nullptr) << name << " has no " << button;
        game.tapWidget(widget);
        for (int i = 0; i < 30; ++i) game.frame();
    }
};

}  // namespace skyfort::test
