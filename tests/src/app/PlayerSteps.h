#pragma once

// The play-through's hand: a player's steps through the sample game, each checked on
// the way (see PlayThrough_test.cpp), from the first start's camp choice and the
// tutorial's course on. The steps' own test files add theirs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/data/DataKeys.h"
#include "src/data/Race.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/data/DataCenter.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightResult.h"
#include "src/fight/VideoMgr.h"
#include "src/state/battle/DefendState.h"
#include "src/state/battle/EmbattleState.h"
#include "src/state/battle/ReplayState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/RecordValues.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "wren/text/TextFieldTTF.h"
#include "wren/ui/ListView.h"
#include "wren/ui/TextField.h"
#include "wren/ui/WidgetLookup.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/FightDigests.h"
#include "tests/support/GameScreenCheck.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PlayerHand.h"
#include "tests/support/SampleGame.h"

namespace skyfort::test::play {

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
// The trophies the sample opponent's battle wins and loses (embattle.lua).
constexpr int32_t kRingsWon = 14;
constexpr int32_t kRingsLost = 9;
inline uint32_t mineRecord() { return kestrel::HashString("Mine").id(); }

inline const BuildingCenter::TypeList* buildingsOf(uint32_t record) {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    return buildings ? buildings->buildingsOfType(record) : nullptr;
}
inline size_t countOf(uint32_t record) {
    const BuildingCenter::TypeList* list = buildingsOf(record);
    return list ? list->size() : 0;
}
inline GameObject* buildingOf(uint32_t record) {
    const BuildingCenter::TypeList* list = buildingsOf(record);
    return list && !list->empty() ? list->front() : nullptr;
}
// The node's box lies within the other's, on the screen: a list's cell that the list
// does not clip away.
inline bool within(const wren::Node* outer, const wren::Node* inner) {
    const auto corners = [](const wren::Node* n) {
        const wren::Size size = n->getContentSize();
        return std::pair{n->convertToWorldSpace(wren::Vec2(0, 0)), n->convertToWorldSpace(wren::Vec2(size.width, size.height))};
    };
    const auto [o0, o1] = corners(outer);
    const auto [i0, i1] = corners(inner);
    constexpr float slack = 0.5f;
    return i0.x >= o0.x - slack && i0.y >= o0.y - slack && i1.x <= o1.x + slack && i1.y <= o1.y + slack;
}

// The texts of the `name` children of the list's cells that show, in the list's order.
inline std::vector<std::string> shownCellTexts(wren::ui::ListView* list, const char* name) {
    std::vector<std::string> out;
    if (!list || !onScreen(list)) return out;
    for (wren::ui::Widget* item : list->getItems()) {
        if (onScreen(item) && within(list, item)) out.push_back(textOf(wren::ui::findWidgetByName(item, name)));
    }
    return out;
}

// What a battle log's entry shows: its name, destruction and trophies.
inline std::string logEntryText(wren::ui::Widget* item) {
    std::string out;
    for (const char* name : {"name", "percent", "ring"}) out += textOf(wren::ui::findWidgetByName(item, name)) + "|";
    return out;
}

// Where the design shows a point of the home base.
inline wren::Vec2 onBase(const kestrel::Vector2F& scene) {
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
    // The design resolution and language the steps are taken in.
    virtual ScreenSetting setting() const { return {1136, 640, language()}; }

    // What shows now through the screen check; a step with no screen up is frozen.
    void look(const std::string& step) {
        SCOPED_TRACE(step);
        for (ScreenFault& fault : check_->checkRunningScene()) faults_.push_back(std::move(fault));
        bool any = false;
        for (const auto& [id, state] : hand_->game().app->states()) any = any || state->isActive();
        EXPECT_TRUE(any) << step << ": no screen is up";
    }

    // The screen check's rule on a badge, against what the screen it opens counts.
    void badgeCounts(const wren::Node* badge, int counted, const std::string& counter) {
        ASSERT_NE(badge, nullptr) << counter << ": no badge";
        const std::vector<skyfort::test::ScreenFault> found =
            check_->checkBadge(wren::Director::getInstance()->getRunningScene(), badge, counted, counter);
        for (const skyfort::test::ScreenFault& fault : found) ADD_FAILURE() << fault.key() << ": " << fault.detail;
    }

    // A screen's mail badge against the mail box its button opens: the new mails of the
    // box's tabs, all together. The box stays open.
    void mailBadgeCounts(const char* screen) {
        PlayerHand& hand = *hand_;
        wren::ui::Widget* badge = hand.find(hand.screen(screen), "bg_new_mail");
        ASSERT_TRUE(hand.tapIn(screen, "mailButton")) << "no mail button";
        int newMails = 0;
        for (const char* tab : {"battle_new", "defense_new", "normal_new"}) {
            wren::ui::Widget* tabBadge = hand.find(hand.screen("MailState"), tab);
            if (onScreen(tabBadge)) newMails += std::atoi(textOf(hand.find(tabBadge, "num")).c_str());
        }
        badgeCounts(badge, newMails, "the mail box's tabs");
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

    // The replay screen reached and its countdown over, looked at as `what`: its speed
    // button; null (a failure added) otherwise.
    wren::ui::Widget* replayStarted(ReplayState*& replay, const std::string& what) {
        replay = dynamic_cast<ReplayState*>(hand_->game().app->findState("ReplayState"));
        if (!replay || !hand_->reach("ReplayState")) {
            ADD_FAILURE() << what << ": no replay screen";
            return nullptr;
        }
        wren::ui::Widget* speed = hand_->find(replay->root(), "btn_replay_speed");
        if (!hand_->until([&] { return onScreen(speed); }, 600)) {
            ADD_FAILURE() << what << ": the countdown never ended";
            return nullptr;
        }
        look(what);
        return speed;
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
    // The world map's town tapped where the map shows it, and the frames its dialog
    // takes to open.
    void tapTown(const kestrel::Vector2F& town, int after) {
        kestrel::Vector2F pixels;
        kestrel::Kestrel::sceneMgr()->toScreen(town, pixels);
        wren::GLView* view = hand_->game().director->getOpenGLView();
        hand_->game().tap(wren::Vec2(pixels.x / view->getScaleX(), pixels.y / view->getScaleY()));
        hand_->frames(after);
    }
    // The selection let go by a tap on open ground, as a player does.
    void deselect() {
        hand_->back(10);
        if (GameController::instance().dragController().selected()) hand_->game().tap({568, 130});
        hand_->frames(20);
    }

    void campChoice(int32_t race = MANKIND);
    // The course's name typed, and what the field and the home screen keep of it.
    void tutorial(const std::string& typed = kName, const std::string& kept = kName);
    void nameInCourse(const std::string& typed, const std::string& kept);
    void homeAfterCourse();
    void building();
    void shop();
    void training();
    // `teams` war teams sent: the first as above, each other one revealed by the add
    // button with one troop aboard.
    void attack(bool win = true, int teams = 1);
    void openWorldMap();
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
    // The live battle's result: its stars, destruction and plunder (crystal, magic water).
    int32_t liveStars_ = 0;
    int32_t livePercent_ = 0;
    int32_t livePlunder_[2] = {0, 0};
    // What the stores held of it (the result panel's and the record's figures).
    int32_t keptPlunder_[2] = {0, 0};
    // The troops the air ships carried.
    int32_t boarded_ = 0;
    // The battle log's entry of the battle fought: its name, destruction and trophies.
    std::string logEntry_;
    int32_t magicLevel_ = 0;
    size_t mines_ = 0;
    int32_t army_ = 0;
    size_t standing_ = 0;
    // The name the camp gives its archers.
    const char* archerName_ = "TID_ARCHERS";
};

// Loading, then the camp choice: the preface tapped through, the camp chosen, joined and
// confirmed; the back key leaves the choice standing.
inline void PlayerSteps::campChoice(int32_t race) {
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
    // The back key takes the confirmation away, as its close button does: the camp is
    // not chosen, and Join asks again.
    hand.back(30);
    EXPECT_FALSE(XMessageBox::instance()->isActive()) << "the back key leaves the camp's confirmation up";
    EXPECT_TRUE(hand.game().isCurrent("RegisterState")) << "the back key on the confirmation chose a camp";
    ASSERT_TRUE(hand.tap(join));
    ASSERT_TRUE(hand.confirm());
    ASSERT_TRUE(hand.reach("HomeState")) << "the confirmed camp does not open the home base";
    EXPECT_EQ(countOf(DataKeys::TownHall), 1u);
    EXPECT_EQ(GameWorld::instance().race(), race) << "not the camp chosen";
}

// The course: the preface and the advisor tapped through, the naming panel kept by the
// back key, the name typed into its field and confirmed.
inline void PlayerSteps::tutorial(const std::string& typed, const std::string& kept) {
    ASSERT_NO_FATAL_FAILURE(nameInCourse(typed, kept));
    ASSERT_NO_FATAL_FAILURE(homeAfterCourse());
}

// The caret of a text field the keyboard types into stands after its text, inside the
// field's box, or whole inside the panel the field shows through (which clips it).
inline void expectCaretAtTheEnd(wren::ui::Widget* field, const wren::ui::Widget* shownThrough = nullptr) {
    auto* text = dynamic_cast<wren::TextFieldTTF*>(field ? field->getVirtualRenderer() : nullptr);
    ASSERT_TRUE(text && text->getCursor() && text->getCursor()->getParent()) << "no caret";
    wren::Label* caret = text->getCursor();
    const wren::Vec2 at = caret->getParent()->convertToWorldSpace(caret->getPosition());
    // Inside the field, or inside the panel the field shows through, whole.
    const wren::ui::Widget* box = shownThrough ? shownThrough : field;
    const wren::Size size = box->getContentSize();
    const wren::Vec2 low = box->convertToWorldSpace(wren::Vec2(0, 0));
    wren::Vec2 high = box->convertToWorldSpace(wren::Vec2(size.width, size.height));
    if (shownThrough) high.x -= caret->getContentSize().width;
    EXPECT_GE(at.x, low.x - 1.0f) << "the caret stands left of its field";
    EXPECT_LE(at.x, high.x + 1.0f) << "the caret stands right of its field";
    EXPECT_GE(at.y, low.y - 1.0f) << "the caret stands below its field";
    EXPECT_LE(at.y, high.y + 1.0f) << "the caret stands above its field";
    if (!text->getString().empty()) {
        const wren::Rect shown = text->getBoundingBox();
        const wren::Vec2 start = text->getParent()->convertToWorldSpace(shown.origin);
        EXPECT_GT(at.x, start.x + 10.0f) << "the caret stands over the first letter";
    }
}

// The course up to the name: the preface and the advisor tapped through, the naming
// panel kept by the back key, the name typed into its field (which keeps what the
// naming rule lets through) and confirmed: the course ends.
inline void PlayerSteps::nameInCourse(const std::string& typed, const std::string& kept) {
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
    hand.game().type(typed);
    EXPECT_EQ(textOf(field), kept) << "the typing does not show in the field as it should";
    if (auto* input = dynamic_cast<wren::ui::TextField*>(field); input && typed.size() > kept.size()) {
        EXPECT_TRUE(skyfort::test::tipShown(screen::format("TID_NAME_TOO_LONG", {input->getMaxLength()})))
            << "no word that the name stops at its limit";
    }
    hand.frames(40);
    ASSERT_NO_FATAL_FAILURE(expectCaretAtTheEnd(field));
    look("the name typed");
    ASSERT_TRUE(hand.tap(hand.find(nickname, "nickname_ok")));
    EXPECT_FALSE(FirstGuide::instance()->isRunning()) << "the course does not end with the name";
    EXPECT_EQ(textOf(hand.find(hand.screen("HomeState"), "PlayerName")), kept);
}

// The first entry's notice board and login reward, and the daily tasks the end of the
// course opens, put away by the back key.
inline void PlayerSteps::homeAfterCourse() {
    PlayerHand& hand = *hand_;
    for (const char* name : {"GameActivityNoticeState", "GameActivityState", "DailyTaskState"}) {
        if (!hand.state(name)) continue;
        look(std::string("home with ") + name);
        ASSERT_NO_FATAL_FAILURE(backCloses(name));
    }
    look("home");
}

// The room a troop of the record takes in the camps (a spell takes none).
inline int32_t housingOf(uint32_t type) {
    const IDatabaseObject* unit = GameWorld::instance().dateCenter()->data(type);
    return unit ? record::toInt(unit, DataKeys::HousingSpace, 0) : 0;
}
inline int32_t housingOf(const std::vector<TroopEntry>& entries) {
    int32_t room = 0;
    for (const TroopEntry& entry : entries) room += entry.count * housingOf(entry.type);
    return room;
}

// The world map opened from home by its flag, once its curtain has opened.
inline void PlayerSteps::openWorldMap() {
    PlayerHand& hand = *hand_;
    wren::ui::Widget* goManor = hand.find(hand.screen("HomeState"), "BtnGoManor");
    ASSERT_TRUE(hand.until([&] { return goManor && goManor->isTouchEnabled(); }, 120));
    ASSERT_TRUE(hand.tap(goManor, 1));
    ASSERT_TRUE(hand.until([&] {
        BigMapState* map = BigMapState::find();
        wren::ui::Widget* back = map && map->root() ? hand.find(map->root(), "BtnBackTown") : nullptr;
        return back && back->isTouchEnabled() && !PlayerHand::curtainDown();
    }, 600)) << "no world map";
}

// The world map's enemy town looked at, an opponent searched; in the battle preparation
// the first team's route drawn and confirmed on its flag, troops boarded, the team
// confirmed and launched; the battle fought a while and ended from its button, its
// result, home through the curtain with the plunder added and the trophies the result
// gives. The troop strip is the army, and the troops dropped leave it. A battle lost
// boards one troop and is ended at once. The battle's digests are kept, clock by clock.
// The result panel lists each resource plundered and the trophies won.
inline void PlayerSteps::attack(bool win, int teams) {
    PlayerHand& hand = *hand_;
    const int32_t ringsBefore = skyfort::test::scriptNumber("UserManage.getMeRing");
    const int32_t armyBefore = skyfort::test::scriptNumber("TroopMgr.numArmy");
    standing_ = buildingOf(DataKeys::MilitaryCamp)->storedObjectCount();
    ASSERT_NO_FATAL_FAILURE(openWorldMap());
    BigMapState* map = BigMapState::find();
    look("the world map");
    ASSERT_NO_FATAL_FAILURE(mailBadgeCounts("BigMapState"));
    ASSERT_NO_FATAL_FAILURE(backCloses("MailState", "BigMapState"));
    tapTown(kAttackedTown, 10);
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

    // The next teams' routes run higher up the base: their ends are taken on the scene
    // now, before a flying ship moves the camera.
    wren::GLView* glView = hand.game().director->getOpenGLView();
    const auto sceneOf = [&](wren::Vec2 design) {
        const wren::Vec2 frame = hand.game().framePoint(design);
        kestrel::Vector2F scene;
        kestrel::Kestrel::sceneMgr()->toScene(kestrel::Vector2F(frame.x, frame.y), scene);
        return scene;
    };
    const auto designOf = [&](const kestrel::Vector2F& scene) {
        kestrel::Vector2F screen;
        kestrel::Kestrel::sceneMgr()->toScreen(scene, screen);
        const wren::Rect& port = glView->getViewPortRect();
        return wren::Vec2((screen.x - port.origin.x) / glView->getScaleX(), (screen.y - port.origin.y) / glView->getScaleY());
    };
    std::vector<std::pair<kestrel::Vector2F, kestrel::Vector2F>> nextRoutes;
    for (int team = 1; team < teams; ++team) {
        const float y = 310.0f + 60.0f * float(team);
        nextRoutes.emplace_back(sceneOf({300.0f, y}), sceneOf({600.0f, y - 12.0f}));
    }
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
    // The strip is the army: its soldiers take the room the army takes in the camps.
    const std::vector<TroopEntry>& strip = war->troopTable().entries();
    EXPECT_EQ(housingOf(strip), armyBefore) << "the troop strip is not the army";
    ASSERT_GE(strip.size(), 2u);
    // The first two cells of the strip, the army's first kinds: a tap boards as many
    // as the drop set lets, so each is tapped until five of its kind are aboard (one
    // troop of the first for a battle lost).
    const int boardedEach = win ? kBoardedEach : 1;
    const int kinds = win ? 2 : 1;
    int32_t boardedRoom = 0;
    for (int i = 0; i < kinds; ++i) boardedRoom += boardedEach * housingOf(strip[size_t(i)].type);
    for (int i = 0; i < kinds; ++i) {
        for (int n = 0; n < boardedEach; ++n) {
            hand.game().tap(panel->convertToWorldSpace(
                wren::Vec2(cellSize.width * (float(i) + 0.5f), panel->getContentSize().height / 2)));
            hand.frames(20);
        }
    }
    EXPECT_EQ(war->droppedCount(), kinds * boardedEach) << "the tapped troops did not board";
    ASSERT_TRUE(hand.until([&] { return war->isFlagButtonVisible() && war->dropsIdle(); }, 1200))
        << "no flag once the ship arrived";
    ASSERT_TRUE(hand.tap(war->getFlagOkButton(), 1));
    EXPECT_EQ(war->preparedCount(), 1) << "the flag confirmed no team";
    boarded_ = kinds * boardedEach;
    // Each next team: revealed by the add button, its own button touched where it
    // shows, its route drawn higher up the base, one troop aboard, confirmed once its
    // ship arrived. The second takes the first kind; the last a kind whose id has its
    // top bit set, where the strip has one (the report keeps ids of every value).
    std::vector<uint32_t> kindTypes;
    for (const TroopEntry& entry : strip) kindTypes.push_back(entry.type);
    size_t highKind = 1;
    for (size_t i = 0; i < kindTypes.size(); ++i) {
        if (kindTypes[i] >= 0x80000000u && strip[i].count > 0) {
            highKind = i;
            break;
        }
    }
    for (int team = 1; team < teams; ++team) {
        SCOPED_TRACE(team);
        ASSERT_TRUE(hand.tap(war->widget("Button_Add_Warteam"), 10)) << "no add button";
        ASSERT_TRUE(onScreen(war->teamButton(team))) << "the add button revealed no team";
        ASSERT_TRUE(hand.tap(war->teamButton(team), 20)) << "no team's button";
        ASSERT_TRUE(GameController::instance().drawRouteEnabled()) << "the team took no route";
        const auto& [from, to] = nextRoutes[size_t(team - 1)];
        hand.drag(PlayerHand::line(designOf(from), designOf(to), 15));
        hand.frames(10);
        ASSERT_TRUE(war->isFlagButtonVisible()) << "the drawn route put up no flag";
        ASSERT_TRUE(hand.tap(war->getFlagOkButton(), 1));
        ASSERT_TRUE(hand.until([&] { return !onScreen(countdown); }, 300)) << "the countdown never ended";
        const size_t kind = team == 1 ? 0 : highKind;
        hand.game().tap(panel->convertToWorldSpace(
            wren::Vec2(cellSize.width * (float(kind) + 0.5f), panel->getContentSize().height / 2)));
        hand.frames(20);
        boardedRoom += housingOf(kindTypes[kind]);
        ++boarded_;
        ASSERT_TRUE(hand.until([&] { return war->isFlagButtonVisible() && war->dropsIdle(); }, 1200))
            << "no flag once the ship arrived";
        ASSERT_TRUE(hand.tap(war->getFlagOkButton(), 1));
        ASSERT_EQ(war->preparedCount(), team + 1) << "the flag confirmed no team";
    }
    // Every team added is confirmed: the launch asks nothing, however many ships were
    // offered and never added.
    ASSERT_LE(teams, war->shipCount());
    EXPECT_EQ(war->addedCount(), teams);
    skyfort::test::recordDigests(live_);
    ASSERT_TRUE(hand.tap(war->widget("Button_OK"), 1)) << "no launch";
    EXPECT_FALSE(XMessageBox::instance()->isActive()) << "the launch asks about teams never added";

    const int32_t crystal = playerResource("crystal");
    // What the stores hold of the plunder: the rest does not fit, and no screen counts it.
    const int32_t room[2] = {skyfort::test::playerCapacity("crystal") - crystal,
                             skyfort::test::playerCapacity("magicspring") - playerResource("magicspring")};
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
    if (win) {
        EXPECT_TRUE(hand.until([] { return FightResult::instance().stars >= 2; }, 60 * 40))
            << "the troops did not win the battle: " << FightResult::instance().percentage() << " % destroyed";
        EXPECT_GT(centre ? centre->harriedResouce(kestrel::HashString("crystal").id()) : 0, 0)
            << "the troops took nothing on the way";
    }
    wren::ui::Widget* endWar = hand.find(battle->root(), "Button_end_war");
    ASSERT_TRUE(hand.tap(endWar)) << "no button to end the battle";
    look("the battle's end asked");
    ASSERT_TRUE(hand.confirm());
    wren::ui::Widget* resultTop = hand.find(battle->root(), "bg_result_top");
    ASSERT_TRUE(hand.until([&] { return onScreen(resultTop); }, 600)) << "no result panel";
    skyfort::test::stopDigests();
    recorded_ = VideoMgr::instance().fightTimes.empty() ? 0 : VideoMgr::instance().fightTimes[0];
    if (win) {
        EXPECT_GT(recorded_, 0) << "the battle kept no length";
    }
    const int32_t plunder = centre ? centre->harriedResouce(kestrel::HashString("crystal").id()) : 0;
    EXPECT_EQ(plunder > 0, win) << "the plunder does not go with the result";
    EXPECT_EQ(FightResult::instance().stars > 0, win) << "not the battle's result";
    wren::ui::Widget* sure = hand.find(battle->root(), "btn_sure");
    ASSERT_TRUE(hand.until([&] { return onScreen(sure); }, 300));
    // The battle's summary comes up behind the result half a second after its stars.
    wren::ui::Widget* summary = hand.find(battle->root(), "DefendOver");
    EXPECT_TRUE(hand.until([&] { return onScreen(summary); }, 120)) << "no battle summary";
    look("the battle's result");
    liveStars_ = FightResult::instance().stars;
    livePercent_ = static_cast<int32_t>(FightResult::instance().percentage());
    livePlunder_[0] = plunder;
    livePlunder_[1] = centre ? centre->harriedResouce(kestrel::HashString("magicspring").id()) : 0;
    keptPlunder_[0] = std::min(livePlunder_[0], room[0]);
    keptPlunder_[1] = std::min(livePlunder_[1], room[1]);
    if (win) {
        // Side by side under the attacker's caption: each resource the stores kept of the
        // plunder and the trophies won.
        std::vector<std::string> got =
            shownCellTexts(dynamic_cast<wren::ui::ListView*>(hand.find(battle->root(), "GetListView")), "num");
        std::vector<std::string> expected = {std::to_string(keptPlunder_[0]), std::to_string(keptPlunder_[1]),
                                             std::to_string(kRingsWon)};
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "the result panel does not list the plunder and the trophies";
        EXPECT_EQ(textOf(hand.find(battle->root(), "Label_got_resource")), translated("TID_PLUNDERED_RESOURCE"));
    }
    // The result panel is no entry of the back-key stack: the key leaves it as it is.
    hand.back(10);
    EXPECT_TRUE(onScreen(sure)) << "the back key took the result panel away";
    ASSERT_TRUE(hand.tap(sure, 1));
    ASSERT_TRUE(hand.reach("HomeState")) << "the battle's way home stays behind the curtain";
    EXPECT_EQ(countOf(DataKeys::TownHall), 1u) << "home without its base";
    EXPECT_EQ(playerResource("crystal"), crystal + keptPlunder_[0]) << "the plunder was not added";
    look("home after the battle");
    // The troops dropped left the army; those that stayed home stand in the camp of
    // the base built anew. The trophies are those the result panel gave.
    army_ = skyfort::test::scriptNumber("TroopMgr.numArmy");
    EXPECT_EQ(army_, armyBefore - boardedRoom) << "the troops dropped did not leave the army";
    const size_t standing = buildingOf(DataKeys::MilitaryCamp)->storedObjectCount();
    EXPECT_EQ(standing + size_t(boarded_), standing_)
        << "the army does not stand in the camp of the base built anew";
    standing_ = standing;
    const int32_t rings = skyfort::test::scriptNumber("UserManage.getMeRing");
    EXPECT_EQ(rings, ringsBefore + (win ? kRingsWon : -kRingsLost)) << "the trophies do not follow the result";
    EXPECT_EQ(textOf(hand.find(hand.screen("HomeState"), "ring_num")), std::to_string(rings))
        << "the home screen shows other trophies";
}


}  // namespace skyfort::test::play
