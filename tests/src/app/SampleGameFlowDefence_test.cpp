// A live defence of the player's own base in the game's own flow on the sample data,
// played in this process: the base's people strolling about, the raider's air ships
// flying in over the base and their troops fighting it, the battle to its result panel;
// then the battle replayed from the panel's button to the replay's result, tick for
// tick like the battle.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/GameController.h"
#include "src/state/battle/DefendState.h"
#include "src/state/battle/ReplayState.h"
#include "src/state/shell/WaittingState.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/FightDigests.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PlayerHand.h"
#include "tests/support/SampleGame.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::recordDigests;
using skyfort::test::SampleGame;
using Digests = skyfort::test::FightDigests;

class SampleGameFlowDefence : public wren::test::GLTest {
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
        return skyfort::test::PlayerHand(game).until(done, limit);
    }
    static bool curtainGone() { return !WaittingState::instance()->isShown(); }
    static bool active(SampleGame& game, const char* name) {
        const BaseAppState* state = game.app->findState(name);
        return state && state->isActive();
    }
    static void closeScreen(SampleGame& game, const char* name, const char* button) {
        BaseAppState* screen = game.app->findState(name);
        ASSERT_TRUE(screen && screen->isActive()) << name << " is not open";
        wren::ui::Widget* widget = wren::ui::findWidgetByName(screen->root(), button);
        ASSERT_NE(widget, nullptr) << name << " has no " << button;
        game.tapWidget(widget);
        for (int i = 0; i < 30; ++i) game.frame();
    }
};

TEST_F(SampleGameFlowDefence, TheBaseIsDefendedAndItsReplayGoesTickForTickLikeTheBattle) {
    kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    ASSERT_TRUE(folders.writeWritable(".settings", "<lan value=\"0\"/>"));
    SampleGame game(folders.writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    ASSERT_NE(game.reachHome(), nullptr) << "no home screen";
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityNoticeState", "Button_6"));
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityState", "close"));
    // The base's people stroll about, each on chances of its own.
    for (int i = 0; i < 60 * 5; ++i) game.frame();
    EXPECT_FALSE(AgentRegistry::instance().villagers().empty()) << "nobody walks about the base";

    // The defence, as the announced attack's transition brings it over the base.
    Digests live;
    recordDigests(live);
    GameController::instance().setGameMode(DefendState::kLiveDefence);
    game.app->translateState("DefendState", false);
    DefendState* battle = DefendState::find();
    ASSERT_TRUE(battle && battle->isActive()) << "no battle screen";
    wren::ui::Widget* resultTop = wren::ui::findWidgetByName(battle->root(), "bg_result_top");
    ASSERT_NE(resultTop, nullptr);
    ASSERT_TRUE(until(game, [&] { return resultTop->isVisible(); }, 60 * 30)) << "no result panel";
    // The ticks after the end keep the battle's last clock: the ended state takes its place.
    for (int i = 0; i < 30; ++i) game.frame();
    FightModel::instance().setTickEndHook(nullptr);
    const int32_t recorded = VideoMgr::instance().fightTimes.empty() ? 0 : VideoMgr::instance().fightTimes[0];
    EXPECT_GT(recorded, 0);
    EXPECT_GT(FightResult::instance().attackersTotal, 0) << "the raider put no troop down";
    EXPECT_TRUE(AgentRegistry::instance().villagers().empty()) << "the base's people stayed in the battle";

    // The panel's replay, to the replay's result.
    wren::ui::Widget* replayButton = wren::ui::findWidgetByName(battle->root(), "btn_replay");
    ASSERT_NE(replayButton, nullptr);
    ASSERT_TRUE(until(game, [&] { return replayButton->isVisible(); }, 300)) << "no replay button";
    Digests replayed;
    recordDigests(replayed);
    game.tapWidget(replayButton);
    auto* replay = dynamic_cast<ReplayState*>(game.app->findState("ReplayState"));
    ASSERT_TRUE(until(game, [&] { return replay && replay->isActive() && curtainGone(); }, 900))
        << "the defence was not replayed";
    wren::ui::Widget* result = wren::ui::findWidgetByName(replay->root(), "result");
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(until(game, [&] { return result->isVisible(); }, 60 * 60)) << "the replay never ended";
    FightModel::instance().setTickEndHook(nullptr);
    wren::ui::Widget* home = wren::ui::findWidgetByName(replay->root(), "btn_go_home");
    ASSERT_NE(home, nullptr);
    game.tapWidget(home);
    ASSERT_TRUE(until(game, [&] { return active(game, "HomeState") && curtainGone(); }, 900))
        << "the replay's way home stays behind the curtain";

    // From the raider's launch to the tick that ended it, the replay is the battle: the
    // people who strolled about the base before it play no part.
    ASSERT_GT(recorded, 0);
    EXPECT_EQ(skyfort::test::firstDigestDifference(live, replayed, recorded), -1)
        << "the defence and its replay differ at that clock (ms)";
}

}  // namespace
