// The whole game played through as a new player plays it, by taps, drags and keys
// alone through the GL view, on the sample data and scripts, from an empty writable
// folder: the loading screen, the camp choice, the tutorial's course with a typed
// name; on the home base a building selected, moved, upgraded and finished with gems,
// an upgrade the crystals fall short of, the mine collected, a shop building bought and
// placed with OK, troops trained into the camp; an attack from the world map's
// opponent search through the battle preparation to the battle's result and home
// through the curtain with its plunder; that battle replayed from the battle log and
// from the mail box at each speed, tick for tick as it was fought; the chat, the
// rankings, the mail box, a daily task, the login reward, the notice board, the guild
// button's tip, and the settings' language, music and sounds. The back key is pressed
// at each step, and the screen check runs over what shows at each. A second start from
// the same folder goes straight home with all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/data/Race.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightResult.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/battle/DefendState.h"
#include "src/state/battle/EmbattleState.h"
#include "src/state/battle/ReplayState.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/home/HomeState.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "src/state/shop/ShopState.h"
#include "src/state/social/ChatState.h"
#include "src/state/social/MailState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/ui/XListView.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/FightDigests.h"
#include "tests/support/GameScreenCheck.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PlayerHand.h"
#include "tests/support/SampleGame.h"
#include "wren/extension/TableView.h"
#include "wren/platform/linux/PlatformWebViewLinux.h"
#include "wren/text/Label.h"
#include "wren/ui/ListView.h"
#include "wren/ui/TextBMFont.h"

namespace {

using skyfort::test::FightDigests;
using skyfort::test::onScreen;
using skyfort::test::PlayerHand;
using skyfort::test::playerResource;
using skyfort::test::SampleGame;
using skyfort::test::ScreenFault;
using skyfort::test::ScreenSetting;
using skyfort::test::textOf;
using skyfort::test::translated;

const char* const kName = "Eagle Rock";
// The sample's enemy big town (datafiles/script/sample/worldmap.lua), in scene units.
const kestrel::Vector2F kAttackedTown(-6.0f, 3.0f);
// The troops of each of the first two kinds of the troop strip that board the ship.
constexpr int kBoardedEach = 5;
uint32_t mineRecord() { return kestrel::HashString("Mine").id(); }

const BuildingCenter::TypeList* buildingsOf(uint32_t record) {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    return buildings ? buildings->buildingsOfType(record) : nullptr;
}
size_t countOf(uint32_t record) {
    const BuildingCenter::TypeList* list = buildingsOf(record);
    return list ? list->size() : 0;
}
GameObject* buildingOf(uint32_t record) {
    const BuildingCenter::TypeList* list = buildingsOf(record);
    return list && !list->empty() ? list->front() : nullptr;
}
// Where the design shows a point of the home base.
wren::Vec2 onBase(const kestrel::Vector2F& scene) {
    kestrel::Vector2F design;
    GameController::instance().toScreen(scene, design);
    return {design.x, design.y};
}

// The steps a player takes, each checked on the way; the language is the test's.
class PlayerSteps : public wren::test::GLTest {
protected:
    void SetUp() override {
        wren::test::GLTest::SetUp();
        if (!IsSkipped()) kestrel::test::TestFolders::get().clear();
    }
    void TearDown() override {
        skyfort::test::stopDigests();
        kestrel::test::TestFolders::get().clear();
    }

    virtual const char* language() const = 0;
    ScreenSetting setting() const { return {1136, 640, language()}; }

    // What shows now through the screen check; a step with no screen up is frozen.
    void look(const std::string& step) {
        SCOPED_TRACE(step);
        for (ScreenFault& fault : check_->checkRunningScene()) faults_.push_back(std::move(fault));
        bool any = false;
        for (const auto& [id, state] : hand_->game().app->states()) any = any || state->isActive();
        EXPECT_TRUE(any) << step << ": no screen is up";
    }

    // The back key closes the state, and only it: what was under it shows. An entry of
    // the back-key stack that does nothing (the home's, the defence schedule's) may
    // stand above it, once.
    void backCloses(const char* name, const char* under = "HomeState") {
        ASSERT_NE(hand_->state(name), nullptr) << name << " is not up before the back key";
        for (int press = 0; press < 3 && hand_->state(name); ++press) hand_->back(30);
        EXPECT_EQ(hand_->state(name), nullptr) << "the back key leaves " << name << " open";
        EXPECT_NE(hand_->state(under), nullptr) << "the back key closed " << under << " too";
    }

    // The building tapped where the camera shows it, unless it is selected already (a
    // second tap lets it go): selected, its bar up.
    void select(const GameObject* building) {
        ASSERT_NE(building, nullptr);
        if (GameController::instance().dragController().selected() != building) {
            hand_->game().tap(onBase(building->scenePosition()));
            hand_->frames(30);
        }
        ASSERT_EQ(GameController::instance().dragController().selected(), building) << "the tap selects no building";
    }
    void barButton(int32_t code) {
        wren::ui::Widget* button = GameController::instance().operationBar().button(code);
        ASSERT_TRUE(hand_->tap(button)) << "the bar shows no button " << operationName(code);
    }
    // The selection let go by a tap on open ground, as a player does.
    void deselect() {
        hand_->back(10);
        if (GameController::instance().dragController().selected()) hand_->game().tap({568, 130});
        hand_->frames(20);
    }

    void campChoice(int32_t race = MANKIND);
    void tutorial();
    void building();
    void shop();
    void training();
    void attack();
    void replays();
    void smallScreens();
    void settings();
    // The replay now on screen stepped through its speeds, 1, 2 and 4, to its result
    // panel, then home.
    void watchReplay(const char* from);

    PlayerHand* hand_ = nullptr;
    skyfort::test::ScreenCheck* check_ = nullptr;
    std::vector<ScreenFault> faults_;
    FightDigests live_;
    int32_t recorded_ = 0;
    int32_t magicLevel_ = 0;
    size_t mines_ = 0;
    int32_t army_ = 0;
    size_t standing_ = 0;
    // The name the camp gives its archers.
    const char* archerName_ = "TID_ARCHERS";
};

class PlayThrough : public PlayerSteps, public testing::WithParamInterface<const char*> {
protected:
    const char* language() const override { return GetParam(); }
};

// Loading, then the camp choice: the preface tapped through, the camp chosen, joined and
// confirmed; the back key leaves the choice standing.
void PlayerSteps::campChoice(int32_t race) {
    PlayerHand& hand = *hand_;
    hand.frames(2);
    look("loading");
    // The update's end, as the updater announces it.
    ASSERT_TRUE(hand.game().reachBoot());
    ASSERT_TRUE(hand.game().isCurrent("RegisterState")) << "a new player is not asked for a camp";
    wren::ui::Widget* camp = hand.screen("RegisterState");
    ASSERT_NE(camp, nullptr);
    look("the camp choice's preface");
    hand.back(10);
    EXPECT_TRUE(hand.game().isCurrent("RegisterState")) << "the back key left the camp choice";
    wren::ui::Widget* preface = hand.find(camp, "preface");
    // Three taps show the preface's lines at once, the fourth ends it.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(hand.tap(preface, 1)) << "no preface to tap";
    ASSERT_TRUE(hand.until([&] { return !onScreen(preface); }, 240)) << "the preface stays";
    // Each side described, the chosen one last: a side takes a tap once the other's
    // swing ends.
    const char* const orc = "touchLayerOrc";
    const char* const mankind = "touchLayerMand";
    for (const char* side : {race == ORC ? mankind : orc, race == ORC ? orc : mankind}) {
        wren::ui::Widget* area = hand.find(camp, side);
        ASSERT_TRUE(hand.until([&] { return area && area->isTouchEnabled(); }, 120)) << side << " takes no touch";
        ASSERT_TRUE(hand.tap(area, 10)) << side;
        look(std::string("the camp choice on ") + side);
    }
    wren::ui::Widget* join = hand.find(camp, "JoinButton");
    ASSERT_TRUE(hand.until([&] { return onScreen(join); }, 120)) << "no join button";
    ASSERT_TRUE(hand.tap(join));
    look("the camp's confirmation");
    ASSERT_TRUE(hand.confirm());
    ASSERT_TRUE(hand.reach("HomeState")) << "the confirmed camp does not open the home base";
    EXPECT_EQ(countOf(DataKeys::TownHall), 1u);
    EXPECT_EQ(GameWorld::instance().race(), race) << "not the camp chosen";
}

// The course: the preface and the advisor tapped through, the naming panel kept by the
// back key, the name typed into its field and confirmed.
void PlayerSteps::tutorial() {
    PlayerHand& hand = *hand_;
    ASSERT_TRUE(FirstGuide::instance()->isRunning()) << "the new player's course did not start";
    FirstGuideState* overlay = FirstGuide::instance()->overlay();
    ASSERT_NE(overlay, nullptr);
    wren::ui::Widget* nickname = hand.find(overlay->root(), "nickname");
    ASSERT_NE(nickname, nullptr);
    for (int i = 0; i < 12 && !onScreen(nickname); ++i) {
        look("the course's step " + std::to_string(i));
        hand.game().tap({568, 560});
        hand.frames(60);
    }
    ASSERT_TRUE(onScreen(nickname)) << "the naming panel never shows";
    look("the naming");
    hand.back(20);
    ASSERT_TRUE(onScreen(nickname)) << "the back key closed the naming";
    wren::ui::Widget* field = hand.find(nickname, "input");
    ASSERT_TRUE(hand.tap(field, 5)) << "no name field to touch";
    hand.game().type(kName);
    EXPECT_EQ(textOf(field), kName) << "the typing does not show in the field";
    look("the name typed");
    ASSERT_TRUE(hand.tap(hand.find(nickname, "nickname_ok")));
    EXPECT_FALSE(FirstGuide::instance()->isRunning()) << "the course does not end with the name";
    EXPECT_EQ(textOf(hand.find(hand.screen("HomeState"), "PlayerName")), kName);
    // The first entry's notice board and login reward, and the daily tasks the end of
    // the course opens, put away by the back key.
    for (const char* name : {"GameActivityNoticeState", "GameActivityState", "DailyTaskState"}) {
        if (!hand.state(name)) continue;
        look(std::string("home with ") + name);
        ASSERT_NO_FATAL_FAILURE(backCloses(name));
    }
    look("home");
}

// A building selected, moved by a drag and upgraded: the crystals pay, the task bar
// counts down, gems finish it; another upgrade is more than the crystals, and says so.
// The mine's crystal collected.
void PlayerSteps::building() {
    PlayerHand& hand = *hand_;
    GameObject* magic = buildingOf(DataKeys::MagicAssociation);
    ASSERT_NO_FATAL_FAILURE(select(magic));
    look("a building selected");
    const Coord before = magic->position();
    const wren::Vec2 from = onBase(magic->scenePosition());
    // Towards open ground, in shorter steps until a free place takes it.
    for (const wren::Vec2 by : {wren::Vec2(-90, -40), wren::Vec2(90, -40), wren::Vec2(-60, 50), wren::Vec2(60, 50)}) {
        hand.drag(PlayerHand::line(from, from + by, 10));
        hand.frames(10);
        if (magic->position().x != before.x || magic->position().y != before.y) break;
    }
    EXPECT_FALSE(magic->position().x == before.x && magic->position().y == before.y) << "the building did not move";
    look("a building moved");

    const int32_t crystal = playerResource("crystal");
    magicLevel_ = magic->level();
    ASSERT_NO_FATAL_FAILURE(select(magic));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_UPGRADE_BUILDING));
    auto* window = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
    ASSERT_TRUE(window && onScreen(window->panel())) << "no upgrade window";
    look("the upgrade window");
    ASSERT_TRUE(hand.tap(skyfort::test::shownNamed(window->panel(), "upgrade")));
    // The record's price for level 1 (datafiles/data/mankind/production.csv).
    EXPECT_EQ(playerResource("crystal"), crystal - 1000) << "the upgrade cost no crystal";
    EXPECT_EQ(magic->getStatus(), uint32_t(STATUS_UPGRADE));
    hand.frames(60 * 2);
    EXPECT_EQ(magic->level(), magicLevel_) << "the upgrade did not wait";
    look("an upgrade under way");
    ASSERT_NO_FATAL_FAILURE(select(magic));
    const int32_t gems = playerResource("Diamond");
    ASSERT_NO_FATAL_FAILURE(barButton(OP_FINISH_NOW));
    EXPECT_EQ(magic->level(), magicLevel_ + 1) << "gems finished nothing";
    EXPECT_LT(playerResource("Diamond"), gems);
    ++magicLevel_;
    deselect();

    // The defence facility's upgrade (2000) is more than is left.
    GameObject* facility = buildingOf(DataKeys::DefenseFacility);
    const int32_t left = playerResource("crystal");
    ASSERT_LT(left, 2000);
    ASSERT_NO_FATAL_FAILURE(select(facility));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_UPGRADE_BUILDING));
    window = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
    ASSERT_TRUE(window && hand.tap(skyfort::test::shownNamed(window->panel(), "upgrade"), 10));
    EXPECT_TRUE(skyfort::test::tipShown(translated("TID_CRYSTAL_NOT_ENOUGH")))
        << "no word that the crystals fall short";
    EXPECT_EQ(playerResource("crystal"), left);
    look("an upgrade the crystals fall short of");
    deselect();

    GameObject* mine = buildingOf(mineRecord());
    ASSERT_NO_FATAL_FAILURE(select(mine));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_COLLECT));
    EXPECT_GT(playerResource("crystal"), left) << "the mine's crystal was not collected";
    look("the mine collected");
    deselect();
}

// The shop's free mine, bought on its page, dragged and placed with OK.
void PlayerSteps::shop() {
    PlayerHand& hand = *hand_;
    mines_ = countOf(mineRecord());
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_shop")) << "no shop button";
    auto* shop = dynamic_cast<ShopState*>(hand.state("ShopState"));
    ASSERT_NE(shop, nullptr) << "the shop button opened no shop";
    look("the shop");
    ASSERT_NO_FATAL_FAILURE(backCloses("ShopState"));
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_shop"));
    ASSERT_TRUE(hand.tapIn("ShopState", "buildingRes")) << "no resources' tab";
    look("the shop's resources");
    const auto& offers = shop->buildingList(ShopState::ITEM_BUILDING_RES);
    const auto offer = std::find_if(offers.begin(), offers.end(),
                                    [](const IDatabaseObject* record) { return record->id() == mineRecord(); });
    ASSERT_NE(offer, offers.end()) << "the shop offers no mine";
    wren::extension::TableViewCell* cell = shop->tableView()->cellAtIndex(ssize_t(offer - offers.begin()));
    ASSERT_TRUE(cell && !cell->getChildren().empty());
    ASSERT_TRUE(hand.tap(cell->getChildren().at(0))) << "the mine's card does not show";
    ASSERT_EQ(hand.state("ShopState"), nullptr) << "buying closed no shop";

    GameObject* mine = GameController::instance().tryingBuilding();
    ASSERT_NE(mine, nullptr) << "nothing to place";
    look("the mine to place");
    const wren::Vec2 from = onBase(mine->scenePosition());
    hand.drag(PlayerHand::line(from, from + wren::Vec2(-80.0f, -30.0f), 10));
    hand.frames(10);
    ASSERT_TRUE(hand.tap(HomeState::find()->getConfirmButton())) << "no OK over the mine";
    EXPECT_EQ(GameController::instance().tryingBuilding(), nullptr) << "OK placed nothing";
    EXPECT_EQ(countOf(mineRecord()), mines_ + 1);
    mines_ = countOf(mineRecord());
    look("the mine placed");
    deselect();
}

// The training field's Train: the queue the sample started trains out, an archer is
// bought and joins the camp.
void PlayerSteps::training() {
    PlayerHand& hand = *hand_;
    GameObject* camp = buildingOf(DataKeys::MilitaryCamp);
    ASSERT_NE(camp, nullptr);
    ASSERT_NO_FATAL_FAILURE(select(buildingOf(DataKeys::PracticeField)));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_TRAIN_TROOPS));
    auto* window = dynamic_cast<TrainTroopsWindow*>(BuildingPopWindow::findWindow(TrainTroopsWindow::kWindowId));
    ASSERT_TRUE(window && onScreen(window->panel())) << "Train opens no window";
    look("the training");
    auto* list = dynamic_cast<wren::ui::ListView*>(hand.find(window->panel(), "ListView_info"));
    ASSERT_TRUE(list && list->getItems().size() > 1);
    ASSERT_TRUE(hand.tap(hand.find(list->getItem(1), "touchLayer"), 10)) << "no archers' card";
    // The camp's own archers, at their record's price.
    const IDatabaseObject* archers = GameWorld::instance().dateCenter()->data(DataKeys::Archers);
    ASSERT_NE(archers, nullptr) << "the camp has no archers";
    EXPECT_EQ(textOf(hand.find(window->panel(), "label_name")), translated(archerName_));
    const int32_t price = record::toInt(archers, DataKeys::BuildingCost, 0);
    ASSERT_GT(price, 0);
    const int32_t crystal = playerResource("crystal");
    const int32_t army = skyfort::test::scriptNumber("TroopMgr.numArmy");
    const size_t standing = camp->storedObjectCount();
    ASSERT_TRUE(hand.tap(hand.find(window->panel(), "btn_xunlian"), 2)) << "no train button";
    EXPECT_EQ(playerResource("crystal"), crystal - price) << "training cost no crystal";
    look("an archer in training");
    // Gems finish the queue at once: the sample's two units before it and the archer,
    // each walking into the camp.
    const int32_t gems = playerResource("Diamond");
    ASSERT_TRUE(hand.tap(hand.find(window->panel(), "fastDone"), 5)) << "no finishing with gems";
    EXPECT_LT(playerResource("Diamond"), gems) << "finishing cost no gems";
    ASSERT_TRUE(hand.until([&] {
        return skyfort::test::scriptNumber("TroopMgr.numArmy") >= army + 3 && camp->storedObjectCount() >= standing + 3;
    }, 120)) << "the troops trained do not stand in the camp: " << camp->storedObjectCount() << " stand, "
             << skyfort::test::scriptNumber("TroopMgr.numArmy") - army << " trained";
    army_ = skyfort::test::scriptNumber("TroopMgr.numArmy");
    standing_ = camp->storedObjectCount();
    hand.back(30);
    EXPECT_FALSE(onScreen(window->panel())) << "the back key leaves the training open";
    deselect();
    look("home after the training");
}

// The world map's enemy town looked at, an opponent searched; in the battle preparation
// the first team's route drawn and confirmed on its flag, troops boarded, the team
// confirmed and launched; the battle fought a while and ended from its button, its
// result, home through the curtain with the plunder added. The battle's digests are
// kept, clock by clock.
void PlayerSteps::attack() {
    PlayerHand& hand = *hand_;
    wren::ui::Widget* goManor = hand.find(hand.screen("HomeState"), "BtnGoManor");
    ASSERT_TRUE(hand.until([&] { return goManor && goManor->isTouchEnabled(); }, 120));
    ASSERT_TRUE(hand.tap(goManor, 1));
    ASSERT_TRUE(hand.until([&] {
        BigMapState* map = BigMapState::find();
        wren::ui::Widget* back = map && map->root() ? hand.find(map->root(), "BtnBackTown") : nullptr;
        return back && back->isTouchEnabled() && !PlayerHand::curtainDown();
    }, 600)) << "no world map";
    BigMapState* map = BigMapState::find();
    look("the world map");
    kestrel::Vector2F pixels;
    kestrel::Kestrel::sceneMgr()->toScreen(kAttackedTown, pixels);
    wren::GLView* view = hand.game().director->getOpenGLView();
    hand.game().tap(wren::Vec2(pixels.x / view->getScaleX(), pixels.y / view->getScaleY()));
    hand.frames(10);
    ASSERT_TRUE(onScreen(map->tipDialog())) << "no town dialog";
    look("the town's dialog");
    // The world map is no entry of the back-key stack: the key leaves it as it is.
    hand.back(20);
    EXPECT_TRUE(hand.arrived("BigMapState")) << "the back key left the world map";
    // The opponent search: the common mode's search finds an opponent and the battle
    // preparation opens over its base (the town's own attack is the world map flow's).
    ASSERT_TRUE(hand.tapIn("BigMapState", "BtnOnLine")) << "no opponent search on the world map";
    look("the opponent search");
    // It is no entry of the back-key stack either: its close button closes it.
    hand.back(20);
    EXPECT_NE(hand.state("BigMapMatchState"), nullptr) << "the back key closed the opponent search";
    ASSERT_TRUE(hand.tapIn("BigMapMatchState", "btn_close"));
    EXPECT_EQ(hand.state("BigMapMatchState"), nullptr) << "its close button leaves the opponent search open";
    ASSERT_TRUE(hand.tapIn("BigMapState", "BtnOnLine"));
    ASSERT_TRUE(hand.tapIn("BigMapMatchState", "btn_search_normal", 1)) << "no common search";
    auto* war = dynamic_cast<EmbattleState*>(hand.game().app->findState("WarState"));
    ASSERT_TRUE(hand.reach("WarState")) << "the search found no opponent";
    EXPECT_EQ(hand.state("BigMapMatchState"), nullptr) << "the opponent search stays over the battle preparation";
    look("the battle preparation");
    hand.back(20);
    EXPECT_TRUE(hand.arrived("WarState")) << "the back key left the battle preparation";

    ASSERT_TRUE(hand.tap(war->teamButton(0), 20)) << "no first team";
    ASSERT_TRUE(GameController::instance().drawRouteEnabled()) << "the team took no route";
    // Across the base from its left, clear of the buttons at the foot of the screen.
    hand.drag(PlayerHand::line({300.0f, 310.0f}, {600.0f, 298.0f}, 15));
    hand.frames(10);
    ASSERT_TRUE(war->isFlagButtonVisible()) << "the drawn route put up no flag";
    look("a route drawn");
    ASSERT_TRUE(hand.tap(war->getFlagOkButton(), 1));
    wren::ui::Widget* countdown = war->widget("Image_Countdown");
    ASSERT_TRUE(onScreen(countdown)) << "no countdown";
    ASSERT_TRUE(hand.until([&] { return !onScreen(countdown); }, 300)) << "the countdown never ended";
    wren::ui::Widget* panel = war->widget("ArmyStoredTemp");
    wren::ui::Widget* cell = war->widget("ArmyCellTemp");
    ASSERT_TRUE(cell && onScreen(panel)) << "no troop strip";
    look("the troop strip");
    const wren::Size cellSize = cell->getContentSize();
    // The first two cells of the strip, the army's first kinds: a tap boards as many
    // as the drop set lets, so each is tapped until five of its kind are aboard.
    for (int i = 0; i < 2; ++i) {
        for (int n = 0; n < kBoardedEach; ++n) {
            hand.game().tap(panel->convertToWorldSpace(
                wren::Vec2(cellSize.width * (float(i) + 0.5f), panel->getContentSize().height / 2)));
            hand.frames(20);
        }
    }
    EXPECT_EQ(war->droppedCount(), 2 * kBoardedEach) << "the tapped troops did not board";
    ASSERT_TRUE(hand.until([&] { return war->isFlagButtonVisible() && war->dropsIdle(); }, 1200))
        << "no flag once the ship arrived";
    ASSERT_TRUE(hand.tap(war->getFlagOkButton(), 1));
    EXPECT_EQ(war->preparedCount(), 1) << "the flag confirmed no team";
    ASSERT_TRUE(hand.tap(war->widget("Button_OK"), 1)) << "no launch";
    look("the launch asked");
    // Two teams are left behind: the player attacks anyway.
    skyfort::test::recordDigests(live_);
    ASSERT_TRUE(hand.confirm()) << "the launch asks nothing";

    const int32_t crystal = playerResource("crystal");
    DefendState* battle = nullptr;
    ASSERT_TRUE(hand.until([&] {
        battle = DefendState::find();
        return battle && battle->isActive() && !PlayerHand::curtainDown();
    }, 900)) << "no battle after the launch";
    look("the battle");
    hand.back(10);
    EXPECT_TRUE(battle->isActive()) << "the back key left the battle";
    // The troops land, find the buildings and bring them down: the battle is won (the
    // town hall and half the base fallen: two stars) well within its first 40 s, and
    // the player ends it from the battle's button.
    BattleCenter* centre = GameWorld::instance().battleCenter();
    EXPECT_TRUE(hand.until([] { return FightResult::instance().stars >= 2; }, 60 * 40))
        << "the troops did not win the battle: " << FightResult::instance().percentage() << " % destroyed";
    EXPECT_GT(centre ? centre->harriedResouce(kestrel::HashString("crystal").id()) : 0, 0)
        << "the troops took nothing on the way";
    wren::ui::Widget* endWar = hand.find(battle->root(), "Button_end_war");
    ASSERT_TRUE(hand.tap(endWar)) << "no button to end the battle";
    look("the battle's end asked");
    ASSERT_TRUE(hand.confirm());
    wren::ui::Widget* resultTop = hand.find(battle->root(), "bg_result_top");
    ASSERT_TRUE(hand.until([&] { return onScreen(resultTop); }, 600)) << "no result panel";
    skyfort::test::stopDigests();
    recorded_ = VideoMgr::instance().fightTimes.empty() ? 0 : VideoMgr::instance().fightTimes[0];
    EXPECT_GT(recorded_, 0) << "the battle kept no length";
    const int32_t plunder = centre ? centre->harriedResouce(kestrel::HashString("crystal").id()) : 0;
    EXPECT_GT(plunder, 0) << "the troops took nothing";
    wren::ui::Widget* sure = hand.find(battle->root(), "btn_sure");
    ASSERT_TRUE(hand.until([&] { return onScreen(sure); }, 300));
    // The battle's summary comes up behind the result half a second after its stars.
    wren::ui::Widget* summary = hand.find(battle->root(), "DefendOver");
    EXPECT_TRUE(hand.until([&] { return onScreen(summary); }, 120)) << "no battle summary";
    look("the battle's result");
    ASSERT_TRUE(hand.tap(sure, 1));
    ASSERT_TRUE(hand.reach("HomeState")) << "the battle's way home stays behind the curtain";
    EXPECT_EQ(countOf(DataKeys::TownHall), 1u) << "home without its base";
    EXPECT_EQ(playerResource("crystal"), crystal + plunder) << "the plunder was not added";
    look("home after the battle");
    army_ = skyfort::test::scriptNumber("TroopMgr.numArmy");
    EXPECT_EQ(buildingOf(DataKeys::MilitaryCamp)->storedObjectCount(), standing_)
        << "the troops trained do not stand in the camp of the base built anew";
}

void PlayerSteps::watchReplay(const char* from) {
    SCOPED_TRACE(from);
    PlayerHand& hand = *hand_;
    auto* replay = dynamic_cast<ReplayState*>(hand.game().app->findState("ReplayState"));
    ASSERT_TRUE(replay && hand.reach("ReplayState")) << "no replay screen";
    wren::ui::Widget* speed = hand.find(replay->root(), "btn_replay_speed");
    ASSERT_TRUE(hand.until([&] { return onScreen(speed); }, 600)) << "the countdown never ended";
    look(std::string("the replay from ") + from);
    wren::ui::Widget* result = hand.find(replay->root(), "result");
    ASSERT_NE(result, nullptr);
    for (const int wanted : {1, 2, 4}) {
        while (ReplayState::speedOfTag(speed->getTag()) != wanted) ASSERT_TRUE(hand.tap(speed, 0));
        hand.until([&] { return onScreen(result); }, 60);
    }
    ASSERT_TRUE(hand.until([&] { return onScreen(result); }, 60 * 60)) << "the replay never ended";
    skyfort::test::stopDigests();
    look(std::string("the replay's result from ") + from);
    // What it replayed stands over the end's card: the stars, pictures of the star font
    // (a font that fails leaves digits), and the outcome's words.
    auto* stars = dynamic_cast<wren::ui::TextBMFont*>(hand.find(replay->root(), "BitmapLabel_starts"));
    ASSERT_NE(stars, nullptr);
    EXPECT_TRUE(onScreen(stars)) << "no stars at the replay's end";
    const auto* glyphs = dynamic_cast<const wren::Label*>(stars->getVirtualRenderer());
    EXPECT_TRUE(glyphs && glyphs->getFontKind() == wren::LabelFontKind::BMFONT) << "the stars show as digits";
    EXPECT_FALSE(textOf(hand.find(replay->root(), "Label_Result")).empty()) << "no outcome at the replay's end";
    ASSERT_TRUE(hand.tap(hand.find(replay->root(), "btn_go_home"), 1));
    ASSERT_TRUE(hand.reach("HomeState")) << "the replay's way home stays behind the curtain";
}

// The battle again from the battle log's entry and from the mail box's report, each
// alike with the battle as it was fought.
void PlayerSteps::replays() {
    PlayerHand& hand = *hand_;
    auto* log = dynamic_cast<BattleInfoState*>(hand.state("BattleInfoState"));
    ASSERT_TRUE(log && log->list()) << "no battle log";
    ASSERT_TRUE(hand.until([&] { return !log->list()->getItems().empty(); }, 120)) << "the battle log is empty";
    ASSERT_TRUE(hand.tapIn("BattleInfoState", "Button_trophies")) << "no battle log's tab";
    look("the battle log");
    FightDigests fromLog;
    skyfort::test::recordDigests(fromLog);
    ASSERT_TRUE(hand.tap(log->list()->getItems().front(), 1)) << "the battle's entry does not show";
    ASSERT_NO_FATAL_FAILURE(watchReplay("the battle log"));

    ASSERT_TRUE(hand.tapIn("HomeState", "mailButton")) << "no mail button";
    auto* mail = dynamic_cast<MailState*>(hand.state("MailState"));
    ASSERT_TRUE(mail && hand.until([&] {
        return mail->list(MailState::kBattleTab) && !mail->list(MailState::kBattleTab)->getItems().empty();
    }, 300)) << "no reports";
    look("the mail box");
    wren::ui::ListView* reports = mail->list(MailState::kBattleTab);
    wren::ui::Widget* report = reports->getItems().front();
    ASSERT_TRUE(hand.tap(hand.find(report, "cell_head") ? hand.find(report, "cell_head") : report));
    look("the battle's report");
    wren::ui::Widget* replayButton = nullptr;
    for (wren::ui::Widget* item : reports->getItems()) {
        wren::ui::Widget* button = hand.find(item, "btn_replay");
        if (onScreen(button) && button->getTag() > 1000) replayButton = button;
    }
    ASSERT_NE(replayButton, nullptr) << "the battle's report offers no replay";
    FightDigests fromMail;
    skyfort::test::recordDigests(fromMail);
    ASSERT_TRUE(hand.tap(replayButton, 1));
    ASSERT_NO_FATAL_FAILURE(watchReplay("the mail box"));

    // Tick for tick as it was fought, from the launch to the tick that ended it.
    ASSERT_GT(recorded_, 0);
    for (const auto& [what, replayed] : {std::pair{"the battle log's replay", &fromLog},
                                         std::pair{"the mail box's replay", &fromMail}}) {
        EXPECT_EQ(skyfort::test::firstDigestDifference(live_, *replayed, recorded_), -1)
            << what << " and the battle differ at that clock (ms)";
    }
}

// The chat's message sent, its rankings, the mail box, a daily task, the login reward
// once a day and the notice board, each closed by the back key; the guild button's tip.
void PlayerSteps::smallScreens() {
    PlayerHand& hand = *hand_;
    auto* chat = dynamic_cast<ChatState*>(hand.state("ChatState"));
    ASSERT_NE(chat, nullptr) << "no chat on the home base";
    ASSERT_TRUE(hand.tapIn("ChatState", "chat_cursor")) << "no chat tab";
    ASSERT_TRUE(chat->isPanelOpen());
    ASSERT_TRUE(hand.tap(hand.find(chat->panel(), "SendText"), 5)) << "no chat field";
    hand.game().type("for the camp!");
    ASSERT_TRUE(hand.tap(hand.find(chat->panel(), "SendButton"), 10));
    ASSERT_TRUE(chat->campList() && !chat->campList()->getItems().empty());
    EXPECT_EQ(textOf(hand.find(chat->campList()->getItem(0), "PlayerSendText")), "for the camp!");
    look("the chat");
    ASSERT_TRUE(hand.tap(hand.find(chat->panel(), "btn_camp_rank"), 40)) << "no rankings' button";
    look("the rankings");
    ASSERT_NO_FATAL_FAILURE(backCloses("GameRankState"));
    // The chat is no entry of the back-key stack: its tab closes it.
    hand.back(10);
    EXPECT_TRUE(chat->isPanelOpen());
    ASSERT_TRUE(hand.tapIn("ChatState", "chat_cursor"));
    EXPECT_FALSE(chat->isPanelOpen()) << "the chat's tab leaves it open";

    ASSERT_TRUE(hand.tapIn("HomeState", "mailButton"));
    look("the mail box again");
    ASSERT_NO_FATAL_FAILURE(backCloses("MailState"));

    int32_t crystal = playerResource("crystal");
    ASSERT_TRUE(hand.tapIn("HomeState", "Button_DailyTask")) << "no daily tasks' button";
    look("the daily tasks");
    ASSERT_TRUE(hand.tapIn("DailyTaskState", "Button_receive", 10)) << "no task's reward waits";
    EXPECT_GT(playerResource("crystal"), crystal) << "the task's reward added nothing";
    look("a daily task's reward");
    ASSERT_NO_FATAL_FAILURE(backCloses("DailyTaskState"));

    crystal = playerResource("crystal");
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_Login_reward")) << "no login reward's button";
    look("the login reward");
    wren::ui::Widget* reward = nullptr;
    for (wren::ui::Widget* button : skyfort::test::allNamed(hand.screen("GameActivityState"), "reward")) {
        if (onScreen(button) && button->isTouchEnabled()) reward = button;
    }
    ASSERT_TRUE(hand.tap(reward, 10)) << "no day's reward waits";
    EXPECT_GT(playerResource("crystal"), crystal) << "the login reward added nothing";
    ASSERT_NO_FATAL_FAILURE(backCloses("GameActivityState"));
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_Login_reward"));
    for (wren::ui::Widget* button : skyfort::test::allNamed(hand.screen("GameActivityState"), "reward")) {
        EXPECT_FALSE(onScreen(button) && button->isTouchEnabled()) << "the day's reward waits again";
    }
    look("the login reward collected");
    ASSERT_TRUE(hand.tapIn("GameActivityState", "close"));

    ASSERT_TRUE(hand.tapIn("HomeState", "btn_Limit_privilege")) << "no notice board's button";
    ASSERT_FALSE(wren::platform::RecordingWebView::live().empty());
    const std::string notice = wren::platform::RecordingWebView::live().back()->shownText();
    EXPECT_NE(notice.find(translated("TID_NOTICE_TITLE")), std::string::npos) << "the notice board's body: " << notice;
    look("the notice board");
    ASSERT_NO_FATAL_FAILURE(backCloses("GameActivityNoticeState"));

    // The sample base has no guild castle: the guild button says so.
    ASSERT_TRUE(hand.tapIn("HomeState", "knapsack"));
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_guild", 10)) << "no guild button";
    EXPECT_TRUE(skyfort::test::tipShown(translated("TID_NOT_HAVA_GUILD_CASTLE"))) << "the guild button says nothing";
    look("the guild's tip");
}

// The settings switch to the other language and back: the home's words follow, the
// choice is kept; then the music and the sounds are switched off and kept.
void PlayerSteps::settings() {
    PlayerHand& hand = *hand_;
    const int own = hand.game().app->getLanguage(true);
    const std::string before = textOf(hand.find(hand.screen("HomeState"), "tip"));
    for (const int language : {1 - own, own}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(hand.tapIn("HomeState", "knapsack")) << "no knapsack";
        ASSERT_TRUE(hand.tapIn("HomeState", "btn_set")) << "no settings' button";
        if (language == own) look("the settings");
        ASSERT_TRUE(hand.tapIn("GameSet", "Button_Choice_Language"));
        wren::ui::Widget* choice = nullptr;
        for (const char* name : {"Button_Language_1", "Button_Language_2"}) {
            wren::ui::Widget* button = hand.find(hand.screen("GameSet"), name);
            if (button && button->getTag() == language) choice = button;
        }
        ASSERT_TRUE(hand.tap(choice)) << "no choice of the language " << language;
        if (language == own) look("the language asked");
        ASSERT_TRUE(hand.confirm(240)) << "no question before the language changes";
        EXPECT_EQ(hand.game().app->getLanguage(true), language);
        const std::string tip = textOf(hand.find(hand.screen("HomeState"), "tip"));
        EXPECT_EQ(tip, translated("TID_DEFEND_ATTACK"));
        EXPECT_EQ(tip == before, language == own) << "the home's words did not follow the language";
    }
    // The music and the sounds switched off, each kept at once.
    ASSERT_TRUE(hand.tapIn("HomeState", "knapsack"));
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_set"));
    for (const char* knob : {"Image_Music", "Image_Audio"}) ASSERT_TRUE(hand.tapIn("GameSet", knob)) << knob;
    const std::string kept = kestrel::test::TestFolders::get().readWritable(".settings");
    EXPECT_NE(kept.find("<music value=\"0\""), std::string::npos) << kept;
    EXPECT_NE(kept.find("<audio value=\"0\""), std::string::npos) << kept;
    look("the music and the sounds off");
    ASSERT_NO_FATAL_FAILURE(backCloses("GameSet"));
    look("home at the end");
}

TEST_P(PlayThrough, FromTheFirstStartToABattleReplayedAndBackHome) {
    kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    const std::string folder = folders.writable();
    // The one thing a player's language choice leaves; a first start is in Chinese.
    if (setting().languageIndex() != 1) {
        ASSERT_TRUE(folders.writeWritable(".settings", setting().settingsFile()));
    }
    {
        skyfort::test::ScreenCheck screenCheck(skyfort::test::gameScreenNamer("play"),
                                               skyfort::test::gameForeignText(), skyfort::test::gameFloatingTips());
        SampleGame game(folder, wren::Size(float(setting().width), float(setting().height)));
        ASSERT_TRUE(game.started) << "the sample game did not start";
        PlayerHand hand(game);
        hand_ = &hand;
        check_ = &screenCheck;
        ASSERT_EQ(game.app->getLanguageCode(true), GetParam());
        ASSERT_NO_FATAL_FAILURE(campChoice());
        ASSERT_NO_FATAL_FAILURE(tutorial());
        ASSERT_NO_FATAL_FAILURE(building());
        ASSERT_NO_FATAL_FAILURE(shop());
        ASSERT_NO_FATAL_FAILURE(training());
        ASSERT_NO_FATAL_FAILURE(attack());
        ASSERT_NO_FATAL_FAILURE(replays());
        ASSERT_NO_FATAL_FAILURE(smallScreens());
        ASSERT_NO_FATAL_FAILURE(settings());
        skyfort::test::expectKnownFaults(setting(), "play", faults_);
        hand_ = nullptr;
    }
    // The next start: home at once, with the name, the buildings and the army.
    SampleGame again(folder, wren::Size(float(setting().width), float(setting().height)));
    ASSERT_TRUE(again.started);
    PlayerHand hand(again);
    ASSERT_TRUE(again.reachBoot());
    ASSERT_TRUE(hand.reach("HomeState", 60)) << "a returning player does not go straight home";
    EXPECT_FALSE(FirstGuide::instance()->isRunning()) << "the course again";
    EXPECT_EQ(again.app->getLanguageCode(true), GetParam());
    const std::string settings = folders.readWritable(".settings");
    EXPECT_NE(settings.find("<music value=\"0\""), std::string::npos) << "the music came back on: " << settings;
    EXPECT_EQ(textOf(hand.find(hand.screen("HomeState"), "PlayerName")), kName);
    EXPECT_EQ(countOf(mineRecord()), mines_) << "the mine bought is gone";
    ASSERT_NE(buildingOf(DataKeys::MagicAssociation), nullptr);
    EXPECT_EQ(buildingOf(DataKeys::MagicAssociation)->level(), magicLevel_) << "the upgrade is gone";
    EXPECT_EQ(skyfort::test::scriptNumber("TroopMgr.numArmy"), army_) << "the army trained is gone";
    ASSERT_NE(buildingOf(DataKeys::MilitaryCamp), nullptr);
    EXPECT_EQ(buildingOf(DataKeys::MilitaryCamp)->storedObjectCount(), standing_) << "the camp stands empty";
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayThrough, testing::Values("ZHO", "ENG"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// An orc player, by the same taps: the orcs chosen, their base with its hatchery and
// hatchery pond, the hatchery's axe throwers trained into the pond, and the sample
// attack won with the orc army.
class OrcPlayThrough : public PlayerSteps {
protected:
    const char* language() const override { return "ENG"; }
};

TEST_F(OrcPlayThrough, TheOrcsTrainTheirTroopsAndWinTheAttack) {
    kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    ASSERT_TRUE(folders.writeWritable(".settings", setting().settingsFile()));
    skyfort::test::ScreenCheck screenCheck(skyfort::test::gameScreenNamer("orc"), skyfort::test::gameForeignText(), skyfort::test::gameFloatingTips());
    SampleGame game(folders.writable(), wren::Size(float(setting().width), float(setting().height)));
    ASSERT_TRUE(game.started) << "the sample game did not start";
    PlayerHand hand(game);
    hand_ = &hand;
    check_ = &screenCheck;
    archerName_ = "TID_AXE_THROWERS";
    ASSERT_NO_FATAL_FAILURE(campChoice(ORC));
    ASSERT_NO_FATAL_FAILURE(tutorial());
    // The orcs' base has what mankind's has, under the orcs' own names.
    for (const auto& [type, name] : {std::pair<uint32_t, const char*>{DataKeys::PracticeField, "TID_HATCHERY"},
                                       {DataKeys::MilitaryCamp, "TID_HATCHERY_POND"},
                                       {DataKeys::MagicAssociation, "TID_DEATH_FACTORY"},
                                       {DataKeys::Laboratory, "TID_EVIL_TOWER"},
                                       {DataKeys::DefenseFacility, "TID_DEFENSE_FACILITY"}}) {
        const GameObject* building = buildingOf(type);
        ASSERT_NE(building, nullptr) << "the orcs' base has no " << name;
        EXPECT_EQ(record::id(record::cell(building->database(), DataKeys::NameTID, 0)), kestrel::HashString(name).id())
            << name;
        const std::string shown = translated(name);
        EXPECT_TRUE(!shown.empty() && shown != name) << name << " has no text";
    }
    ASSERT_NO_FATAL_FAILURE(training());
    ASSERT_NO_FATAL_FAILURE(attack());
    EXPECT_EQ(GameWorld::instance().race(), ORC);
    skyfort::test::expectKnownFaults(setting(), "orc", faults_);
    hand_ = nullptr;
}

}  // namespace
