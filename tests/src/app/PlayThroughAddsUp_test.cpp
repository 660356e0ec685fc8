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
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <regex>
#include <set>
#include <string>

#include "src/state/battle/BattleInfoState.h"
#include "src/state/battle/PickRemainsState.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/home/HomeState.h"
#include "src/state/production/CreateSpellWindow.h"
#include "src/state/production/LaboratoryWindow.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "src/state/shell/SystemPromptState.h"
#include "src/state/worldmap/BigMapMatchState.h"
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

    // The game started again on the test's folder: booted and at home, `settle` frames on.
    static void backHome(Run& run, int settle) {
        ASSERT_TRUE(run.game.reachBoot());
        ASSERT_TRUE(run.hand.reach("HomeState", 60));
        run.hand.frames(settle);
    }

    std::string homeText(const char* name) { return textOf(hand_->find(hand_->screen("HomeState"), name)); }
    static XMessageBox* box() {
        XMessageBox* box = XMessageBox::instance();
        return box && box->isActive() && box->root() ? box : nullptr;
    }

    // The game left running that long: frames a little under a tenth of a second
    // apart, so that every timer of the game counts the whole time.
    void play(int32_t seconds) {
        constexpr int64_t kStep = 80000;
        for (int64_t t = 0; t < int64_t(seconds) * 1000000; t += kStep) {
            hand_->game().clock.advanceMicros(kStep - SampleGame::kFrameMicros);
            hand_->game().frame();
        }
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
    void mailGift(bool offered);
    void research();
    void energy();
    void energyRefused();
    void cancelHallUpgrade();
    void loginReward(bool room);
    void worldMap();
    void banquetBox(bool served);
    void spellMade();
    void readySpells(std::vector<std::string>& shown);
    wren::ui::Widget* energyOffer();
    // The test's clock set, before the game loads a base, to five past the next `hour`
    // of the local time (the energy box asks the scripts about the device's local hour).
    static void atLocalHour(SampleGame& game, int hour) {
        const std::time_t now = std::time_t(game.clock.micros() / 1000000);
        std::tm local{};
        ASSERT_NE(localtime_r(&now, &local), nullptr);
        int64_t seconds = int64_t((hour - local.tm_hour + 24) % 24) * 3600 - local.tm_min * 60 - local.tm_sec + 300;
        if (seconds <= 0) seconds += 24 * 3600;
        game.clock.advanceMicros(seconds * 1000000);
    }
    int32_t energyNow() { return skyfort::test::scriptNumber("UserManage.getUserPow"); }
    // What the stores of a resource hold at most, as the scripts keep it.
    static int32_t capacityOf(uint32_t resource) {
        int32_t amount = -1;
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        if (!scripts.getFunction("ResouceMgr.getResouceCapsWithId")) return amount;
        scripts.pushUInt(resource);
        if (scripts.call(1, 1)) amount = scripts.popInt();
        scripts.endCall();
        return amount;
    }
    // A number the sample state keeps, as its JSON writes it ("now" of the energy).
    int64_t savedNumber(const char* file, const std::string& field) {
        std::smatch found;
        const std::string text = saved(file);
        if (!std::regex_search(text, found, std::regex("\"" + field + "\":(-?[0-9]+)"))) return -1;
        return std::stoll(found[1]);
    }
    // The camp message of these words as the chat lists it: its age ("" without it).
    std::string chatAge(const std::string& words) {
        auto* chat = dynamic_cast<ChatState*>(hand_->state("ChatState"));
        if (!chat || !chat->campList()) return "";
        for (wren::ui::Widget* row : chat->campList()->getItems()) {
            if (textOf(hand_->find(row, "PlayerSendText")) == words) return textOf(hand_->find(row, "time"));
        }
        return "";
    }
    // Whether that message reads an age from `low` to `high` seconds.
    bool ageWithin(const std::string& words, int low, int high) {
        const std::string shown = chatAge(words);
        for (int age = low; age <= high; ++age) {
            if (shown == screen::format("TID_TIME_FRONT", {formatTimeSpan(age)})) return true;
        }
        return false;
    }
    // The long message as sent: what the field takes, without the blanks at its end.
    static std::string sentWords() {
        std::string sent = kLongMessage.substr(0, 40);
        sent.erase(sent.find_last_not_of(' ') + 1);
        return sent;
    }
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
    int refused = 0;
    for (const char* name : {"Sample raider", "Sample raider", "Stormcrest", "Red Fang", "Gullhaven"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(openLog());
        // An attack still to come has no button.
        if (!logEntry(name) || !hand.find(logEntry(name), "accept")) continue;
        const int32_t crystal = playerResource("crystal");
        const int32_t spring = playerResource("magicspring");
        const size_t named = entriesNamed(name);
        const bool lostWar = std::string(name) == "Red Fang";
        // What the entry brings, as its cell shows it, against the stores' room: what
        // they cannot hold whole waits, the player told of the first that does not fit.
        // (The player's own attacks carried their plunder home as they ended.)
        const bool carried = std::string(name) == "Sample raider";
        const int32_t brings[2] = {std::atoi(textOf(hand.find(logEntry(name), "crystal")).c_str()),
                                   std::atoi(textOf(hand.find(logEntry(name), "magicspring")).c_str())};
        const int32_t room[2] = {capacityOf(kestrel::HashString("crystal").id()) - crystal,
                                 capacityOf(kestrel::HashString("magicspring").id()) - spring};
        std::string word;
        if (!carried && brings[0] > room[0]) {
            word = screen::format("TID_REWARD_NO_ROOM", {room[0], translated("TID_GOODS_CRYSTAL")});
        } else if (!carried && brings[1] > room[1]) {
            word = screen::format("TID_REWARD_NO_ROOM", {room[1], translated("TID_GOODS_MAGICSPRING")});
        }
        std::string where;
        wren::ui::Widget* accept = inLogView(name, "accept", where);
        ASSERT_NE(accept, nullptr) << "the entry's button cannot be scrolled to: " << where;
        ASSERT_TRUE(hand.tap(accept, 10)) << "the entry offers no button";
        if (!word.empty()) {
            ++refused;
            EXPECT_TRUE(skyfort::test::tipShown(word)) << "no word of the stores' room";
            EXPECT_FALSE(PlayerHand::curtainDown()) << "the entry the stores cannot hold is collected";
            EXPECT_EQ(hand.state("PickRemainsState"), nullptr);
            EXPECT_EQ(playerResource("crystal"), crystal) << "a part of the entry came in";
            EXPECT_EQ(playerResource("magicspring"), spring) << "a part of the entry came in";
            EXPECT_EQ(entriesNamed(name), named) << "the entry refused is gone from the log";
            EXPECT_TRUE(hand.until([] { return Tips::instance()->shownCount() == 0; }, 300));
            look(std::string("the entry of ") + name + " waiting for room");
            continue;
        }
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
    // The magic water store all but full: the sample's entries wait for room.
    EXPECT_GT(refused, 0) << "every entry fitted the stores";
}

// The mail box's rows and their buttons: a defence report's replay of a battle kept
// nowhere goes home through the curtain; its revenge opens the battle preparation, whose
// Cancel goes home; a mail's reward the stores cannot hold waits, with a word.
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
    // The stores cannot take the gift (500 crystal, 300 magic water, 20 gems) whole, the
    // magic water's being all but full: it waits, and the player is told of the first
    // that does not fit; nothing of it comes in (the economy's play-through takes it).
    const int32_t crystalRoom = capacityOf(kestrel::HashString("crystal").id()) - playerResource("crystal");
    const int32_t springRoom = capacityOf(kestrel::HashString("magicspring").id()) - playerResource("magicspring");
    ASSERT_LT(springRoom, 300);
    const std::string word =
        crystalRoom < 500 ? screen::format("TID_REWARD_NO_ROOM", {crystalRoom, translated("TID_GOODS_CRYSTAL")})
                          : screen::format("TID_REWARD_NO_ROOM", {springRoom, translated("TID_GOODS_MAGICSPRING")});
    ASSERT_TRUE(hand.tap(reward, 30));
    EXPECT_TRUE(skyfort::test::tipShown(word)) << "no word of the stores' room: " << [] {
               std::string shown;
               for (const wren::ui::Text* line : Tips::instance()->lines()) shown += "[" + line->getString() + "]";
               return shown;
           }();
    EXPECT_EQ(playerResource("Diamond"), gems) << "a part of the reward came in";
    EXPECT_TRUE(onScreen(reward)) << "the reward refused is offered no more";
    // The player reads the word before going on.
    EXPECT_TRUE(hand.until([] { return Tips::instance()->shownCount() == 0; }, 300));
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
    // Its age follows the program's clock: five minutes on, five minutes old.
    EXPECT_EQ(textOf(hand.find(row, "time")), translated("TID_TIME_SOON"));
    wait(5LL * 60 * 1000 * 1000);
    EXPECT_TRUE(ageWithin(sentWords(), 300, 305)) << "the message sent five minutes ago reads " << chatAge(sentWords());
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
    ASSERT_NO_FATAL_FAILURE(backHome(again, 120));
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
    int64_t stopped = 0;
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
        stopped = run.game.clock.micros();
        skyfort::test::expectKnownFaults(setting(), "adds", faults_);
        hand_ = nullptr;
    }
    // The next start, ten minutes later: the same trophies, gems, army and shield.
    Run again(*this, "adds");
    again.game.clock.setMicros(stopped + 10LL * 60 * 1000 * 1000);
    ASSERT_NO_FATAL_FAILURE(backHome(again, 0));
    EXPECT_EQ(skyfort::test::scriptNumber("UserManage.getMeRing"), rings);
    EXPECT_EQ(playerResource("Diamond"), gems);
    EXPECT_EQ(skyfort::test::scriptNumber("TroopMgr.numArmy"), army);
    EXPECT_TRUE(again.hand.until([&] { return homeText("ShieldNumber") != translated("TID_NOTHING"); }, 120))
        << "the shield is gone after a restart";
    EXPECT_EQ(homeText("ring_num"), std::to_string(rings));
    // The message sent before, read three minutes into this run: as old as the clock
    // says (sent five minutes before the end, ten minutes between the runs).
    wait(3LL * 60 * 1000 * 1000);
    ASSERT_TRUE(again.hand.tapIn("ChatState", "chat_cursor"));
    again.hand.frames(60);
    EXPECT_TRUE(ageWithin(sentWords(), 18 * 60, 20 * 60))
        << "the message sent before the restart reads " << chatAge(sentWords());
    hand_ = nullptr;
}

// ---- the economy: rewards once, prices within reach, energy, research --------------------

// The mail's gift (500 crystal, 300 magic water, 20 gems; mail.lua): collected once,
// into the stores, and kept with the account; after that it is offered no more.
void AddsUp::mailGift(bool offered) {
    PlayerHand& hand = *hand_;
    ASSERT_TRUE(hand.tapIn("HomeState", "mailButton"));
    auto* mail = dynamic_cast<MailState*>(hand.state("MailState"));
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(hand.tapIn("MailState", "btn_normal"));
    ASSERT_TRUE(hand.until([&] { return mail->list(MailState::kNormalTab) && !mail->list(MailState::kNormalTab)->getItems().empty(); }, 300));
    wren::ui::Widget* reward = nullptr;
    for (wren::ui::Widget* row : mail->list(MailState::kNormalTab)->getItems()) {
        wren::ui::Widget* button = hand.find(row, "reward");
        if (onScreen(button)) reward = button;
    }
    const int32_t crystal = playerResource("crystal");
    const int32_t spring = playerResource("magicspring");
    const int32_t gems = playerResource("Diamond");
    if (!offered) {
        EXPECT_EQ(reward, nullptr) << "the gift collected before is offered again";
        if (reward) hand.tap(reward, 30);
        EXPECT_EQ(playerResource("crystal"), crystal) << "the gift was taken twice";
        EXPECT_EQ(playerResource("Diamond"), gems) << "the gift was taken twice";
        look("the gift collected before");
        ASSERT_NO_FATAL_FAILURE(backCloses("MailState"));
        return;
    }
    ASSERT_NE(reward, nullptr) << "the gift is not offered";
    ASSERT_TRUE(hand.tap(reward, 30));
    EXPECT_EQ(playerResource("crystal"), crystal + 500);
    EXPECT_EQ(playerResource("magicspring"), spring + 300);
    EXPECT_EQ(playerResource("Diamond"), gems + 20);
    EXPECT_EQ(savedNumber("base.json", "gems"), gems + 20) << "the state keeps other gems";
    EXPECT_NE(saved("account.json").find("\"mailRewards\":[22]"), std::string::npos) << "the account keeps no gift collected";
    EXPECT_TRUE(skyfort::test::tipShown(translated("TID_ACHIEVEMENT_HAD_ACCEPTED"))) << "no word of the gift collected";
    look("the gift collected");
    ASSERT_NO_FATAL_FAILURE(backCloses("MailState"));
    // The player reads the word before going on.
    EXPECT_TRUE(hand.until([] { return Tips::instance()->shownCount() == 0; }, 300));
}

// The archers researched in the laboratory: the window's price and time are the
// record's, the price is paid, the time runs, and the level is the next one wherever
// it shows (the laboratory, the next research's window, the army in the state).
void AddsUp::research() {
    PlayerHand& hand = *hand_;
    const uint32_t archers = DataKeys::Archers;
    ASSERT_EQ(GameWorld::instance().objectLevel(archers), 0);
    ASSERT_NO_FATAL_FAILURE(select(buildingOf(DataKeys::Laboratory)));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_RESEARCH));
    auto* lab = dynamic_cast<LaboratoryWindow*>(BuildingPopWindow::findWindow(LaboratoryWindow::kWindowId));
    ASSERT_TRUE(lab && lab->unitTable());
    ssize_t index = -1;
    for (int32_t i = 0; i < lab->unitCount(); ++i) {
        if (lab->units()[size_t(i)] && lab->units()[size_t(i)]->id() == archers) index = i;
    }
    ASSERT_GE(index, 0) << "the laboratory offers no archers";
    const auto cellOf = [&]() -> wren::ui::Widget* {
        wren::extension::TableViewCell* cell = lab->unitTable()->cellAtIndex(index);
        return cell ? dynamic_cast<wren::ui::Widget*>(cell->getChildByName("cloneCell")) : nullptr;
    };
    ASSERT_NE(cellOf(), nullptr) << "the archers' cell does not show";
    EXPECT_EQ(textOf(hand.find(cellOf(), "level")), "1");
    look("the laboratory");
    ASSERT_TRUE(hand.tap(cellOf(), 20));
    auto* info = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
    ASSERT_TRUE(info && onScreen(info->panel())) << "the archers' research opens no window";
    const IDatabaseObject* record = GameWorld::instance().dateCenter()->data(archers);
    const int32_t cost = record::toInt(record, DataKeys::UpgradeCost, 0);
    const int32_t seconds = int32_t(record::number(record, DataKeys::UpgradeTimeH, 0) * 3600.0 + 0.5);
    ASSERT_GT(cost, 0) << "the research costs nothing";
    ASSERT_GT(seconds, 0) << "the research takes no time";
    wren::ui::Widget* upgrade = skyfort::test::shownNamed(info->panel(), "upgrade");
    ASSERT_NE(upgrade, nullptr);
    EXPECT_EQ(textOf(hand.find(upgrade, "resNum")), std::to_string(cost)) << "not the research's price";
    EXPECT_EQ(textOf(hand.find(hand.find(hand.find(info->panel(), "army_attributs"), "upgradeTime"), "time")),
              formatTimeSpan(seconds))
        << "not the research's time";
    look("the research asked");
    const int32_t crystal = playerResource("crystal");
    ASSERT_TRUE(hand.tap(upgrade, 20));
    EXPECT_EQ(playerResource("crystal"), crystal - cost) << "the research was not paid";
    EXPECT_NE(saved("base.json").find("\"running\""), std::string::npos) << "the state keeps no research";
    EXPECT_TRUE(lab->researching()) << "the laboratory shows no research";
    look("the research under way");
    // The game left running: half the time, and the research is under way still, its
    // time left counted down on the laboratory.
    wren::ui::Widget* timeLeft = hand.find(hand.find(lab->panel(), "UpgradeWindow"), "time");
    play(seconds / 2);
    EXPECT_EQ(GameWorld::instance().objectLevel(archers), 0) << "the research ended before its time";
    EXPECT_TRUE(lab->researching());
    const int32_t half = seconds - seconds / 2;
    EXPECT_TRUE(textOf(timeLeft) == formatTimeSpan(half) || textOf(timeLeft) == formatTimeSpan(half + 1))
        << "the laboratory shows " << textOf(timeLeft) << " left of " << formatTimeSpan(seconds);
    look("the research half way");
    // The rest of the time: the research ends by itself, the level is the next one.
    play(half + 2);
    EXPECT_EQ(GameWorld::instance().objectLevel(archers), 1) << "the research did not end with its time";
    EXPECT_EQ(playerResource("crystal"), crystal - cost) << "the research's end cost something";
    hand.frames(30);
    EXPECT_FALSE(lab->researching()) << "the laboratory still shows the research";
    ASSERT_NE(cellOf(), nullptr);
    EXPECT_EQ(textOf(hand.find(cellOf(), "level")), "2") << "the laboratory shows the old level";
    look("the research ended");
    // The next research asks for the next level's price.
    ASSERT_TRUE(hand.tap(cellOf(), 20));
    ASSERT_TRUE(onScreen(info->panel()));
    EXPECT_EQ(textOf(hand.find(skyfort::test::shownNamed(info->panel(), "upgrade"), "resNum")),
              std::to_string(record::toInt(record, DataKeys::UpgradeCost, 1)));
    EXPECT_EQ(textOf(hand.find(hand.find(info->panel(), "window"), "name")), screen::format("TID_BUILDING_UPGRADE_SHOW", {3}));
    look("the next research asked");
    // This one is finished with gems, a gem a minute left.
    const int32_t next = record::toInt(record, DataKeys::UpgradeCost, 1);
    const int32_t before = playerResource("crystal");
    ASSERT_TRUE(hand.tap(skyfort::test::shownNamed(info->panel(), "upgrade"), 20));
    EXPECT_EQ(playerResource("crystal"), before - next) << "the research was not paid";
    ASSERT_TRUE(lab->researching());
    const int32_t gems = playerResource("Diamond");
    wren::ui::Widget* fastDone = skyfort::test::shownNamed(lab->panel(), "fastDone");
    ASSERT_NE(fastDone, nullptr) << "the research offers no finish-now";
    ASSERT_TRUE(hand.tap(fastDone, 30));
    const int32_t left = int32_t(record::number(record, DataKeys::UpgradeTimeH, 1) * 3600.0 + 0.5);
    EXPECT_EQ(playerResource("Diamond"), gems - (left + 59) / 60) << "not a gem a minute left";
    EXPECT_EQ(GameWorld::instance().objectLevel(archers), 2) << "the research finished raised no level";
    hand.frames(30);
    EXPECT_EQ(textOf(hand.find(cellOf(), "level")), "3") << "the laboratory shows the old level";
    look("the research finished with gems");
    hand.back(30);
    deselect();
    // The army's archers are of the new level, in the state too.
    EXPECT_NE(saved("base.json").find("[\"Archers\",2,"), std::string::npos) << "the army's archers kept their level";
    EXPECT_EQ(saved("base.json").find("[\"Archers\",0,"), std::string::npos) << "archers of the old level stay";
}

// The world map opened from home, its energy line read.
void AddsUp::worldMap() {
    PlayerHand& hand = *hand_;
    ASSERT_NO_FATAL_FAILURE(openWorldMap());
    EXPECT_EQ(textOf(hand.find(hand.find(BigMapState::find()->root(), "energy"), "name")),
              screen::format("TID_STRENGTH_LOOK", {energyNow(), 100}))
        << "the world map shows other energy";
}

// The shop's energy refill, on the resource page.
wren::ui::Widget* AddsUp::energyOffer() {
    auto* shop = dynamic_cast<ShopState*>(hand_->state("ShopState"));
    if (!shop || !shop->tableView()) return nullptr;
    for (ssize_t i = 0; i < 8; ++i) {
        wren::extension::TableViewCell* cell = shop->tableView()->cellAtIndex(i);
        if (!cell || cell->getChildren().empty()) continue;
        auto* card = dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0));
        if (card && textOf(hand_->find(card, "title")) == translated("TID_ENERGY")) return card;
    }
    return nullptr;
}

// The world map's energy button: the imperial banquet's box, its hours and the energy
// it brings; its OK live only while a banquet is on that the player has not had. Served,
// its popup shows the energy it brings and its OK adds it, on the world map and in the
// state; the box asks no more for that banquet.
void AddsUp::banquetBox(bool served) {
    PlayerHand& hand = *hand_;
    ASSERT_TRUE(hand.tapIn("BigMapState", "btn_Enery", 40)) << "no energy button on the world map";
    ASSERT_TRUE(box() && box()->kind() == XMessageBox::kEnergy) << "the energy button asks nothing";
    EXPECT_EQ(textOf(hand.find(box()->panel(), "content1")), translated("TID_MESSAGE_HAVE_ENERGY"));
    EXPECT_EQ(textOf(hand.find(box()->panel(), "energyNum")), "X 100");
    wren::ui::Widget* ok = hand.find(box()->panel(), "btn_energy_sure");
    ASSERT_TRUE(onScreen(ok));
    const int32_t before = energyNow();
    if (!served) {
        EXPECT_FALSE(ok->isTouchEnabled()) << "the box serves a banquet that is not on";
        look("the banquet's box with none to serve");
        hand.tap(ok, 30);
        ASSERT_EQ(hand.state("PowState"), nullptr) << "the grey OK served a banquet";
        EXPECT_EQ(energyNow(), before);
        ASSERT_TRUE(hand.tap(hand.find(box()->panel(), "btn_energy_close"), 30));
        EXPECT_EQ(box(), nullptr) << "the box's close leaves it up";
        return;
    }
    EXPECT_TRUE(ok->isTouchEnabled()) << "the banquet that is on is not served";
    look("the banquet's box");
    ASSERT_TRUE(hand.tap(ok, 40));
    ASSERT_TRUE(hand.until([&] { return hand.state("PowState") != nullptr; }, 60)) << "the OK served nothing";
    hand.frames(40);
    EXPECT_EQ(textOf(hand.find(hand.screen("PowState"), "energyBar_text")), screen::format("TID_STRENGTH", {100}));
    look("the banquet served");
    ASSERT_TRUE(hand.tapIn("PowState", "bt_sure", 40));
    EXPECT_EQ(hand.state("PowState"), nullptr) << "the banquet's popup stays";
    EXPECT_EQ(energyNow(), before + 100) << "the banquet brought other energy than it showed";
    EXPECT_EQ(savedNumber("base.json", "now"), before + 100) << "the state keeps other energy";
    EXPECT_EQ(textOf(hand.find(hand.find(BigMapState::find()->root(), "energy"), "name")),
              screen::format("TID_STRENGTH_LOOK", {before + 100, 100}))
        << "the world map shows other energy";
    // Had once: the box asks no more for this banquet.
    ASSERT_NO_FATAL_FAILURE(banquetBox(false));
}

// The spell factory's spells made, as its window lists them: each entry's kind, and its
// count and level as shown.
void AddsUp::readySpells(std::vector<std::string>& shown) {
    PlayerHand& hand = *hand_;
    shown.clear();
    ASSERT_NO_FATAL_FAILURE(select(buildingOf(DataKeys::MagicAssociation)));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_CREATE_SPELLS));
    auto* window = dynamic_cast<CreateSpellWindow*>(BuildingPopWindow::findWindow(CreateSpellWindow::kWindowId));
    ASSERT_TRUE(window && onScreen(window->panel()) && window->readyTable()) << "no spell factory's window";
    hand.frames(10);
    for (size_t i = 0; i < window->readySpells().size(); ++i) {
        wren::extension::TableViewCell* cell = window->readyTable()->cellAtIndex(ssize_t(i));
        ASSERT_TRUE(cell && !cell->getChildren().empty()) << "the spell made " << i << " is not drawn";
        auto* content = dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0));
        ASSERT_TRUE(onScreen(content)) << "the spell made " << i << " does not show";
        shown.push_back(std::to_string(window->readySpells()[i].id) + " " + textOf(hand.find(content, "num")) +
                        " level " + textOf(hand.find(content, "level")));
    }
    look("the spells made");
    hand.back(30);
    deselect();
}

// A healing made in the spell factory: paid, made in its time, and listed with the
// spells made; one more than the factory's room is refused.
void AddsUp::spellMade() {
    PlayerHand& hand = *hand_;
    std::vector<std::string> before;
    ASSERT_NO_FATAL_FAILURE(readySpells(before));
    ASSERT_FALSE(before.empty()) << "the sample's spells made are not listed";
    ASSERT_NO_FATAL_FAILURE(select(buildingOf(DataKeys::MagicAssociation)));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_CREATE_SPELLS));
    auto* window = dynamic_cast<CreateSpellWindow*>(BuildingPopWindow::findWindow(CreateSpellWindow::kWindowId));
    ASSERT_TRUE(window && onScreen(window->panel()));
    ssize_t index = -1;
    for (int32_t i = 0; i < window->unitCount(); ++i) {
        if (window->units()[size_t(i)] && window->units()[size_t(i)]->id() == DataKeys::HealingSpell) index = i;
    }
    ASSERT_GE(index, 0) << "the spell factory offers no healing";
    const IDatabaseObject* record = GameWorld::instance().dateCenter()->data(DataKeys::HealingSpell);
    const std::string resource = record::cell(record, DataKeys::BuildingResouce, 0).asString();
    const int32_t price = record::toInt(record, DataKeys::BuildingCost, 0);
    const int32_t stores = playerResource(resource.c_str());
    ASSERT_TRUE(hand.tap(window->cellContent(index), 20)) << "the healing's cell does not show";
    EXPECT_EQ(playerResource(resource.c_str()), stores - price) << "the healing was not paid";
    // That one fills the factory's room: another is refused, and costs nothing.
    ASSERT_TRUE(hand.tap(window->cellContent(index), 20));
    EXPECT_EQ(playerResource(resource.c_str()), stores - price) << "a spell past the factory's room was paid";
    EXPECT_TRUE(skyfort::test::tipShown(translated("TID_SPELLS_FULL"))) << "no word of the factory's room";
    // The game left running while the spell is made.
    play(25);
    hand.back(30);
    deselect();
    std::vector<std::string> after;
    ASSERT_NO_FATAL_FAILURE(readySpells(after));
    EXPECT_NE(after, before) << "the healing made is not listed";
    EXPECT_NE(saved("base.json").find("\"HealingSpell\",0,2]"), std::string::npos)
        << "the state keeps no second healing";
}

// Energy spent by what shows its cost (the opponent search 3, the preparation's next
// opponent 3) and bought in the shop (+100 for 12 gems); the figure the same on the
// world map, in the state and after each. Common mode puts the trophies it shows at stake.
void AddsUp::energy() {
    PlayerHand& hand = *hand_;
    ASSERT_NO_FATAL_FAILURE(worldMap());
    const int32_t start = energyNow();
    ASSERT_GE(start, 6);
    BigMapState* map = BigMapState::find();
    // The town's attack shows its cost over the energy there is.
    tapTown(kAttackedTown, 10);
    ASSERT_TRUE(onScreen(map->tipDialog())) << "no town dialog";
    EXPECT_EQ(textOf(hand.find(hand.find(map->tipDialog(), "Attack"), "cast")), "6/" + std::to_string(start));
    look("the town's attack and its energy");
    // The search's common mode: its cost, and what it says of the trophies.
    ASSERT_TRUE(hand.tapIn("BigMapState", "BtnOnLine"));
    wren::ui::Widget* search = hand.screen("BigMapMatchState");
    ASSERT_NE(search, nullptr);
    wren::ui::Widget* common = hand.find(search, "btn_search_normal");
    EXPECT_EQ(textOf(hand.find(common, "label_costNum")), "3");
    EXPECT_EQ(textOf(hand.find(hand.find(search, "bg_down_search_notice"), "notice3")), translated("TID_ORDINARY_INFO_3"));
    look("the common mode");
    ASSERT_TRUE(hand.tap(common, 1));
    ASSERT_TRUE(hand.reach("WarState")) << "the search found no opponent";
    auto* war = dynamic_cast<EmbattleState*>(hand.state("WarState"));
    EXPECT_EQ(energyNow(), start - 3) << "the search cost no energy";
    EXPECT_EQ(savedNumber("base.json", "now"), start - 3) << "the state keeps other energy";
    EXPECT_EQ(textOf(war->widget("cost_coin")), "3");
    // What the preparation puts at stake is what the battle gives (attack()).
    EXPECT_EQ(textOf(hand.find(war->widget("enemyinfo"), "win")), std::to_string(kRingsWon));
    EXPECT_EQ(textOf(hand.find(war->widget("enemyinfo"), "faild")), std::to_string(kRingsLost));
    // The researched archers go into battle at their level.
    bool archers = false;
    for (const TroopEntry& entry : war->troopTable().entries()) {
        if (entry.type == DataKeys::Archers) {
            archers = true;
            EXPECT_EQ(entry.level, GameWorld::instance().objectLevel(DataKeys::Archers)) << "archers of another level";
        }
    }
    EXPECT_TRUE(archers) << "no archers on the troop strip";
    look("the preparation's cost and stakes");
    // The next opponent costs a search again.
    ASSERT_TRUE(hand.tap(war->widget("Button_Search"), 1));
    ASSERT_TRUE(hand.until([&] { return !PlayerHand::curtainDown() && war->isActive(); }, 900));
    hand.frames(30);
    EXPECT_EQ(energyNow(), start - 6) << "the next opponent cost no energy";
    ASSERT_TRUE(hand.tap(war->widget("Button_Cancel"), 1));
    ASSERT_TRUE(hand.reach("HomeState"));
    // Back on the world map (a point may have come back meanwhile: one each five minutes).
    ASSERT_NO_FATAL_FAILURE(worldMap());
    const int32_t left = energyNow();
    EXPECT_GE(left, start - 6);
    EXPECT_LE(left, start - 6 + 3);
    // The refill bought in the shop.
    ASSERT_TRUE(hand.tapIn("BigMapState", "Button_addGems"));
    ASSERT_NE(hand.state("ShopState"), nullptr) << "no shop from the world map";
    ASSERT_TRUE(hand.tapIn("ShopState", "btn_res")) << "no resource page";
    wren::ui::Widget* offer = energyOffer();
    ASSERT_NE(offer, nullptr) << "the shop offers no energy";
    // The offer dragged to the middle of the carousel, where a card takes a tap.
    auto* shop = dynamic_cast<ShopState*>(hand.state("ShopState"));
    const wren::Vec2 from = SampleGame::centreOf(offer);
    const wren::Vec2 middle = SampleGame::centreOf(shop->tableView());
    hand.drag(PlayerHand::line(from, wren::Vec2(middle.x, from.y), 10));
    hand.frames(90);
    offer = energyOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(textOf(hand.find(offer, "num_gems")), "12");
    EXPECT_EQ(textOf(hand.find(offer, "content")), screen::format("TID_SHOP_ENERGY_CONTENT", {100}));
    EXPECT_EQ(textOf(hand.find(offer, "tips")), screen::format("TID_BUY_MORE_STRENGTH", {3}));
    const int32_t gems = playerResource("Diamond");
    ASSERT_TRUE(hand.tap(offer, 30));
    EXPECT_EQ(playerResource("Diamond"), gems - 12) << "the refill cost no gems";
    EXPECT_EQ(energyNow(), left + 100) << "the refill brought no energy";
    EXPECT_EQ(savedNumber("base.json", "now"), left + 100);
    offer = energyOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(textOf(hand.find(offer, "tips")), translated("TID_BUY_ENERGY_TWICE")) << "the shop counts the refills left wrong";
    look("energy bought");
    ASSERT_NO_FATAL_FAILURE(backCloses("ShopState", "BigMapState"));
    hand.frames(10);
    EXPECT_EQ(textOf(hand.find(hand.find(map->root(), "energy"), "name")),
              screen::format("TID_STRENGTH_LOOK", {left + 100, 100}))
        << "the world map shows other energy";
    // The town's attack costs what its dialog shows, as its preparation opens: no search
    // for another opponent there.
    tapTown(kAttackedTown, 10);
    ASSERT_TRUE(onScreen(map->tipDialog())) << "no town dialog";
    EXPECT_EQ(textOf(hand.find(hand.find(map->tipDialog(), "Attack"), "cast")), "6/" + std::to_string(left + 100));
    ASSERT_TRUE(hand.tap(hand.find(map->tipDialog(), "Attack"), 1));
    ASSERT_TRUE(hand.reach("WarState")) << "the town's attack opens no battle preparation";
    war = dynamic_cast<EmbattleState*>(hand.state("WarState"));
    ASSERT_NE(war, nullptr);
    EXPECT_EQ(energyNow(), left + 100 - 6) << "the town's attack cost no energy";
    EXPECT_EQ(savedNumber("base.json", "now"), left + 100 - 6) << "the state keeps other energy";
    EXPECT_FALSE(onScreen(war->widget("Button_Search"))) << "the town's attack offers another opponent";
    look("the town's attack prepared");
    ASSERT_TRUE(hand.tap(war->widget("Button_Cancel"), 1));
    ASSERT_TRUE(hand.reach("HomeState"));
}

// Too little energy: the search and the town's attack are refused with a word, and
// nothing is spent.
void AddsUp::energyRefused() {
    PlayerHand& hand = *hand_;
    ASSERT_NO_FATAL_FAILURE(worldMap());
    ASSERT_EQ(energyNow(), 2);
    ASSERT_TRUE(hand.tapIn("BigMapState", "BtnOnLine"));
    ASSERT_TRUE(hand.tapIn("BigMapMatchState", "btn_search_normal", 60));
    EXPECT_TRUE(skyfort::test::tipShown(translated("TID_USER_LOW_ENERGY"))) << "no word of the energy";
    EXPECT_EQ(hand.state("WarState"), nullptr) << "a search without the energy";
    EXPECT_EQ(energyNow(), 2);
    look("a search without the energy");
    ASSERT_TRUE(hand.tapIn("BigMapMatchState", "btn_close"));
    BigMapState* map = BigMapState::find();
    tapTown(kAttackedTown, 60);
    ASSERT_TRUE(onScreen(map->tipDialog())) << "no town dialog";
    EXPECT_EQ(textOf(hand.find(hand.find(map->tipDialog(), "Attack"), "cast")), "6/2");
    ASSERT_TRUE(hand.tap(hand.find(map->tipDialog(), "Attack"), 30));
    EXPECT_TRUE(skyfort::test::tipShown(translated("TID_USER_LOW_ENERGY"))) << "no word of the energy";
    hand.frames(30);
    EXPECT_FALSE(PlayerHand::curtainDown()) << "an attack without the energy";
    EXPECT_EQ(hand.state("WarState"), nullptr) << "an attack without the energy";
    EXPECT_EQ(energyNow(), 2);
    look("an attack without the energy");
    ASSERT_TRUE(hand.tapIn("BigMapState", "BtnBackTown", 1));
    ASSERT_TRUE(hand.reach("HomeState"));
}

// The sample's town hall upgrade cancelled: its cost given back, less what the stores
// cannot hold, which the player is told before; the work goes on unless the player
// cancels all the same.
void AddsUp::cancelHallUpgrade() {
    PlayerHand& hand = *hand_;
    GameObject* hall = buildingOf(DataKeys::TownHall);
    ASSERT_EQ(hall->getStatus(), uint32_t(STATUS_UPGRADE)) << "the sample's upgrade is not under way";
    const IDatabaseObject* record = GameWorld::instance().dateCenter()->data(DataKeys::TownHall);
    const int32_t cost = record::toInt(record, DataKeys::BuildingCost, hall->level() + 1);
    const int32_t crystal = playerResource("crystal");
    const int32_t cap = capacityOf(kestrel::HashString("crystal").id());
    ASSERT_GT(crystal + cost, cap) << "the refund fits: nothing to tell";
    const auto prompt = [&]() { return dynamic_cast<SystemPromptState*>(hand.state("SystemPromptState")); };
    for (const char* answer : {"close", "sure"}) {
        SCOPED_TRACE(answer);
        ASSERT_NO_FATAL_FAILURE(select(hall));
        ASSERT_NO_FATAL_FAILURE(barButton(OP_CANCEL));
        ASSERT_TRUE(prompt() && prompt()->isDialogForm()) << "the refund lost is not told";
        const std::string name = translated("TID_GOODS_CRYSTAL");
        EXPECT_EQ(textOf(hand.find(prompt()->noticeWindow(), "content")),
                  screen::format("TID_REFUND_NO_ROOM", {cap - crystal, cost, name}));
        EXPECT_EQ(playerResource("crystal"), crystal) << "given back before the player answered";
        look("the refund told");
        ASSERT_TRUE(hand.tapIn("SystemPromptState", answer, 30));
        EXPECT_EQ(prompt(), nullptr) << "the question stays";
        deselect();
    }
    EXPECT_NE(hall->getStatus(), uint32_t(STATUS_UPGRADE)) << "the upgrade goes on";
    EXPECT_EQ(playerResource("crystal"), cap) << "not what the stores could take back";
    EXPECT_EQ(savedNumber("base.json", "crystal"), cap);
    EXPECT_EQ(homeText("WorkerNumber"), "2/2") << "the builder stays at work";
    // The crystal store full: the day's login reward waits, and the player is told why.
    ASSERT_NO_FATAL_FAILURE(loginReward(false));
    // The upgrade again, at the price the stores can pay: paid whole.
    ASSERT_NO_FATAL_FAILURE(select(hall));
    ASSERT_NO_FATAL_FAILURE(barButton(OP_UPGRADE_TOWNHALL));
    auto* window = dynamic_cast<InfoWindow*>(BuildingPopWindow::findWindow(InfoWindow::kWindowId));
    ASSERT_TRUE(window);
    wren::ui::Widget* upgrade = skyfort::test::shownNamed(window->panel(), "upgrade");
    EXPECT_EQ(textOf(hand.find(upgrade, "resNum")), std::to_string(cost));
    look("the town hall's upgrade within reach");
    ASSERT_TRUE(hand.tap(upgrade, 20));
    EXPECT_EQ(hall->getStatus(), uint32_t(STATUS_UPGRADE));
    EXPECT_EQ(playerResource("crystal"), cap - cost);
    deselect();
    // Room again: the reward comes in.
    ASSERT_NO_FATAL_FAILURE(loginReward(true));
}

// The day's login reward tapped: taken into the stores when they hold it (and kept with
// the account), refused with a word otherwise, waiting as it was.
void AddsUp::loginReward(bool room) {
    PlayerHand& hand = *hand_;
    ASSERT_TRUE(hand.tapIn("HomeState", "btn_Login_reward")) << "no login reward's button";
    wren::ui::Widget* reward = nullptr;
    for (wren::ui::Widget* button : skyfort::test::allNamed(hand.screen("GameActivityState"), "reward")) {
        if (onScreen(button) && button->isTouchEnabled()) reward = button;
    }
    ASSERT_NE(reward, nullptr) << "no day's reward waits";
    const int32_t crystal = playerResource("crystal");
    ASSERT_TRUE(hand.tap(reward, 10));
    if (room) {
        EXPECT_GT(playerResource("crystal"), crystal) << "the login reward added nothing";
        EXPECT_NE(saved("account.json").find("\"loginReward\""), std::string::npos) << "the account keeps no reward";
        look("the login reward taken");
    } else {
        const int32_t cap = capacityOf(kestrel::HashString("crystal").id());
        EXPECT_TRUE(skyfort::test::tipShown(screen::format(
            "TID_REWARD_NO_ROOM", {cap - crystal, translated("TID_GOODS_CRYSTAL")})))
            << "no word of the stores' room";
        EXPECT_EQ(playerResource("crystal"), crystal);
        EXPECT_EQ(saved("account.json").find("\"loginReward\""), std::string::npos) << "a reward refused is kept as taken";
        EXPECT_TRUE(reward->isTouchEnabled()) << "the reward refused waits no more";
        // The window looked at once the words are read (the orange tips over the grey
        // rows are the tips' own look).
        EXPECT_TRUE(hand.until([] { return Tips::instance()->shownCount() == 0; }, 300));
        look("the login reward refused");
    }
    ASSERT_NO_FATAL_FAILURE(backCloses("GameActivityState"));
    EXPECT_TRUE(hand.until([] { return Tips::instance()->shownCount() == 0; }, 300));
}

// Every price a window or the shop asks, each level of each record of the camp's
// tables (building, upgrade, training, research), fits the stores: the player can pay
// it once the stores are filled.
TEST_P(AddsUp, EveryPriceFitsTheStores) {
    Run run(*this, "prices");
    ASSERT_TRUE(run.game.started);
    ASSERT_NO_FATAL_FAILURE(campChoice(race()));
    const DataCenter* data = GameWorld::instance().dateCenter();
    ASSERT_NE(data, nullptr);
    const auto capacity = [this](uint32_t resource) { return capacityOf(resource); };
    // The buildings by class, and the troops and spells the laboratory researches.
    std::set<uint32_t> ids;
    for (int32_t classIndex = 0; classIndex < 16; ++classIndex) {
        for (uint32_t id : data->idsOfClass(classIndex)) ids.insert(id);
    }
    const DataCenter* shared = GameWorld::instance().shareDataCenter();
    ASSERT_NE(shared, nullptr);
    for (const auto* table : {&shared->troopTable(), &shared->spellTable()}) {
        for (const auto& [level, entries] : *table) {
            for (const ObjectStore& entry : entries) ids.insert(entry.id);
        }
    }
    size_t priced = 0;
    size_t researched = 0;
    {
        for (uint32_t id : ids) {
            const IDatabaseObject* record = data->data(id);
            if (!record) continue;
            const uint32_t resource = record::id(record::cell(record, DataKeys::BuildingResouce, 0));
            if (resource != kestrel::HashString("crystal").id() && resource != kestrel::HashString("magicspring").id()) {
                continue;
            }
            const int32_t levels = std::max(1, record::toInt(record, DataKeys::MaxLevel, 0));
            for (int32_t level = 0; level < levels; ++level) {
                for (uint32_t column : {uint32_t(DataKeys::BuildingCost), uint32_t(DataKeys::UpgradeCost)}) {
                    if (!record::has(record, column, level)) continue;
                    ++priced;
                    if (column == uint32_t(DataKeys::UpgradeCost)) ++researched;
                    EXPECT_LE(record::toInt(record, column, level), capacity(resource))
                        << "record " << id << " level " << level + 1 << ": beyond the stores";
                }
            }
        }
    }
    EXPECT_GT(priced, 10u) << "the tables price nothing";
    EXPECT_GT(researched, 4u) << "no research is priced";
    hand_ = nullptr;
}

// The economy adds up: the mail's gift taken once, after a restart too; research that
// is paid, runs its time and raises the level the battle takes; energy spent by the
// search and the next opponent, bought in the shop, refused when short; the sample's
// town hall upgrade cancelled with the refund the stores cannot hold told first.
TEST_P(AddsUp, TheEconomyAddsUpAfterARestartToo) {
    int32_t crystal = 0;
    int32_t gems = 0;
    int32_t energyLeft = 0;
    std::vector<std::string> spells;
    {
        Run run(*this, "economy");
        ASSERT_TRUE(run.game.started);
        ASSERT_NO_FATAL_FAILURE(campChoice(race()));
        ASSERT_NO_FATAL_FAILURE(tutorial());
        ASSERT_NO_FATAL_FAILURE(mailGift(true));
        ASSERT_NO_FATAL_FAILURE(research());
        ASSERT_NO_FATAL_FAILURE(spellMade());
        ASSERT_NO_FATAL_FAILURE(readySpells(spells));
        ASSERT_NO_FATAL_FAILURE(energy());
        ASSERT_NO_FATAL_FAILURE(cancelHallUpgrade());
        crystal = playerResource("crystal");
        gems = playerResource("Diamond");
        energyLeft = energyNow();
        skyfort::test::expectKnownFaults(setting(), "economy", faults_);
        hand_ = nullptr;
    }
    {
        Run again(*this, "economy");
        ASSERT_NO_FATAL_FAILURE(backHome(again, 60));
        // The notices the start opens, put away as a player does.
        ASSERT_NO_FATAL_FAILURE(homeAfterCourse());
        EXPECT_EQ(playerResource("crystal"), crystal);
        EXPECT_EQ(playerResource("Diamond"), gems);
        EXPECT_GE(energyNow(), energyLeft) << "the energy is not kept";
        EXPECT_EQ(GameWorld::instance().objectLevel(DataKeys::Archers), 2) << "the research is not kept";
        // The spells made, the healing among them, are listed as they were.
        std::vector<std::string> kept;
        ASSERT_NO_FATAL_FAILURE(readySpells(kept));
        EXPECT_EQ(kept, spells) << "the spells made are not kept";
        ASSERT_NO_FATAL_FAILURE(mailGift(false));
        skyfort::test::expectKnownFaults(setting(), "economy", faults_);
        hand_ = nullptr;
    }
    // Two points of energy left: too few for a search or an attack.
    const std::string state = saved("base.json");
    ASSERT_TRUE(kestrel::test::TestFolders::get().writeWritable(
        "base.json", std::regex_replace(state, std::regex("\"now\":[0-9]+"), "\"now\":2")));
    Run short_(*this, "economy");
    ASSERT_NO_FATAL_FAILURE(backHome(short_, 60));
    ASSERT_NO_FATAL_FAILURE(homeAfterCourse());
    ASSERT_NO_FATAL_FAILURE(energyRefused());
    skyfort::test::expectKnownFaults(setting(), "economy", faults_);
    hand_ = nullptr;
}

// The imperial banquet: its box says when it is served and what it brings; out of its
// hours its OK is grey and serves nothing; at its hours it is served once, and had it
// stays after a restart.
TEST_P(AddsUp, TheBanquetIsServedAtItsHoursOnce) {
    {
        Run run(*this, "banquet");
        ASSERT_TRUE(run.game.started);
        ASSERT_NO_FATAL_FAILURE(atLocalHour(run.game, 10));
        ASSERT_NO_FATAL_FAILURE(campChoice(race()));
        ASSERT_NO_FATAL_FAILURE(tutorial());
        ASSERT_NO_FATAL_FAILURE(openWorldMap());
        ASSERT_NO_FATAL_FAILURE(banquetBox(false));
        skyfort::test::expectKnownFaults(setting(), "banquet", faults_);
        hand_ = nullptr;
    }
    for (const bool served : {true, false}) {
        SCOPED_TRACE(served ? "the banquet on" : "the banquet had, after a restart");
        Run again(*this, "banquet");
        ASSERT_NO_FATAL_FAILURE(atLocalHour(again.game, 12));
        ASSERT_NO_FATAL_FAILURE(backHome(again, 60));
        ASSERT_NO_FATAL_FAILURE(homeAfterCourse());
        ASSERT_NO_FATAL_FAILURE(openWorldMap());
        ASSERT_NO_FATAL_FAILURE(banquetBox(served));
        skyfort::test::expectKnownFaults(setting(), "banquet", faults_);
        hand_ = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndCamps, AddsUp,
                         testing::Values(Player{"ZHO", MANKIND}, Player{"ENG", ORC}),
                         [](const testing::TestParamInfo<Player>& info) {
                             return std::string(info.param.language) + (info.param.race == ORC ? "Orc" : "Mankind");
                         });

}  // namespace
