// A live defence of the player's own base in the game's own flow on the sample data,
// played in this process: the attack announced on the home screen, answered by a tap
// on its warning's "Defend now", the base's people strolling about, the raider's air ships
// flying in over the base and their troops fighting it, the battle to its result panel;
// then the battle replayed from the panel's button to the replay's result, tick for
// tick like the battle.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "src/fight/AgentRegistry.h"
#include "src/fight/BattleCenter.h"
#include "src/world/GameWorld.h"
#include "Kestrel/src/common/HashString.h"
#include "wren/actions/ActionManager.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/GameController.h"
#include "src/state/battle/DefendState.h"
#include "src/state/battle/ReplayState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/FightDigests.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PlayerHand.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::recordDigests;
using skyfort::test::SampleGame;
using Digests = skyfort::test::FightDigests;

class SampleGameFlowDefence : public skyfort::test::SampleGameFlowTest {
protected:
    // The started game (in English: the settings say so) at home, the notice board and
    // the login reward of its first entry put away.
    static void openHome(SampleGame& game) {
        ASSERT_TRUE(game.started) << "the sample game did not start";
        ASSERT_NE(game.reachHome(), nullptr) << "no home screen";
        ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityNoticeState", "Button_6"));
        ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityState", "close"));
    }
    // The announced attack's warning, once it has slid in on the home screen.
    static wren::ui::Widget* awaitWarning(SampleGame& game) {
        BaseAppState* schedule = game.app->findState("DefendTimeState");
        if (!schedule || !schedule->isActive()) return nullptr;
        wren::ui::Widget* warning = wren::ui::findWidgetByName(schedule->root(), "defense_time");
        if (!warning) return nullptr;
        const bool shown = until(game, [&] {
            return skyfort::test::onScreen(warning) &&
                   warning->getActionManager()->getNumberOfRunningActionsInTarget(warning) == 0;
        }, 60 * 25);
        return shown ? warning : nullptr;
    }
    // How many texts on screen say "Attack coming!".
    static int attackAnnouncements(wren::Node* node) {
        if (!node || !node->isVisible()) return 0;
        const auto* text = dynamic_cast<const wren::ui::Text*>(node);
        int count = text && text->getString() == "Attack coming!" && skyfort::test::onScreen(text) ? 1 : 0;
        for (wren::Node* child : node->getChildren()) count += attackAnnouncements(child);
        return count;
    }
};

TEST_F(SampleGameFlowDefence, TheBaseIsDefendedAndItsReplayGoesTickForTickLikeTheBattle) {
    kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    ASSERT_TRUE(folders.writeWritable(".settings", "<lan value=\"0\"/>"));
    SampleGame game(folders.writable());
    ASSERT_NO_FATAL_FAILURE(openHome(game));
    // The base's people stroll about, each on chances of its own.
    for (int i = 0; i < 60 * 5; ++i) game.frame();
    EXPECT_FALSE(AgentRegistry::instance().villagers().empty()) << "nobody walks about the base";

    EXPECT_EQ(attackAnnouncements(wren::Director::getInstance()->getRunningScene()), 0)
        << "an attack is announced before one comes";

    // The attack announced on the home screen: its warning slides in and counts down.
    wren::ui::Widget* warning = awaitWarning(game);
    ASSERT_NE(warning, nullptr) << "no attack was announced";
    EXPECT_EQ(attackAnnouncements(wren::Director::getInstance()->getRunningScene()), 1)
        << "the attack's announcement is not shown once";
    BaseAppState* schedule = game.app->findState("DefendTimeState");
    const int32_t crystalBefore = skyfort::test::playerResource("crystal");
    const int32_t springBefore = skyfort::test::playerResource("magicspring");

    // The warning's countdown strip opens its details; "Defend now": the server hands the
    // attack over and the transition brings the defence over the base.
    wren::ui::Widget* strip = skyfort::test::shownNamed(warning, "defense_count_time");
    ASSERT_NE(strip, nullptr);
    game.tapWidget(strip);
    for (int i = 0; i < 10; ++i) game.frame();
    wren::ui::Widget* cell = skyfort::test::shownNamed(schedule->root(), "cloneCell");
    ASSERT_NE(cell, nullptr) << "the warning's details show no attack";
    // "Player <name> declared war on you": each set after the one before, none over another.
    float lineEnd = 0.0f;
    for (const char* name : {"label_player", "name", "label_say_war"}) {
        wren::ui::Widget* label = skyfort::test::shownNamed(cell, name);
        ASSERT_NE(label, nullptr) << name;
        const wren::Rect box = label->getBoundingBox();
        const float left = label->getParent()->convertToWorldSpace(box.origin).x;
        EXPECT_GE(left, lineEnd) << name << " is drawn over the words before it";
        lineEnd = left + box.size.width;
    }
    wren::ui::Widget* defendNow = skyfort::test::shownNamed(cell, "btn_now_defense");
    ASSERT_NE(defendNow, nullptr);
    Digests live;
    recordDigests(live);
    game.tapWidget(defendNow);
    DefendState* battle = DefendState::find();
    ASSERT_TRUE(until(game, [&] { return battle && battle->isActive() && curtainGone(); }, 900))
        << "Defend now did not bring the defence";
    EXPECT_EQ(GameController::instance().getGameMode(), DefendState::kLiveDefence);
    ASSERT_TRUE(battle && battle->isActive()) << "no battle screen";
    wren::ui::Widget* resultTop = wren::ui::findWidgetByName(battle->root(), "bg_result_top");
    ASSERT_NE(resultTop, nullptr);
    ASSERT_TRUE(until(game, [&] { return resultTop->isVisible(); }, 60 * 30)) << "no result panel";
    // The ticks after the end keep the battle's last clock: the ended state takes its place.
    for (int i = 0; i < 30; ++i) game.frame();
    FightModel::instance().setTickEndHook(nullptr);
    const int32_t recorded = VideoMgr::instance().fightTimes.empty() ? 0 : VideoMgr::instance().fightTimes[0];
    EXPECT_GT(recorded, 0);
    // The battle clock ran through the 3.4 s countdown: what is left of it was enough for
    // every troop of the raid to come down and to reach the base.
    EXPECT_GT(recorded, 6000);
    EXPECT_EQ(FightResult::instance().attackersTotal, 13) << "not all of the raid came down";
    EXPECT_GT(FightResult::instance().destroyedBuildings, 0) << "the raid never reached the base";
    EXPECT_GT(FightResult::instance().attackersTotal, 0) << "the raider put no troop down";
    EXPECT_TRUE(AgentRegistry::instance().villagers().empty()) << "the base's people stayed in the battle";
    // What the raid took in the battle, from the stores it met.
    BattleCenter* centre = GameWorld::instance().battleCenter();
    ASSERT_NE(centre, nullptr);
    const int32_t tookCrystal = centre->harriedResouce(kestrel::HashString("crystal").id());
    const int32_t tookSpring = centre->harriedResouce(kestrel::HashString("magicspring").id());
    EXPECT_GT(tookCrystal + tookSpring, 0) << "the raid took nothing of the stores";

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
    // The replay met the stores the battle met: it took as much.
    EXPECT_EQ(centre->harriedResouce(kestrel::HashString("crystal").id()), tookCrystal);
    EXPECT_EQ(centre->harriedResouce(kestrel::HashString("magicspring").id()), tookSpring);
    wren::ui::Widget* home = wren::ui::findWidgetByName(replay->root(), "btn_go_home");
    ASSERT_NE(home, nullptr);
    game.tapWidget(home);
    ASSERT_TRUE(until(game, [&] { return active(game, "HomeState") && curtainGone(); }, 900))
        << "the replay's way home stays behind the curtain";
    // Home again: what the raider carried off left the stores, the attack is not
    // announced again, and the sample state keeps it for the next start.
    EXPECT_EQ(skyfort::test::playerResource("crystal"), crystalBefore - tookCrystal);
    EXPECT_EQ(skyfort::test::playerResource("magicspring"), springBefore - tookSpring);
    for (int i = 0; i < 120; ++i) game.frame();
    // The schedule's layout is made anew with the home screen.
    schedule = game.app->findState("DefendTimeState");
    ASSERT_TRUE(schedule && schedule->isActive());
    EXPECT_FALSE(skyfort::test::onScreen(wren::ui::findWidgetByName(schedule->root(), "defense_time")))
        << "the fought attack is announced again";
    EXPECT_NE(folders.readWritable("base.json").find("\"defended\":7001"), std::string::npos)
        << "the sample state does not keep the fought attack";

    // From the raider's launch to the tick that ended it, the replay is the battle: the
    // people who strolled about the base before it play no part.
    ASSERT_GT(recorded, 0);
    EXPECT_EQ(skyfort::test::firstDigestDifference(live, replayed, recorded), -1)
        << "the defence and its replay differ at that clock (ms)";
}

// Left unanswered, the announced attack is fought without the player when its time runs
// out: the home screen tells the defence's result, the plunder leaves the stores, and
// the sample state keeps the attack as fought.
TEST_F(SampleGameFlowDefence, AnAttackLeftUnansweredIsFoughtWithoutThePlayer) {
    kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    ASSERT_TRUE(folders.writeWritable(".settings", "<lan value=\"0\"/>"));
    SampleGame game(folders.writable());
    ASSERT_NO_FATAL_FAILURE(openHome(game));
    wren::ui::Widget* warning = awaitWarning(game);
    ASSERT_NE(warning, nullptr) << "no attack was announced";
    const int32_t crystalBefore = skyfort::test::playerResource("crystal");

    // 25 minutes pass with the game left as it is.
    game.clock.advanceMicros(25LL * 60 * 1000 * 1000);
    for (int i = 0; i < 60; ++i) game.frame();
    XMessageBox* box = XMessageBox::instance();
    ASSERT_TRUE(box && box->isActive() && box->kind() == XMessageBox::kBattleResult)
        << "the home screen tells no defence's result";
    EXPECT_EQ(skyfort::test::playerResource("crystal"), crystalBefore - 300);
    EXPECT_EQ(GameController::instance().getGameMode(), 0) << "no battle is fought on the player's screen";
    EXPECT_NE(folders.readWritable("base.json").find("\"defended\":7001"), std::string::npos)
        << "the sample state does not keep the fought attack";
}

}  // namespace
