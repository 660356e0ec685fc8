// What a player does adds up, played through as in PlayThrough_test.cpp by taps, drags
// and keys alone, in both languages and both camps: an attack announced while the new
// player is still in the tutorial is told on the home screen and listed in the battle
// log with what it took; the battle log's buttons (a trophy's Collect through the
// remains and home, a lost war's Accept) leave the game usable; the builders, the
// shield, the trophies of a battle won and one lost, the army on the troop strip, the
// daily task's and the achievement's rewards (refused before they are earned) are one
// state that every screen shows alike, after a restart too; the back key takes each
// confirmation away before the window under it; a 200-letter name and chat message are
// cut to what their fields take, the caret at the end of the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <regex>
#include <string>

#include "src/state/battle/BattleInfoState.h"
#include "src/state/battle/PickRemainsState.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/home/HomeState.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/ShopState.h"
#include "src/state/social/ChatState.h"
#include "src/state/social/MailState.h"
#include "src/ui/XListView.h"
#include "tests/src/app/PlayerSteps.h"
#include "wren/extension/TableView.h"
#include "wren/ui/ListView.h"

namespace {

using namespace skyfort::test::play;

struct Player {
    const char* language;
    int32_t race;
};
void PrintTo(const Player& player, std::ostream* out) {
    *out << player.language << (player.race == ORC ? " orcs" : " mankind");
}

// A name and a message of 200 letters; the name field keeps 16 of them, the chat's 40.
const std::string kLongName = std::string("Eagle Rock of the Northern Skies ").append(167, 'x');
const std::string kLongMessage = std::string("For the camp, all of you, to the walls! ").append(160, 'y');
// The announced attack's raider (world/defence.lua).
const char* const kRaider = "Greywolf";
// The attack comes 20 s after the base is loaded and is fought 25 minutes later.
constexpr int64_t kAnnounceMicros = 21LL * 1000 * 1000;
constexpr int64_t kArrivalMicros = 26LL * 60 * 1000 * 1000;

class AddsUp : public PlayerSteps, public testing::WithParamInterface<Player> {
protected:
    const char* language() const override { return GetParam().language; }
    int32_t race() const { return GetParam().race; }
    std::string folder() const { return kestrel::test::TestFolders::get().writable(); }
    std::string saved(const char* file) const { return kestrel::test::TestFolders::get().readWritable(file); }

    // The game started in the test's folder and language, with the player's hand on it.
    // The screen check's run is named by the test (its known faults are listed by it).
    struct Run {
        Run(AddsUp& test, const char* name)
            : check(skyfort::test::gameScreenNamer(name), skyfort::test::gameForeignText(), skyfort::test::gameFloatingTips()),
              game(test.folder(), wren::Size(float(test.setting().width), float(test.setting().height))),
              hand(game) {
            test.hand_ = &hand;
            test.check_ = &check;
        }
        skyfort::test::ScreenCheck check;
        SampleGame game;
        PlayerHand hand;
    };

    void SetUp() override {
        PlayerSteps::SetUp();
        if (IsSkipped()) return;
        if (setting().languageIndex() != 1) {
            ASSERT_TRUE(kestrel::test::TestFolders::get().writeWritable(".settings", setting().settingsFile()));
        }
    }

    std::string homeText(const char* name) { return textOf(hand_->find(hand_->screen("HomeState"), name)); }
    static XMessageBox* box() {
        XMessageBox* box = XMessageBox::instance();
        return box && box->isActive() && box->root() ? box : nullptr;
    }

    // The time passes with the game left as it is.
    void wait(int64_t micros) {
        hand_->game().clock.advanceMicros(micros);
        hand_->frames(60);
    }

    // The battle log's entry of that name, opened on its tab.
    wren::ui::Widget* logEntry(const std::string& name) {
        auto* log = dynamic_cast<BattleInfoState*>(hand_->state("BattleInfoState"));
        if (!log || !log->list()) return nullptr;
        for (wren::ui::Widget* cell : log->list()->getItems()) {
            if (textOf(hand_->find(cell, "name")) == name) return cell;
        }
        return nullptr;
    }
    size_t entriesNamed(const std::string& name) {
        auto* log = dynamic_cast<BattleInfoState*>(hand_->state("BattleInfoState"));
        size_t n = 0;
        if (!log || !log->list()) return n;
        for (wren::ui::Widget* cell : log->list()->getItems()) {
            if (textOf(hand_->find(cell, "name")) == name) ++n;
        }
        return n;
    }
    // The button of the log's entry of that name, dragged into the list's view as a
    // player scrolls it (found anew after each drag: the log may be listed anew); null,
    // with what went wrong, otherwise.
    wren::ui::Widget* inLogView(const std::string& name, const char* button, std::string& where) {
        for (int i = 0; i < 12; ++i) {
            auto* log = dynamic_cast<BattleInfoState*>(hand_->state("BattleInfoState"));
            wren::ui::Widget* entry = logEntry(name);
            wren::ui::Widget* widget = entry ? hand_->find(entry, button) : nullptr;
            if (!log || !log->list() || !widget) {
                where = "no entry or no button";
                return nullptr;
            }
            wren::ui::ListView* list = log->list();
            const wren::Size size = list->getContentSize();
            const wren::Vec2 low = list->convertToWorldSpace(wren::Vec2(0, 0));
            const wren::Vec2 high = list->convertToWorldSpace(wren::Vec2(size.width, size.height));
            const wren::Vec2 at = SampleGame::centreOf(widget);
            if (at.y > low.y + 10.0f && at.y < high.y - 10.0f) return widget;
            where = "the button at " + std::to_string(at.y) + ", the list from " + std::to_string(low.y) + " to " +
                    std::to_string(high.y) + ", its content at " +
                    std::to_string(list->getInnerContainer()->getPositionY()) + " and " +
                    std::to_string(list->getInnerContainerSize().height) + " tall";
            // A finger laid on the list's left, clear of the entries' buttons.
            const wren::Vec2 from(low.x + 20.0f, (low.y + high.y) / 2);
            hand_->drag(PlayerHand::line(from, from + wren::Vec2(0, at.y <= low.y + 10.0f ? 120.0f : -120.0f), 10));
            hand_->frames(40);
        }
        return nullptr;
    }
    void openLog() {
        auto* log = dynamic_cast<BattleInfoState*>(hand_->state("BattleInfoState"));
        ASSERT_TRUE(log && log->list()) << "no battle log";
        ASSERT_TRUE(hand_->until([&] { return !log->list()->getItems().empty(); }, 120)) << "the battle log is empty";
        if (log->list()->getTag() != 2) {
            ASSERT_TRUE(hand_->tapIn("BattleInfoState", "Button_trophies", 40));
        }
    }

    // The confirmation up now goes with the back key, before the window under it.
    void backTakesTheQuestion(const char* under) {
        ASSERT_NE(box(), nullptr) << "no question asked";
        hand_->back(40);
        EXPECT_EQ(box(), nullptr) << "the back key leaves the question up";
        EXPECT_NE(hand_->state(under), nullptr) << "the back key closed " << under << " under the question";
    }

    void mailRows();
    void builders();
    void shield();
    void dailyTask();
    void battleLog();
    void achievementAndSettings();
    void chat();
};

// Home with the town hall's upgrade under way: one builder of two is free. An upgrade
// takes the other; a third work is refused with a word and costs nothing; gems finish
// the work and give the builder back.
void AddsUp::builders() {
    PlayerHand& hand = *hand_;
    EXPECT_EQ(homeText("WorkerNumber"), "1/2") << "not the builders the base has";
    GameObject* magic = buildingOf(DataKeys::MagicAssociation);
    ASSERT_NO_FATAL_FAILURE(select(magic));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_UPGRADE_BUILDING));
    auto* window = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
    ASSERT_TRUE(window && hand.tap(skyfort::test::shownNamed(window->panel(), "upgrade")));
    EXPECT_EQ(magic->getStatus(), uint32_t(STATUS_UPGRADE));
    EXPECT_EQ(homeText("WorkerNumber"), "0/2") << "the upgrade keeps no builder at work";
    deselect();
    const int32_t crystal = playerResource("crystal");
    ASSERT_NO_FATAL_FAILURE(select(buildingOf(DataKeys::Laboratory)));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_UPGRADE_BUILDING));
    window = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
    ASSERT_TRUE(window && hand.tap(skyfort::test::shownNamed(window->panel(), "upgrade"), 10));
    EXPECT_TRUE(skyfort::test::tipShown(translated("TID_WORKERS_BUSY"))) << "no word that the builders are busy";
    EXPECT_EQ(playerResource("crystal"), crystal) << "a work no builder takes was paid for";
    EXPECT_NE(buildingOf(DataKeys::Laboratory)->getStatus(), uint32_t(STATUS_UPGRADE));
    look("no builder free");
    deselect();
    ASSERT_NO_FATAL_FAILURE(select(magic));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_FINISH_NOW));
    EXPECT_EQ(homeText("WorkerNumber"), "1/2") << "the work finished keeps its builder";
    deselect();
}

// A shield bought in the shop while the attack is announced: its gems go (the shop's and
// the home's counters alike), the home screen shows its time left, and the attack is
// turned away: its warning goes, and so does its entry of the battle log.
void AddsUp::shield() {
    PlayerHand& hand = *hand_;
    EXPECT_EQ(homeText("ShieldNumber"), translated("TID_NOTHING"));
    ASSERT_TRUE(hand.tapIn("HomeState", "addShield")) << "no shield button";
    auto* shop = dynamic_cast<ShopState*>(hand.state("ShopState"));
    ASSERT_TRUE(shop && shop->tableView()) << "the shield button opens no shop";
    look("the shop's shields");
    const int32_t gems = playerResource("Diamond");
    wren::extension::TableViewCell* cell = shop->tableView()->cellAtIndex(0);
    ASSERT_TRUE(cell && !cell->getChildren().empty());
    ASSERT_TRUE(hand.tap(cell->getChildren().at(0))) << "the first shield's card does not show";
    EXPECT_EQ(playerResource("Diamond"), gems - 100) << "the shield cost no gems";
    EXPECT_EQ(textOf(hand.find(hand.screen("ShopState"), "me_gem")), std::to_string(gems - 100))
        << "the shop shows other gems than the player has";
    look("a shield bought");
    ASSERT_NO_FATAL_FAILURE(backCloses("ShopState"));
    ASSERT_TRUE(hand.until([&] { return homeText("ShieldNumber") != translated("TID_NOTHING"); }, 120))
        << "the home screen shows no shield";
    EXPECT_EQ(homeText("gems_num"), std::to_string(gems - 100)) << "the home screen shows other gems";
    // The warning slides out of the screen's left edge.
    wren::ui::Widget* warning = hand.find(hand.screen("DefendTimeState"), "defense_time");
    ASSERT_NE(warning, nullptr);
    const auto gone = [&] {
        return !onScreen(warning) || warning->convertToWorldSpace(wren::Vec2(warning->getContentSize().width, 0)).x <= 0;
    };
    EXPECT_TRUE(hand.until(gone, 120)) << "the attack still comes under the shield";
    EXPECT_TRUE(hand.until([&] { return logEntry(kRaider) == nullptr; }, 120)) << "the battle log lists it coming";
    look("home under a shield");
}

// The daily task to train troops: refused until the troops are trained, then its
// reward is collected once and its badge goes.
void AddsUp::dailyTask() {
    PlayerHand& hand = *hand_;
    wren::ui::Widget* badge = hand.find(hand.find(hand.screen("HomeState"), "Button_DailyTask"), "bg_new");
    EXPECT_FALSE(onScreen(badge)) << "a task's badge before any task is done";
    ASSERT_TRUE(hand.tapIn("HomeState", "Button_DailyTask"));
    EXPECT_EQ(skyfort::test::shownNamed(hand.screen("DailyTaskState"), "Button_receive"), nullptr)
        << "a reward waits before its task is done";
    ASSERT_NO_FATAL_FAILURE(backCloses("DailyTaskState"));
    // Ten troops trained, finished with gems.
    ASSERT_NO_FATAL_FAILURE(select(buildingOf(DataKeys::PracticeField)));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_TRAIN_TROOPS));
    auto* window = dynamic_cast<TrainTroopsWindow*>(BuildingPopWindow::findWindow(TrainTroopsWindow::kWindowId));
    ASSERT_TRUE(window && onScreen(window->panel()));
    auto* list = dynamic_cast<wren::ui::ListView*>(hand.find(window->panel(), "ListView_info"));
    ASSERT_TRUE(list && list->getItems().size() > 1);
    ASSERT_TRUE(hand.tap(hand.find(list->getItem(1), "touchLayer"), 10));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(hand.tap(hand.find(window->panel(), "btn_xunlian"), 2));
    ASSERT_TRUE(hand.tap(hand.find(window->panel(), "fastDone"), 5));
    hand.back(30);
    deselect();
    ASSERT_TRUE(hand.until([&] { return onScreen(badge); }, 120)) << "no badge for the task done";
    EXPECT_EQ(textOf(hand.find(badge, "new_num")), "1");
    const int32_t crystal = playerResource("crystal");
    ASSERT_TRUE(hand.tapIn("HomeState", "Button_DailyTask"));
    ASSERT_TRUE(hand.tapIn("DailyTaskState", "Button_receive", 10)) << "no reward for the task done";
    EXPECT_EQ(playerResource("crystal"), crystal + 200) << "not the task's reward";
    EXPECT_EQ(skyfort::test::shownNamed(hand.screen("DailyTaskState"), "Button_receive"), nullptr)
        << "the reward waits again";
    ASSERT_NO_FATAL_FAILURE(backCloses("DailyTaskState"));
    EXPECT_TRUE(hand.until([&] { return !onScreen(badge); }, 60)) << "the badge counts a reward collected";
}

// Every button of the battle log: a trophy's Collect closes the curtain, the remains
// open over the base, all of them collected go into the stores and home opens again;
// a lost war's Accept takes its resources. The announced attack, turned away by the
// shield, is no entry: the last one collected leaves the log empty.
void AddsUp::battleLog() {
    PlayerHand& hand = *hand_;
    ASSERT_NO_FATAL_FAILURE(openLog());
    look("the battle log");
    auto* log = dynamic_cast<BattleInfoState*>(hand.state("BattleInfoState"));
    badgeCounts(hand.find(hand.screen("BattleInfoState"), "bg_new"), int(log->list()->getItems().size()),
                "the battle log's entries");
    // In the log's order (the battles fought first), so that what is collected leaves
    // the next one at the top.
    for (const char* name : {"Sample raider", "Sample raider", "Stormcrest", "Red Fang", "Gullhaven"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(openLog());
        // An attack still to come has no button.
        if (!logEntry(name) || !hand.find(logEntry(name), "accept")) continue;
        const int32_t crystal = playerResource("crystal");
        const size_t named = entriesNamed(name);
        const bool lostWar = std::string(name) == "Red Fang";
        std::string where;
        wren::ui::Widget* accept = inLogView(name, "accept", where);
        ASSERT_NE(accept, nullptr) << "the entry's button cannot be scrolled to: " << where;
        ASSERT_TRUE(hand.tap(accept, 10)) << "the entry offers no button";
        if (lostWar) {
            EXPECT_EQ(entriesNamed(name), named - 1) << "the accepted war stays in the log";
            EXPECT_GT(playerResource("crystal"), crystal) << "the war's resources were not taken";
            continue;
        }
        ASSERT_TRUE(hand.reach("PickRemainsState")) << "the Collect leaves the curtain closed";
        look(std::string("the remains of ") + name);
        // What lies there picked all at once, then home; or, with the plunder carried
        // home already, the trophy taken with OK, which goes home by itself.
        wren::ui::Widget* all = skyfort::test::shownNamed(hand.screen("PickRemainsState"), "Pick_All");
        if (all) {
            ASSERT_TRUE(hand.tap(all, 60));
            EXPECT_GT(playerResource("crystal"), crystal) << "the remains gave nothing";
            ASSERT_TRUE(hand.tapIn("PickRemainsState", "Button_Go_Home", 1));
        } else {
            ASSERT_TRUE(hand.tapIn("PickRemainsState", "Button_accept_ring", 1)) << "nothing to take the trophy";
        }
        ASSERT_TRUE(hand.reach("HomeState")) << "the way home from the remains stays behind the curtain";
        look(std::string("home after the remains of ") + name);
        EXPECT_TRUE(hand.until([&] { return entriesNamed(name) == named - 1; }, 120))
            << "the entry collected stays in the log";
    }
}

// The mail box's rows and their buttons: a defence report's replay of a battle kept
// nowhere goes home through the curtain; its revenge opens the battle preparation, whose
// Cancel goes home; a mail's reward goes into the stores once.
void AddsUp::mailRows() {
    PlayerHand& hand = *hand_;
    const auto openTab = [&](int tab, const char* button) -> wren::ui::ListView* {
        if (!hand.state("MailState")) hand.tapIn("HomeState", "mailButton");
        auto* mail = dynamic_cast<MailState*>(hand.state("MailState"));
        if (!mail) return nullptr;
        hand.tapIn("MailState", button);
        hand.until([&] { return mail->list(tab) && !mail->list(tab)->getItems().empty(); }, 300);
        return mail->list(tab);
    };
    // The button of that name of the first report, its details opened (they show
    // below it).
    const auto rowButton = [&](wren::ui::ListView* list, const char* name) -> wren::ui::Widget* {
        if (!list || list->getItems().empty()) return nullptr;
        const auto shown = [&]() -> wren::ui::Widget* {
            for (wren::ui::Widget* item : list->getItems()) {
                if (wren::ui::Widget* button = skyfort::test::shownNamed(item, name)) return button;
            }
            return nullptr;
        };
        if (!shown()) {
            wren::ui::Widget* row = list->getItems().front();
            hand.tap(hand.find(row, "cell_head") ? hand.find(row, "cell_head") : row, 20);
        }
        return shown();
    };
    wren::ui::Widget* replay = rowButton(openTab(MailState::kDefenseTab, "btn_defense"), "btn_replay");
    ASSERT_NE(replay, nullptr) << "the defence report offers no replay";
    look("a report's replay");
    ASSERT_TRUE(hand.tap(replay, 1));
    ASSERT_TRUE(hand.reach("HomeState")) << "the replay of a battle kept nowhere leaves the curtain closed";
    EXPECT_EQ(hand.state("MailState"), nullptr);

    wren::ui::Widget* revenge = rowButton(openTab(MailState::kDefenseTab, "btn_defense"), "btn_revenge");
    ASSERT_NE(revenge, nullptr) << "the defence report offers no revenge";
    look("a defence's revenge");
    ASSERT_TRUE(hand.tap(revenge, 1));
    ASSERT_TRUE(hand.reach("WarState")) << "the revenge leaves the curtain closed";
    ASSERT_TRUE(hand.tapIn("WarState", "Button_Cancel", 1)) << "no way home from the revenge";
    ASSERT_TRUE(hand.reach("HomeState")) << "the way home from the revenge stays behind the curtain";

    const int32_t gems = playerResource("Diamond");
    wren::ui::ListView* mails = openTab(MailState::kNormalTab, "btn_normal");
    wren::ui::Widget* reward = nullptr;
    for (wren::ui::Widget* row : mails ? mails->getItems() : wren::Vector<wren::ui::Widget*>()) {
        wren::ui::Widget* button = hand.find(row, "reward");
        if (onScreen(button)) reward = button;
    }
    ASSERT_NE(reward, nullptr) << "no mail offers its reward";
    ASSERT_TRUE(hand.tap(reward, 30));
    EXPECT_EQ(playerResource("Diamond"), gems + 20) << "the mail's reward gave not its gems";
    look("a mail's reward");
    ASSERT_NO_FATAL_FAILURE(backCloses("MailState"));
}

// The achievements' VIP question and the settings' language question, each taken away
// by the back key before their screen; the language stays, and asks again.
void AddsUp::achievementAndSettings() {
    PlayerHand& hand = *hand_;
    ASSERT_TRUE(hand.tapIn("HomeState", "knapsack"));
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_achievement", 40)) << "no achievements' button";
    ASSERT_TRUE(hand.until([&] { return skyfort::test::shownNamed(hand.screen("AchievementState"), "btn_vip_accept"); },
                           120));
    ASSERT_TRUE(hand.tapIn("AchievementState", "btn_vip_accept")) << "no VIP gift";
    look("the VIP question");
    ASSERT_NO_FATAL_FAILURE(backTakesTheQuestion("AchievementState"));
    ASSERT_NO_FATAL_FAILURE(backCloses("AchievementState"));

    const int own = hand.game().app->getLanguage(true);
    ASSERT_TRUE(hand.tapIn("HomeState", "knapsack"));
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_set")) << "no settings' button";
    for (int asked = 0; asked < 2; ++asked) {
        ASSERT_TRUE(hand.tapIn("GameSet", "Button_Choice_Language"));
        wren::ui::Widget* choice = nullptr;
        for (const char* name : {"Button_Language_1", "Button_Language_2"}) {
            wren::ui::Widget* button = hand.find(hand.screen("GameSet"), name);
            if (button && button->getTag() == 1 - own) choice = button;
        }
        ASSERT_TRUE(hand.tap(choice));
        ASSERT_NO_FATAL_FAILURE(backTakesTheQuestion("GameSet"));
        EXPECT_EQ(hand.game().app->getLanguage(true), own) << "the back key changed the language";
    }
    ASSERT_NO_FATAL_FAILURE(backCloses("GameSet"));
}

// A chat message of 200 letters: the field takes 40, the caret after them; the message
// sent stays inside its row.
void AddsUp::chat() {
    PlayerHand& hand = *hand_;
    auto* chat = dynamic_cast<ChatState*>(hand.state("ChatState"));
    ASSERT_NE(chat, nullptr);
    // The attack's warning, told again as the home screen opened, slides in within its
    // second: the chat, opened after it, puts it aside.
    hand.frames(90);
    ASSERT_TRUE(hand.tapIn("ChatState", "chat_cursor"));
    wren::ui::Widget* field = hand.find(chat->panel(), "SendText");
    ASSERT_TRUE(hand.tap(field, 5));
    hand.game().type(kLongMessage);
    EXPECT_EQ(textOf(field), kLongMessage.substr(0, 40)) << "the chat takes more than its limit";
    EXPECT_TRUE(skyfort::test::tipShown(screen::format("TID_CHAT_TOO_LONG", {40}))) << "no word of the limit";
    hand.frames(40);
    ASSERT_NO_FATAL_FAILURE(expectCaretAtTheEnd(field));
    // The field scrolls its text to keep the caret in the clip it shows through.
    ASSERT_NO_FATAL_FAILURE(expectCaretAtTheEnd(field, hand.find(chat->panel(), "send_clip")));
    look("a long message typed");
    ASSERT_TRUE(hand.tap(hand.find(chat->panel(), "SendButton"), 30));
    ASSERT_TRUE(chat->campList() && chat->campList()->getItems().size() > 1);
    wren::ui::Widget* row = chat->campList()->getItem(0);
    wren::ui::Widget* words = hand.find(row, "PlayerSendText");
    // Sent without the blanks at its ends.
    std::string sent = kLongMessage.substr(0, 40);
    sent.erase(sent.find_last_not_of(' ') + 1);
    EXPECT_EQ(textOf(words), sent);
    // The words stand inside their row, under the sender's line.
    const wren::Rect box = words->getBoundingBox();
    EXPECT_GE(box.getMinY(), 0.0f) << "the message draws over the row below";
    EXPECT_LE(box.getMaxY(), row->getContentSize().height) << "the message draws over the row above";
    EXPECT_LE(box.getMaxY(), hand.find(row, "PlayerName")->getBoundingBox().getMinY() + 0.5f)
        << "the message draws over its sender's name";
    look("a long message sent");
    // The chat is no entry of the back-key stack: its tab closes it.
    hand.back(10);
    EXPECT_TRUE(chat->isPanelOpen());
    ASSERT_TRUE(hand.tapIn("ChatState", "chat_cursor"));
}

// A field of the newest defence the sample state keeps; 0 without one.
int32_t newestDefence(const std::string& state, const std::string& field) {
    std::smatch found;
    if (!std::regex_search(state, found, std::regex("\"defences\":\\[\\{([^}]*)\\}"))) return 0;
    const std::string fields = found[1];
    if (!std::regex_search(fields, found, std::regex("\"" + field + "\":(-?[0-9]+)"))) return 0;
    return std::stoi(found[1]);
}

// A new player still in the course when the attack is announced and its time runs out:
// nothing shows over the course, and the attack waits for it (the course holds the
// base the fight would take down); once home, it is fought and told, the battle log
// lists what the raid took, the stores and the trophies lost (or won) it, and a restart
// tells it no more.
TEST_P(AddsUp, AnAttackFoughtWhileTheNewPlayerIsInTheCourseIsToldAtHome) {
    int32_t crystalLeft = 0;
    {
        Run run(*this, "told");
        ASSERT_TRUE(run.game.started) << "the sample game did not start";
        ASSERT_NO_FATAL_FAILURE(campChoice(race()));
        ASSERT_TRUE(FirstGuide::instance()->isRunning());
        const int32_t crystal = playerResource("crystal");
        const int32_t rings = skyfort::test::scriptNumber("UserManage.getMeRing");
        wait(kAnnounceMicros);
        wait(kArrivalMicros);
        EXPECT_EQ(saved("base.json").find("\"defended\":7001"), std::string::npos) << "the attack was fought in the course";
        EXPECT_EQ(box(), nullptr) << "a message over the course";
        EXPECT_TRUE(FirstGuide::instance()->isRunning());
        look("the course after the attack");
        ASSERT_NO_FATAL_FAILURE(nameInCourse(kLongName, kLongName.substr(0, 16)));
        ASSERT_TRUE(run.hand.until([] { return box() != nullptr; }, 120)) << "the home screen tells nothing";
        EXPECT_EQ(box()->kind(), XMessageBox::kBattleResult);
        EXPECT_NE(textOf(run.hand.find(box()->panel(), "content1")).find(kRaider), std::string::npos)
            << "the result names no raider";
        look("the defence's result told");
        ASSERT_NO_FATAL_FAILURE(backTakesTheQuestion("HomeState"));
        ASSERT_NO_FATAL_FAILURE(homeAfterCourse());
        // What the fight's result kept: what the raid took and the rings it cost or won.
        const std::string state = saved("base.json");
        EXPECT_NE(state.find("\"defended\":7001"), std::string::npos) << "the attack was not fought";
        const int32_t took = newestDefence(state, "crystal");
        const int32_t tookSpring = newestDefence(state, "magicspring");
        const int32_t ringsWon = newestDefence(state, "rings");
        EXPECT_GT(took, 0) << "the raid took no crystal";
        EXPECT_NE(ringsWon, 0) << "the defence kept no rings";
        EXPECT_EQ(playerResource("crystal"), crystal - took) << "the stores lost other than the raid took";
        EXPECT_EQ(skyfort::test::scriptNumber("UserManage.getMeRing"), rings + ringsWon);
        EXPECT_EQ(homeText("ring_num"), std::to_string(rings + ringsWon)) << "the home shows other trophies";
        ASSERT_NO_FATAL_FAILURE(openLog());
        wren::ui::Widget* entry = logEntry(kRaider);
        ASSERT_NE(entry, nullptr) << "the battle log does not list the attack";
        EXPECT_EQ(textOf(run.hand.find(entry, "crystal")), std::to_string(took));
        EXPECT_EQ(textOf(run.hand.find(entry, "magicspring")), std::to_string(tookSpring));
        EXPECT_EQ(textOf(run.hand.find(entry, "ring")), (ringsWon > 0 ? "+" : "") + std::to_string(ringsWon));
        look("the attack in the battle log");
        crystalLeft = playerResource("crystal");
        skyfort::test::expectKnownFaults(setting(), "told", faults_);
        hand_ = nullptr;
    }
    Run again(*this, "told");
    ASSERT_TRUE(again.game.reachBoot());
    ASSERT_TRUE(again.hand.reach("HomeState", 60));
    again.hand.frames(120);
    EXPECT_EQ(box(), nullptr) << "the result is told again";
    EXPECT_EQ(playerResource("crystal"), crystalLeft);
    ASSERT_NO_FATAL_FAILURE(openLog());
    EXPECT_NE(logEntry(kRaider), nullptr) << "the attack is gone from the battle log";
    hand_ = nullptr;
}

// The state the screens show adds up: the attack's warning while it comes; the
// builders; the shield; the daily task; a battle won and one lost with the strip, the
// army and the trophies; the achievement of the win; the battle log's buttons; the
// questions and the back key; a long chat message. A restart shows it all again.
TEST_P(AddsUp, WhatThePlayerDoesIsOneStateOnEveryScreen) {
    int32_t rings = 0;
    int32_t gems = 0;
    int32_t army = 0;
    {
        Run run(*this, "adds");
        ASSERT_TRUE(run.game.started) << "the sample game did not start";
        ASSERT_NO_FATAL_FAILURE(campChoice(race()));
        ASSERT_NO_FATAL_FAILURE(tutorial(kLongName, kLongName.substr(0, 16)));
        // The attack's words show only while it comes: not before it is announced.
        EXPECT_FALSE(onScreen(run.hand.find(run.hand.screen("HomeState"), "tip"))) << "Attack coming! with none";
        wait(kAnnounceMicros);
        wren::ui::Widget* warning = run.hand.find(run.hand.screen("DefendTimeState"), "defense_time");
        ASSERT_TRUE(run.hand.until([&] { return onScreen(warning); }, 120)) << "the attack is not announced";
        look("the attack announced");
        ASSERT_NO_FATAL_FAILURE(builders());
        ASSERT_NO_FATAL_FAILURE(shield());
        ASSERT_NO_FATAL_FAILURE(dailyTask());
        // No attack won yet: the raider's achievement offers nothing.
        ASSERT_TRUE(run.hand.tapIn("HomeState", "knapsack"));
        ASSERT_TRUE(run.hand.tapIn("HomeState", "btn_achievement", 40));
        ASSERT_TRUE(run.hand.until([&] { return run.hand.screen("AchievementState") != nullptr; }, 60));
        run.hand.frames(30);
        EXPECT_EQ(skyfort::test::shownNamed(run.hand.screen("AchievementState"), "btn_accept"), nullptr)
            << "a reward offered before it is earned";
        ASSERT_NO_FATAL_FAILURE(backCloses("AchievementState"));
        ASSERT_NO_FATAL_FAILURE(attack(true));
        ASSERT_NO_FATAL_FAILURE(attack(false));
        // The win earned the raider's first star: its reward is collected once.
        const int32_t gemsBefore = playerResource("Diamond");
        ASSERT_TRUE(run.hand.tapIn("HomeState", "knapsack"));
        ASSERT_TRUE(run.hand.tapIn("HomeState", "btn_achievement", 40));
        ASSERT_TRUE(run.hand.until(
            [&] { return skyfort::test::shownNamed(run.hand.screen("AchievementState"), "btn_accept") != nullptr; },
            120))
            << "no reward for the attack won";
        // The knapsack's badge, shown again as its menu folded, counts the rewards waiting.
        int waiting = 0;
        for (wren::ui::Widget* accept : skyfort::test::allNamed(run.hand.screen("AchievementState"), "btn_accept")) {
            if (onScreen(accept)) ++waiting;
        }
        badgeCounts(run.hand.find(run.hand.screen("HomeState"), "bg_new_knapsack"), waiting,
                    "the achievements' rewards waiting");
        ASSERT_TRUE(run.hand.tapIn("AchievementState", "btn_accept", 40));
        EXPECT_GT(playerResource("Diamond"), gemsBefore) << "the achievement's reward gave nothing";
        EXPECT_EQ(skyfort::test::shownNamed(run.hand.screen("AchievementState"), "btn_accept"), nullptr)
            << "the reward is offered again";
        ASSERT_NO_FATAL_FAILURE(backCloses("AchievementState"));
        ASSERT_NO_FATAL_FAILURE(battleLog());
        ASSERT_NO_FATAL_FAILURE(mailRows());
        ASSERT_NO_FATAL_FAILURE(achievementAndSettings());
        ASSERT_NO_FATAL_FAILURE(chat());
        rings = skyfort::test::scriptNumber("UserManage.getMeRing");
        gems = playerResource("Diamond");
        army = skyfort::test::scriptNumber("TroopMgr.numArmy");
        skyfort::test::expectKnownFaults(setting(), "adds", faults_);
        hand_ = nullptr;
    }
    // The next start: the same trophies, gems, army and shield.
    Run again(*this, "adds");
    ASSERT_TRUE(again.game.reachBoot());
    ASSERT_TRUE(again.hand.reach("HomeState", 60));
    EXPECT_EQ(skyfort::test::scriptNumber("UserManage.getMeRing"), rings);
    EXPECT_EQ(playerResource("Diamond"), gems);
    EXPECT_EQ(skyfort::test::scriptNumber("TroopMgr.numArmy"), army);
    EXPECT_TRUE(again.hand.until([&] { return homeText("ShieldNumber") != translated("TID_NOTHING"); }, 120))
        << "the shield is gone after a restart";
    EXPECT_EQ(homeText("ring_num"), std::to_string(rings));
    hand_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndCamps, AddsUp,
                         testing::Values(Player{"ZHO", MANKIND}, Player{"ENG", ORC}),
                         [](const testing::TestParamInfo<Player>& info) {
                             return std::string(info.param.language) + (info.param.race == ORC ? "Orc" : "Mankind");
                         });

}  // namespace
