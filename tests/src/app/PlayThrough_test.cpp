// The whole game played through as a new player plays it, by taps, drags and keys
// alone through the GL view, on the sample data and scripts, from an empty writable
// folder: the loading screen, the camp choice, the tutorial's course with a typed
// name; on the home base a building selected, moved, upgraded and finished with gems,
// an upgrade the crystals fall short of, the mine collected, a shop building bought and
// placed with OK, troops trained into the camp; an attack from the world map's
// opponent search through the battle preparation to the battle's result and home
// through the curtain with its plunder; that battle replayed from the battle log and
// from the mail box at each speed, tick for tick as it was fought; the chat, the
// rankings, the mail box, the daily tasks, the login reward, the notice board, the guild
// button's tip, and the settings' language, music and sounds. The back key is pressed
// at each step, and the screen check runs over what shows at each, in both shipped
// languages at each design resolution. A second start from the same folder goes
// straight home with all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "tests/src/app/PrintedLines.h"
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
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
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
#include "tests/src/app/PlayerSteps.h"
#include "wren/extension/TableView.h"
#include "wren/platform/linux/PlatformWebViewLinux.h"
#include "wren/text/Label.h"
#include "wren/ui/ListView.h"
#include "wren/ui/TextBMFont.h"

namespace skyfort::test::play {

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
    // Dragged a few cells to the left, onto open ground at every design resolution.
    const kestrel::Vector2F at = mine->scenePosition();
    const wren::Vec2 from = onBase(at);
    hand.drag(PlayerHand::line(from, onBase(kestrel::Vector2F(at.x - 2.3f, at.y + 0.44f)), 10));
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

void PlayerSteps::watchReplay(const char* from) {
    SCOPED_TRACE(from);
    PlayerHand& hand = *hand_;
    ReplayState* replay = nullptr;
    wren::ui::Widget* speed = replayStarted(replay, std::string("the replay from ") + from);
    ASSERT_NE(speed, nullptr);
    // The replay is no entry of the back-key stack: the key leaves it as it is.
    hand.back(10);
    EXPECT_TRUE(hand.arrived("ReplayState")) << "the back key left the replay";
    wren::ui::Widget* result = hand.find(replay->root(), "result");
    ASSERT_NE(result, nullptr);
    // While the clock runs, frame by frame: no outcome shows, the clock's caption is no
    // end of time, and the plunder counts as the battle took it.
    wren::ui::Widget* hud = hand.find(replay->root(), "Panel_other");
    wren::ui::Widget* outcome = hand.find(replay->root(), "Label_Result");
    wren::ui::Widget* caption = hand.find(hud, "label_tip");
    wren::ui::Widget* taken = hand.find(hand.find(replay->root(), "defense_info"), "crystal_num");
    wren::ui::Widget* left = hand.find(hand.find(replay->root(), "battle_info"), "crystal_num");
    int32_t mostTaken = 0, mostLeft = 0, runningFrames = 0;
    bool looked = false;
    const auto watch = [&] {
        if (onScreen(result)) return true;
        if (!onScreen(hud)) return false;
        ++runningFrames;
        EXPECT_FALSE(onScreen(outcome) && !textOf(outcome).empty())
            << "an outcome while the replay runs: " << textOf(outcome);
        const std::string words = textOf(caption);
        EXPECT_TRUE(onScreen(caption) && words != "Time is up" && words != "\u65f6\u95f4\u5230")
            << "the clock's caption: " << words;
        mostTaken = std::max(mostTaken, std::atoi(textOf(taken).c_str()));
        mostLeft = std::max(mostLeft, std::atoi(textOf(left).c_str()));
        if (!looked && mostTaken > 0) {
            look(std::string("the replay's plunder from ") + from);
            looked = true;
        }
        return false;
    };
    for (const int wanted : {1, 2, 4}) {
        while (ReplayState::speedOfTag(speed->getTag()) != wanted) ASSERT_TRUE(hand.tap(speed, 0));
        hand.until(watch, 60);
    }
    ASSERT_TRUE(hand.until(watch, 60 * 60)) << "the replay never ended";
    skyfort::test::stopDigests();
    EXPECT_GT(runningFrames, 0);
    // Booked against what the base held, as live: the plunder shows and sums as it did.
    EXPECT_GT(mostLeft, 0) << "the replay shows nothing to plunder";
    EXPECT_GT(mostTaken, 0) << "the replay shows no plunder";
    EXPECT_LE(mostTaken, livePlunder_[0]);
    if (BattleCenter* centre = GameWorld::instance().battleCenter()) {
        EXPECT_EQ(centre->harriedResouce(kestrel::HashString("crystal").id()), livePlunder_[0]);
        EXPECT_EQ(centre->harriedResouce(kestrel::HashString("magicspring").id()), livePlunder_[1]);
    }
    look(std::string("the replay's result from ") + from);
    // What it replayed stands over the end's card: the stars, pictures of the star font
    // (a font that fails leaves digits), the destruction and the outcome's words, those
    // of the battle fought.
    auto* stars = dynamic_cast<wren::ui::TextBMFont*>(hand.find(replay->root(), "BitmapLabel_starts"));
    ASSERT_NE(stars, nullptr);
    EXPECT_TRUE(onScreen(stars)) << "no stars at the replay's end";
    EXPECT_EQ(stars->getString(), starMaskText(liveStars_));
    const auto* glyphs = dynamic_cast<const wren::Label*>(stars->getVirtualRenderer());
    EXPECT_TRUE(glyphs && glyphs->getFontKind() == wren::LabelFontKind::BMFONT) << "the stars show as digits";
    wren::ui::Widget* percent = hand.find(result, "Label_Result_percent");
    EXPECT_TRUE(onScreen(percent)) << "no destruction at the replay's end";
    EXPECT_EQ(textOf(percent), screen::format("TID_REPLAY_RESULT", {livePercent_}));
    EXPECT_TRUE(onScreen(outcome)) << "no outcome at the replay's end";
    EXPECT_EQ(textOf(outcome), translated(liveStars_ > 0 ? "TID_ATTACK_SUCCESS" : "TID_ATTACK_LOSE"));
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
    logEntry_ = logEntryText(log->list()->getItems().front());
    FightDigests fromLog;
    skyfort::test::recordDigests(fromLog);
    {
        // The game as it ships prints nothing while it replays but what the README
        // lists: the video reader's trace lines.
        skyfort::test::ShippedOutput printed;
        ASSERT_TRUE(hand.tap(log->list()->getItems().front(), 1)) << "the battle's entry does not show";
        ASSERT_NO_FATAL_FAILURE(watchReplay("the battle log"));
        printed.expectOnlyListed("the replay from the battle log");
    }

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
    // The troops the air ships carried, in the report's army strip.
    int32_t listed = 0;
    for (wren::ui::Widget* item : reports->getItems()) {
        for (const std::string& count :
             shownCellTexts(dynamic_cast<wren::ui::ListView*>(hand.find(item, "army_list")), "num")) {
            listed += std::atoi(count.c_str() + (count.empty() ? 0 : 1));
        }
    }
    EXPECT_EQ(listed, boarded_) << "the report does not list the troops sent";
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

// The chat's message sent, its rankings, the mail box, the daily tasks (none done yet),
// the login reward once a day and the notice board, each closed by the back key; the
// guild button's tip.
void PlayerSteps::smallScreens() {
    PlayerHand& hand = *hand_;
    auto* chat = dynamic_cast<ChatState*>(hand.state("ChatState"));
    ASSERT_NE(chat, nullptr) << "no chat on the home base";
    // The attack's warning, told again as the home screen opened, slides in within its
    // second: the chat, opened after it, puts it aside.
    hand.frames(90);
    // Each badge counts what its screen shows: the chat's, the other players' messages.
    wren::ui::Widget* chatBadge = hand.find(chat->root(), "msgTip");
    const std::string chatFigure = onScreen(chatBadge) ? textOf(hand.find(chatBadge, "msgNum")) : "0";
    ASSERT_TRUE(hand.tapIn("ChatState", "chat_cursor")) << "no chat tab";
    ASSERT_TRUE(chat->isPanelOpen());
    int others = 0;
    for (wren::ui::Widget* item : chat->campList() ? chat->campList()->getItems() : std::vector<wren::ui::Widget*>{}) {
        // A message's sender by its name's tag: 0 is the player.
        const wren::ui::Widget* sender = hand.find(item, "PlayerName");
        if (sender && sender->getTag() != 0) ++others;
    }
    EXPECT_EQ(chatFigure, std::to_string(others)) << "the chat's badge counts other than its messages";
    ASSERT_TRUE(hand.tap(hand.find(chat->panel(), "SendText"), 5)) << "no chat field";
    hand.game().type("for the camp!");
    ASSERT_TRUE(hand.tap(hand.find(chat->panel(), "SendButton"), 10));
    ASSERT_TRUE(chat->campList() && !chat->campList()->getItems().empty());
    EXPECT_EQ(textOf(hand.find(chat->campList()->getItem(0), "PlayerSendText")), "for the camp!");
    look("the chat");
    ASSERT_TRUE(hand.tap(hand.find(chat->panel(), "btn_camp_rank"), 40)) << "no rankings' button";
    look("the rankings");
    for (const char* tab : {"GuildButton", "PlayerButton"}) {
        ASSERT_TRUE(hand.tapIn("GameRankState", tab, 20)) << "no tab " << tab;
        look(std::string("the rankings' tab ") + tab);
    }
    ASSERT_NO_FATAL_FAILURE(backCloses("GameRankState"));
    // The chat is no entry of the back-key stack: its tab closes it.
    hand.back(10);
    EXPECT_TRUE(chat->isPanelOpen());
    ASSERT_TRUE(hand.tapIn("ChatState", "chat_cursor"));
    EXPECT_FALSE(chat->isPanelOpen()) << "the chat's tab leaves it open";

    ASSERT_NO_FATAL_FAILURE(mailBadgeCounts("HomeState"));
    look("the mail box again");
    ASSERT_NO_FATAL_FAILURE(backCloses("MailState"));

    // Three troops trained today, of the ten the first task asks: no reward waits yet.
    ASSERT_TRUE(hand.tapIn("HomeState", "Button_DailyTask")) << "no daily tasks' button";
    look("the daily tasks");
    EXPECT_EQ(skyfort::test::shownNamed(hand.screen("DailyTaskState"), "Button_receive"), nullptr)
        << "a task's reward waits before the task is done";
    ASSERT_NO_FATAL_FAILURE(backCloses("DailyTaskState"));

    int32_t crystal = playerResource("crystal");
    wren::ui::Widget* rewardBadge = hand.find(hand.find(hand.screen("HomeState"), "btn_Login_reward"), "bg_new");
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_Login_reward")) << "no login reward's button";
    look("the login reward");
    wren::ui::Widget* reward = nullptr;
    int waiting = 0;
    for (wren::ui::Widget* button : skyfort::test::allNamed(hand.screen("GameActivityState"), "reward")) {
        if (onScreen(button) && button->isTouchEnabled()) {
            reward = button;
            ++waiting;
        }
    }
    badgeCounts(rewardBadge, waiting, "the login reward's days waiting");
    ASSERT_TRUE(hand.tap(reward, 10)) << "no day's reward waits";
    EXPECT_GT(playerResource("crystal"), crystal) << "the login reward added nothing";
    ASSERT_NO_FATAL_FAILURE(backCloses("GameActivityState"));
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_Login_reward"));
    for (wren::ui::Widget* button : skyfort::test::allNamed(hand.screen("GameActivityState"), "reward")) {
        EXPECT_FALSE(onScreen(button) && button->isTouchEnabled()) << "the day's reward waits again";
    }
    look("the login reward collected");
    ASSERT_TRUE(hand.tapIn("GameActivityState", "close"));
    badgeCounts(rewardBadge, 0, "the login reward's days waiting");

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

// The settings switch to the other language (the flag of their Language row) and back:
// the home's words follow, the choice is kept; then the music and the sounds are
// switched off and kept.
void PlayerSteps::settings() {
    PlayerHand& hand = *hand_;
    const int own = hand.game().app->getLanguage(true);
    const std::string before = textOf(hand.find(hand.screen("HomeState"), "tip"));
    for (const int language : {1 - own, own}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(hand.tapIn("HomeState", "knapsack")) << "no knapsack";
        ASSERT_TRUE(hand.tapIn("HomeState", "btn_set")) << "no settings' button";
        if (language == own) look("the settings");
        // The language's flag stands in a row that says what it chooses.
        EXPECT_EQ(textOf(hand.find(hand.screen("GameSet"), "Label_Language")), translated("TID_LANGUAGE"));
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

}  // namespace skyfort::test::play

namespace {

using namespace skyfort::test::play;

// In each shipped language at each design resolution.
class PlayThrough : public PlayerSteps, public testing::WithParamInterface<ScreenSetting> {
protected:
    const char* language() const override { return GetParam().language; }
    ScreenSetting setting() const override { return GetParam(); }
};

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
        screenCheck.setResourcePictures(skyfort::test::gameResourcePictures());
        SampleGame game(folder, wren::Size(float(setting().width), float(setting().height)));
        ASSERT_TRUE(game.started) << "the sample game did not start";
        PlayerHand hand(game);
        hand_ = &hand;
        check_ = &screenCheck;
        ASSERT_EQ(game.app->getLanguageCode(true), std::string(language()));
        ASSERT_NO_FATAL_FAILURE(campChoice());
        ASSERT_NO_FATAL_FAILURE(tutorial());
        ASSERT_NO_FATAL_FAILURE(building());
        ASSERT_NO_FATAL_FAILURE(shop());
        ASSERT_NO_FATAL_FAILURE(training());
        // Every war team the battle preparation offers.
        ASSERT_NO_FATAL_FAILURE(attack(true, 3));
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
    EXPECT_EQ(again.app->getLanguageCode(true), std::string(language()));
    const std::string settings = folders.readWritable(".settings");
    EXPECT_NE(settings.find("<music value=\"0\""), std::string::npos) << "the music came back on: " << settings;
    EXPECT_EQ(textOf(hand.find(hand.screen("HomeState"), "PlayerName")), kName);
    EXPECT_EQ(countOf(mineRecord()), mines_) << "the mine bought is gone";
    ASSERT_NE(buildingOf(DataKeys::MagicAssociation), nullptr);
    EXPECT_EQ(buildingOf(DataKeys::MagicAssociation)->level(), magicLevel_) << "the upgrade is gone";
    EXPECT_EQ(skyfort::test::scriptNumber("TroopMgr.numArmy"), army_) << "the army trained is gone";
    ASSERT_NE(buildingOf(DataKeys::MilitaryCamp), nullptr);
    EXPECT_EQ(buildingOf(DataKeys::MilitaryCamp)->storedObjectCount(), standing_) << "the camp stands empty";
    // The battle fought is kept with the troops it sent: the log lists it again.
    auto* log = dynamic_cast<BattleInfoState*>(hand.state("BattleInfoState"));
    ASSERT_TRUE(log && log->list() && hand.tapIn("BattleInfoState", "Button_trophies")) << "no battle log";
    const auto listed = [&] {
        for (wren::ui::Widget* item : log->list()->getItems()) {
            if (logEntryText(item) == logEntry_) return true;
        }
        return false;
    };
    EXPECT_TRUE(hand.until(listed, 120)) << "the battle fought (" << logEntry_ << ") is not in the log";
}

INSTANTIATE_TEST_SUITE_P(Settings, PlayThrough, testing::ValuesIn(skyfort::test::screenSettings()),
                         [](const testing::TestParamInfo<ScreenSetting>& info) { return info.param.name(); });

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
    screenCheck.setResourcePictures(skyfort::test::gameResourcePictures());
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
