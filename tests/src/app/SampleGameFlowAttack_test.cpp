// An attack in the game's own flow on the sample data, played in this process as a
// person would, every step a touch through the GL view: the world map's enemy town
// attacked, a war team's route drawn and confirmed on its flag, troops boarded, the
// team confirmed and launched, the battle ended from its button to its result panel,
// home again through the curtain; then the battle replayed from the battle log and
// from the mail box, each to its result panel, tick for tick alike and like the battle.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/GameController.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/battle/DefendState.h"
#include "src/state/battle/EmbattleState.h"
#include "src/state/battle/ReplayState.h"
#include "src/state/home/HomeState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/social/MailState.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/FightDigests.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PlayerHand.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::recordDigests;
using skyfort::test::SampleGame;
using Digests = skyfort::test::FightDigests;

// The sample's enemy big town (datafiles/script/sample/worldmap.lua), in scene units.
const kestrel::Vector2F kAttackedTown(-6.0f, 3.0f);

class SampleGameFlowAttack : public skyfort::test::SampleGameFlowTest {
protected:
    // A finger down on the first point of the design (y up), through the others, up on
    // the last, a frame each.
    static void drag(SampleGame& game, const std::vector<wren::Vec2>& points) {
        skyfort::test::PlayerHand(game).drag(points);
    }
    // The open message box's OK.
    static void confirm(SampleGame& game) {
        XMessageBox* box = XMessageBox::instance();
        ASSERT_TRUE(box && box->root() && box->isActive()) << "no question";
        wren::ui::Widget* ok = wren::ui::findWidgetByName(box->root(), "btn_ok");
        ASSERT_NE(ok, nullptr);
        game.tapWidget(ok);
        for (int i = 0; i < 30; ++i) game.frame();
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The replay now on screen, played to its result panel at the speed its button is
    // stepped to.
    static void watchToTheEnd(SampleGame& game, int speed) {
        auto* replay = dynamic_cast<ReplayState*>(game.app->findState("ReplayState"));
        ASSERT_TRUE(until(game, [&] { return replay && replay->isActive() && curtainGone(); }, 900))
            << "no replay screen";
        wren::ui::Widget* button = wren::ui::findWidgetByName(replay->root(), "btn_replay_speed");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(until(game, [&] { return button->isVisible(); }, 600)) << "the countdown never ended";
        while (ReplayState::speedOfTag(button->getTag()) != speed) game.tapWidget(button);
        wren::ui::Widget* result = wren::ui::findWidgetByName(replay->root(), "result");
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(until(game, [&] { return result->isVisible(); }, 60 * 240)) << "the replay never ended";
        FightModel::instance().setTickEndHook(nullptr);
        wren::ui::Widget* home = wren::ui::findWidgetByName(replay->root(), "btn_go_home");
        ASSERT_NE(home, nullptr);
        game.tapWidget(home);
        ASSERT_TRUE(until(game, [&] { return active(game, "HomeState") && curtainGone(); }, 900))
            << "the replay's way home stays behind the curtain";
    }
};

TEST_F(SampleGameFlowAttack, TheTownIsAttackedTheBattleKeptAndReplayedFromTheLogAndTheMail) {
    kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    ASSERT_TRUE(folders.writeWritable(".settings", "<lan value=\"0\"/>"));
    SampleGame game(folders.writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    HomeState* home = game.reachHome();
    ASSERT_NE(home, nullptr) << "no home screen";
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityNoticeState", "Button_6"));
    ASSERT_NO_FATAL_FAILURE(closeScreen(game, "GameActivityState", "close"));

    // The world map, its enemy town and the attack.
    wren::ui::Widget* goManor = wren::ui::findWidgetByName(home->root(), "BtnGoManor");
    ASSERT_TRUE(goManor && until(game, [&] { return goManor->isTouchEnabled(); }, 120));
    game.tapWidget(goManor);
    BigMapState* map = nullptr;
    ASSERT_TRUE(until(game, [&] {
        map = BigMapState::find();
        wren::ui::Widget* back = map && map->root() ? wren::ui::findWidgetByName(map->root(), "BtnBackTown") : nullptr;
        return back && back->isTouchEnabled();
    }, 240)) << "no world map";
    kestrel::Vector2F pixels;
    kestrel::Kestrel::sceneMgr()->toScreen(kAttackedTown, pixels);
    wren::GLView* view = game.director->getOpenGLView();
    game.tap(wren::Vec2(pixels.x / view->getScaleX(), pixels.y / view->getScaleY()));
    ASSERT_TRUE(map->tipDialog() && map->tipDialog()->isVisible()) << "no town dialog";
    game.tapWidget(wren::ui::findWidgetByName(map->tipDialog(), "Attack"));
    auto* war = dynamic_cast<EmbattleState*>(game.app->findState("WarState"));
    ASSERT_TRUE(until(game, [&] { return war && war->isActive() && curtainGone(); }, 900)) << "no battle preparation";

    // The first war team, its route over the base and the flag's confirm.
    ASSERT_NE(war->teamButton(0), nullptr);
    game.tapWidget(war->teamButton(0));
    // The glows settle before the drawing asks for the flag's.
    for (int i = 0; i < 20; ++i) game.frame();
    ASSERT_TRUE(GameController::instance().drawRouteEnabled()) << "the team took no route";
    // Across the base from its left, clear of the buttons at the foot of the screen.
    std::vector<wren::Vec2> route;
    for (int i = 0; i <= 15; ++i) route.push_back(wren::Vec2(300.0f + 20.0f * float(i), 310.0f - 0.8f * float(i)));
    drag(game, route);
    for (int i = 0; i < 10; ++i) game.frame();
    ASSERT_TRUE(war->isFlagButtonVisible()) << "the drawn route put up no flag";
    game.tapWidget(war->getFlagOkButton());
    // The countdown, then the troop strip takes touches while the ship flies.
    wren::ui::Widget* countdown = war->widget("Image_Countdown");
    ASSERT_TRUE(countdown && countdown->isVisible()) << "no countdown";
    ASSERT_TRUE(until(game, [&] { return !countdown->isVisible(); }, 300)) << "the countdown never ended";
    wren::ui::Widget* panel = war->widget("ArmyStoredTemp");
    wren::ui::Widget* cell = war->widget("ArmyCellTemp");
    ASSERT_TRUE(panel && cell && panel->isVisible());
    const wren::Size cellSize = cell->getContentSize();
    // The first two cells of the strip: the army's first kinds.
    for (int i = 0; i < 2; ++i) {
        game.tap(panel->convertToWorldSpace(
            wren::Vec2(cellSize.width * (float(i) + 0.5f), panel->getContentSize().height / 2)));
        for (int f = 0; f < 20; ++f) game.frame();
    }
    EXPECT_TRUE(war->troopTable().isTroopChosen()) << "no soldier chosen";
    EXPECT_GT(war->droppedCount(), 0) << "the tapped troops did not board";
    // The ship arrives and the boarding ends: the flag again, and the team confirmed.
    ASSERT_TRUE(until(game, [&] { return war->isFlagButtonVisible() && war->dropsIdle(); }, 1200))
        << "no flag once the ship arrived";
    game.tapWidget(war->getFlagOkButton());
    EXPECT_EQ(war->preparedCount(), 1) << "the flag confirmed no team";
    // The one team added is confirmed: the launch asks nothing of the ships never added.
    Digests live;
    recordDigests(live);
    game.tapWidget(war->widget("Button_OK"));
    EXPECT_FALSE(XMessageBox::instance()->isActive()) << "the launch asks about teams never added";

    // The battle, its troops dropped and walking, ended from its button, to its result.
    DefendState* battle = DefendState::find();
    ASSERT_TRUE(until(game, [&] { return battle && battle->isActive() && curtainGone(); }, 900))
        << "no battle after the launch";
    for (int i = 0; i < 60 * 10; ++i) game.frame();
    wren::ui::Widget* endWar = wren::ui::findWidgetByName(battle->root(), "Button_end_war");
    ASSERT_TRUE(endWar && endWar->isVisible());
    game.tapWidget(endWar);
    ASSERT_NO_FATAL_FAILURE(confirm(game));
    wren::ui::Widget* resultTop = wren::ui::findWidgetByName(battle->root(), "bg_result_top");
    ASSERT_TRUE(until(game, [&] { return resultTop->isVisible(); }, 600)) << "no result panel";
    FightModel::instance().setTickEndHook(nullptr);
    // The battle's length as its video keeps it.
    const int32_t recorded = VideoMgr::instance().fightTimes.empty() ? 0 : VideoMgr::instance().fightTimes[0];
    EXPECT_GT(recorded, 0);
    EXPECT_FALSE(live.empty());
    const std::string records = readFile(folders.writable() + "/battles.json");
    EXPECT_NE(records.find("\"video\":\"1.video\""), std::string::npos) << records;
    EXPECT_TRUE(std::filesystem::exists(folders.writable() + "/1.video"));

    // Home through the curtain, the own base rebuilt.
    wren::ui::Widget* sure = wren::ui::findWidgetByName(battle->root(), "btn_sure");
    ASSERT_NE(sure, nullptr);
    ASSERT_TRUE(until(game, [&] { return sure->isVisible(); }, 300));
    game.tapWidget(sure);
    ASSERT_TRUE(until(game, [&] { return active(game, "HomeState") && curtainGone(); }, 900))
        << "the battle's way home stays behind the curtain";
    const BuildingCenter::TypeList* halls = GameWorld::instance().buildingCenter()->buildingsOfType(DataKeys::TownHall);
    EXPECT_TRUE(halls && !halls->empty()) << "home without its base";

    // The battle log's first entry is the battle: its cell replays it.
    auto* log = dynamic_cast<BattleInfoState*>(game.app->findState("BattleInfoState"));
    ASSERT_TRUE(log && log->isActive() && log->list());
    ASSERT_TRUE(until(game, [&] { return !log->list()->getItems().empty(); }, 120));
    wren::ui::Widget* tab = wren::ui::findWidgetByName(log->root(), "Button_trophies");
    ASSERT_NE(tab, nullptr);
    game.tapWidget(tab);
    for (int i = 0; i < 30; ++i) game.frame();
    Digests fromLog;
    recordDigests(fromLog);
    game.tapWidget(log->list()->getItems().front());
    ASSERT_NO_FATAL_FAILURE(watchToTheEnd(game, 4));
    FightModel::instance().setTickEndHook(nullptr);

    // The mail box's report of the battle replays it too.
    home = HomeState::find();
    wren::ui::Widget* mailButton = wren::ui::findWidgetByName(home->root(), "mailButton");
    ASSERT_NE(mailButton, nullptr);
    game.tapWidget(mailButton);
    auto* mail = dynamic_cast<MailState*>(game.app->findState("MailState"));
    ASSERT_TRUE(until(game, [&] { return mail && mail->isActive() && mail->list(0) && !mail->list(0)->getItems().empty(); },
                      300));
    wren::ui::Widget* report = mail->list(0)->getItems().front();
    game.tapWidget(wren::ui::findWidgetByName(report, "cell_head") ? wren::ui::findWidgetByName(report, "cell_head")
                                                                    : report);
    for (int i = 0; i < 30; ++i) game.frame();
    wren::ui::Widget* replayButton = nullptr;
    for (wren::ui::Widget* item : mail->list(0)->getItems()) {
        wren::ui::Widget* b = wren::ui::findWidgetByName(item, "btn_replay");
        if (b && b->isVisible() && b->getTag() > 1000) replayButton = b;
    }
    ASSERT_NE(replayButton, nullptr) << "the battle's report offers no replay";
    Digests fromMail;
    recordDigests(fromMail);
    game.tapWidget(replayButton);
    ASSERT_NO_FATAL_FAILURE(watchToTheEnd(game, 2));
    FightModel::instance().setTickEndHook(nullptr);

    // The battle as it was fought and both its replays go tick for tick alike, from
    // the launch to the tick that ended it: what stood before the battle (the
    // preparation's ship and figures, the teams left behind, the people of the loaded
    // base) plays no part in it.
    ASSERT_GT(recorded, 0);
    const struct {
        const Digests& a;
        const Digests& b;
        const char* what;
    } pairs[] = {{live, fromLog, "the battle and its replay from the log"},
                 {live, fromMail, "the battle and its replay from the mail"},
                 {fromLog, fromMail, "the two replays"}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(skyfort::test::firstDigestDifference(pair.a, pair.b, recorded), -1) << pair.what << " differ at that clock (ms)";
    }
}

}  // namespace
