// A returning player who leaves the game alone while the raider's attacks come, played
// as in PlayThrough_test.cpp by taps and keys alone, on a clock the test moves (the
// program's wall clock, which the scripts read too): an attack's countdown goes on over
// a restart and, waited out on the home screen, the attack is fought without the player
// and told within a second of its end; one waited out on the world map is told once the
// player is home; one whose time ran out while the program was stopped is told as it
// starts; one whose time runs out while a building's window is open waits for it to
// close. Each is fought once, for real, unseen: the battle log lists it once with the
// result the fight gave, the stores and the trophies lose what it took, the mail box's
// defence tab has its report, and its replay (from the battle log and the mail box, the
// speed pressed at other ticks) goes tick for tick as it was fought. Then "Defend now":
// the defence on the base to its result panel, the player's side of it on the banner,
// replayed from the result panel, the battle log and the mail box, the speed pressed at
// other ticks each time, tick for tick as it was fought, each replay ending on what the
// result panel showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/battle/ReplayState.h"
#include "src/state/production/LaboratoryWindow.h"
#include "src/state/social/MailState.h"
#include "tests/src/app/PlayerSteps.h"
#include "wren/text/Label.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/TextBMFont.h"

namespace {

using namespace skyfort::test::play;

// The announced attack's raider and the trophies at stake (world/defence.lua,
// battle.lua); the countdown it gives.
const char* const kRaider = "Greywolf";
constexpr int32_t kRingsAtStake = 8;
constexpr int64_t kCountdownSeconds = 1500;
constexpr int64_t kSecond = 1000 * 1000;
// The attack comes 20 s after the base is loaded.
constexpr int64_t kAnnounce = 21 * kSecond;
// A fought defence's report carries this above its place among the defences kept.
constexpr int kReported = 3000;

struct Attack {
    int64_t id = 0;
    int64_t arrives = 0;
};

// A battle as its ticks went: their digests by the battle clock, and the result of its
// last running tick (stars, destruction, crystal and magic water taken).
struct Fought {
    FightDigests digests;
    int32_t stars = -1;
    int32_t percent = 0;
    int32_t crystal = 0;
    int32_t spring = 0;
    int32_t rings() const { return stars > 0 ? -kRingsAtStake : kRingsAtStake; }
};

// From the next tick on, until stopDigests().
void recordFight(Fought& fought) {
    FightModel::instance().setTickEndHook([&fought] {
        fought.digests[VideoMgr::instance().clock] = fightDigest();
        if (FightModel::instance().getState() != FightModel::kStateRunning) return;
        fought.stars = FightResult::instance().stars;
        fought.percent = static_cast<int32_t>(FightResult::instance().percentage());
        if (const BattleCenter* centre = GameWorld::instance().battleCenter()) {
            fought.crystal = centre->harriedResouce(kestrel::HashString("crystal").id());
            fought.spring = centre->harriedResouce(kestrel::HashString("magicspring").id());
        }
    });
}

class PlayThroughDefences : public PlayerSteps, public testing::WithParamInterface<const char*> {
protected:
    const char* language() const override { return GetParam(); }
    static kestrel::test::TestFolders& folders() { return kestrel::test::TestFolders::get(); }

    void SetUp() override {
        PlayerSteps::SetUp();
        if (IsSkipped()) return;
        if (setting().languageIndex() != 1) {
            ASSERT_TRUE(folders().writeWritable(".settings", setting().settingsFile()));
        }
        ASSERT_TRUE(folders().writeWritable("account.json", "{\"camp\":1}"));
    }

    // One start of the program, its clock set on from where the last one stopped.
    struct Run {
        Run(PlayThroughDefences& test, int64_t startMicros, const char* name = "defences")
            : check(skyfort::test::gameScreenNamer(name), skyfort::test::gameForeignText(),
                    skyfort::test::gameFloatingTips()),
              game(folders().writable(), wren::Size(float(test.setting().width), float(test.setting().height))),
              hand(game) {
            check.setResourcePictures(skyfort::test::gameResourcePictures());
            // The clock set on before the scripts start, and a frame for the timers to see it.
            if (game.started && startMicros > game.clock.micros()) {
                game.clock.setMicros(startMicros);
                game.frame();
            }
            test.hand_ = &hand;
            test.check_ = &check;
        }
        skyfort::test::ScreenCheck check;
        SampleGame game;
        PlayerHand hand;
    };

    int64_t now() const { return hand_->game().clock.micros(); }
    // The time passes with the game left as it is.
    void wait(int64_t micros) {
        hand_->game().clock.advanceMicros(micros);
        hand_->frames(60);
    }
    static XMessageBox* box() {
        XMessageBox* box = XMessageBox::instance();
        return box && box->isActive() && box->root() ? box : nullptr;
    }

    // The returning player's start: straight home, the news and the login reward put away.
    void home() {
        PlayerHand& hand = *hand_;
        ASSERT_TRUE(hand.game().reachBoot());
        ASSERT_TRUE(hand.reach("HomeState", 120)) << "a returning player does not go straight home";
        ASSERT_NO_FATAL_FAILURE(closeNotices(60));
        look("home");
    }
    // The news and the login reward of the first home entry, put away by their buttons
    // when they come within `frames`.
    void closeNotices(int frames) {
        PlayerHand& hand = *hand_;
        for (const auto& [name, close] : {std::pair{"GameActivityNoticeState", "Button_6"},
                                          std::pair{"GameActivityState", "close"}}) {
            if (hand.until([&] { return hand.state(name) != nullptr; }, frames)) {
                ASSERT_TRUE(hand.tapIn(name, close)) << "no way to close " << name;
            }
        }
    }

    // The attack the sample state keeps as coming; id 0 for none.
    static Attack kept() {
        Attack attack;
        const std::string state = folders().readWritable("base.json");
        std::smatch object;
        if (!std::regex_search(state, object, std::regex("\"attack\":\\{([^}]*)\\}"))) return attack;
        const std::string fields = object[1];
        std::smatch field;
        if (std::regex_search(fields, field, std::regex("\"id\":([0-9]+)"))) attack.id = std::stoll(field[1]);
        if (std::regex_search(fields, field, std::regex("\"arrives\":([0-9]+)"))) attack.arrives = std::stoll(field[1]);
        return attack;
    }
    static bool fought(int64_t id) {
        return folders().readWritable("base.json").find("\"defended\":" + std::to_string(id)) != std::string::npos;
    }

    wren::ui::Widget* warning() const {
        wren::ui::Widget* shown = hand_->find(hand_->screen("DefendTimeState"), "defense_time");
        return onScreen(shown) ? shown : nullptr;
    }
    // The warning's countdown against the seconds left by the clock (a second's slack: the
    // screens count on from when they heard of it).
    void countdownShows(const Attack& attack) {
        ASSERT_TRUE(hand_->until([&] { return warning() != nullptr; }, 120)) << "no attack's warning";
        const int left = int(attack.arrives - now() / kSecond);
        const std::string shown = textOf(hand_->find(warning(), "countdown"));
        EXPECT_TRUE(shown == formatClock(left) || shown == formatClock(left - 1) || shown == formatClock(left + 1))
            << "the countdown shows " << shown << " with " << left << " s left";
    }

    // Home again while the attack comes: its warning and the battle log's tab show.
    void sidePanelsShow(const std::string& way) {
        SCOPED_TRACE(way);
        PlayerHand& hand = *hand_;
        ASSERT_TRUE(hand.reach("HomeState")) << "not home";
        EXPECT_TRUE(hand.until([&] { return warning() != nullptr; }, 120)) << "no attack's warning at home";
        wren::ui::Widget* tab = hand.find(hand.screen("BattleInfoState"), "Button_trophies");
        const float right = wren::Director::getInstance()->getWinSize().width;
        EXPECT_TRUE(hand.until([&] {
            return onScreen(tab) && tab->convertToWorldSpace(wren::Vec2(0, 0)).x < right - 10.0f;
        }, 120)) << "no battle log's tab at home";
        // The world map's flag fades in as the home screen opens: looked at once it shows.
        wren::ui::Widget* flag = hand.find(hand.screen("HomeState"), "BtnGoManor");
        hand.until([&] { return flag && flag->isTouchEnabled(); }, 120);
        look("home by " + way);
    }
    // The world map's flag, once it takes a tap: the world map up, its way home open to a
    // tap.
    void toTheWorldMap() {
        PlayerHand& hand = *hand_;
        wren::ui::Widget* flag = hand.find(hand.screen("HomeState"), "BtnGoManor");
        ASSERT_TRUE(hand.until([&] { return flag && flag->isTouchEnabled() && !PlayerHand::curtainDown(); }, 300))
            << "the world map's flag takes no tap";
        ASSERT_TRUE(hand.tap(flag, 1)) << "no world map's flag";
        ASSERT_TRUE(hand.until([&] {
            wren::ui::Widget* back = hand.find(hand.screen("BigMapState"), "BtnBackTown");
            return back && back->isTouchEnabled() && !PlayerHand::curtainDown();
        }, 600)) << "no world map";
    }
    // Every way home while the attack comes: the research window's X, the back key on
    // it, the world map's Home.
    void waysHome() {
        PlayerHand& hand = *hand_;
        for (const bool byKey : {false, true}) {
            ASSERT_NO_FATAL_FAILURE(select(buildingOf(DataKeys::Laboratory)));
            ASSERT_NO_FATAL_FAILURE(barButton(OP_RESEARCH));
            BuildingPopWindow* window = BuildingPopWindow::findWindow(LaboratoryWindow::kWindowId);
            ASSERT_TRUE(window && onScreen(window->panel())) << "Research opens no window";
            if (byKey) {
                hand.back(40);
            } else {
                ASSERT_TRUE(hand.tap(skyfort::test::shownNamed(window->panel(), "close"), 40)) << "no X";
            }
            EXPECT_FALSE(onScreen(window->panel())) << "the research window stays";
            ASSERT_NO_FATAL_FAILURE(sidePanelsShow(byKey ? "the back key" : "the research window's X"));
            // The X leaves the laboratory selected: a second tap lets it go.
            if (GameObject* selected = GameController::instance().dragController().selected()) {
                hand.game().tap(onBase(selected->scenePosition()));
                hand.frames(30);
            }
            EXPECT_EQ(GameController::instance().dragController().selected(), nullptr);
        }
        ASSERT_NO_FATAL_FAILURE(toTheWorldMap());
        ASSERT_TRUE(hand.tapIn("BigMapState", "BtnBackTown", 1)) << "no way home";
        ASSERT_NO_FATAL_FAILURE(sidePanelsShow("the world map's Home"));
    }

    // The battle log's cells of the raider, its tab opened.
    std::vector<wren::ui::Widget*> raiderEntries() {
        std::vector<wren::ui::Widget*> out;
        auto* log = dynamic_cast<BattleInfoState*>(hand_->state("BattleInfoState"));
        if (!log || !log->list()) return out;
        if (log->list()->getTag() != BattleInfoState::kPanelExpanded) hand_->tapIn("BattleInfoState", "Button_trophies", 40);
        for (wren::ui::Widget* cell : log->list()->getItems()) {
            if (textOf(hand_->find(cell, "name")) == kRaider) out.push_back(cell);
        }
        return out;
    }

    // The attack fought without the player is told now: its result names the raider and
    // its words are the defence's; its OK puts it away. The log lists it once more, with
    // what the fight took; the stores and the trophies lost (or won) that, once.
    void toldAndKept(const Attack& attack, const Fought& fight, size_t foughtBefore, int32_t crystal, int32_t rings) {
        PlayerHand& hand = *hand_;
        ASSERT_NE(box(), nullptr);
        skyfort::test::stopDigests();
        ASSERT_GE(fight.stars, 0) << "no battle was fought";
        EXPECT_EQ(box()->kind(), XMessageBox::kBattleResult);
        EXPECT_NE(textOf(hand.find(box()->panel(), "content1")).find(kRaider), std::string::npos)
            << "the result names no raider";
        look("a defence without the player told");
        EXPECT_TRUE(fought(attack.id)) << "the sample state does not keep the attack fought";
        EXPECT_EQ(kept().id, 0) << "the attack fought is still kept as coming";
        EXPECT_EQ(playerResource("crystal"), crystal - fight.crystal) << "the raid took other than it says";
        EXPECT_EQ(skyfort::test::scriptNumber("UserManage.getMeRing"), rings + fight.rings());
        wren::ui::Widget* ok = skyfort::test::shownNamed(box()->root(), "btn_result_sure");
        if (ok) {
            ASSERT_TRUE(hand.tap(ok));
        } else {
            hand.back(30);
        }
        EXPECT_EQ(box(), nullptr) << "the result stays";
        ASSERT_NO_FATAL_FAILURE(closeNotices(1));
        hand.frames(120);
        EXPECT_EQ(box(), nullptr) << "the result is told again";
        EXPECT_EQ(playerResource("crystal"), crystal - fight.crystal) << "the raid took twice";
        EXPECT_EQ(textOf(hand.find(hand.screen("HomeState"), "ring_num")), std::to_string(rings + fight.rings()));
        const std::vector<wren::ui::Widget*> entries = raiderEntries();
        ASSERT_EQ(entries.size(), foughtBefore + 1) << "the battle log does not list the attack once with its result";
        wren::ui::Widget* newest = entries.front();
        EXPECT_EQ(textOf(hand.find(newest, "ring")),
                  (fight.rings() > 0 ? "+" : "") + std::to_string(fight.rings()));
        EXPECT_EQ(textOf(hand.find(newest, "crystal")), std::to_string(fight.crystal));
        look("the defence in the battle log");
        EXPECT_EQ(defenceReports(), foughtBefore + 1) << "the mail box does not report each defence";
    }

    // The mail box's reports of the defences fought (their indices above the sample's,
    // world/defence.lua), the box closed again.
    size_t defenceReports() {
        PlayerHand& hand = *hand_;
        if (!hand.tapIn("HomeState", "mailButton")) return 0;
        auto* mail = dynamic_cast<MailState*>(hand.state("MailState"));
        hand.tapIn("MailState", "btn_defense");
        size_t n = 0;
        if (mail && hand.until([&] { return mail->list(MailState::kDefenseTab) &&
                                            !mail->list(MailState::kDefenseTab)->getItems().empty(); }, 300)) {
            look("the defence reports");
            // The reports come a page at a time: the first page, newest first.
            for (wren::ui::Widget* row : mail->list(MailState::kDefenseTab)->getItems()) {
                if (row->getTag() > kReported && row->getTag() < kReported + 100) ++n;
            }
        }
        backCloses("MailState");
        return n;
    }

    // Waited out: the told result comes within a second of the countdown's end.
    void toldWithinASecond(const Attack& attack) {
        PlayerHand& hand = *hand_;
        int64_t toldAt = 0;
        ASSERT_TRUE(hand.until([&] {
            if (box()) toldAt = now();
            return box() != nullptr;
        }, 60 * 10)) << "the attack's end tells nothing";
        EXPECT_GE(toldAt, attack.arrives * kSecond) << "told before its time";
        EXPECT_LE(toldAt, (attack.arrives + 1) * kSecond + SampleGame::kFrameMicros) << "told late";
    }

    // The replay now on screen, its speed button pressed to each (speed, frames later)
    // in turn, to its end: it ends on what the live defence's result panel showed; then
    // home.
    void watchDefence(const char* from, const std::vector<std::pair<int, int>>& presses) {
        SCOPED_TRACE(from);
        PlayerHand& hand = *hand_;
        ReplayState* replay = nullptr;
        wren::ui::Widget* speed = replayStarted(replay, std::string("the defence replayed from ") + from);
        ASSERT_NE(speed, nullptr);
        wren::ui::Widget* result = hand.find(replay->root(), "result");
        ASSERT_NE(result, nullptr);
        for (const auto& [wanted, after] : presses) {
            hand.until([&] { return onScreen(result); }, after);
            while (!onScreen(result) && ReplayState::speedOfTag(speed->getTag()) != wanted) {
                ASSERT_TRUE(hand.tap(speed, 0));
            }
        }
        ASSERT_TRUE(hand.until([&] { return onScreen(result); }, 60 * 60)) << "the replay never ended";
        // The ticks after the end keep the battle's last clock: the ended state takes its
        // place, as it did live.
        hand.frames(30);
        skyfort::test::stopDigests();
        look(std::string("the end of the defence replayed from ") + from);
        auto* stars = dynamic_cast<wren::ui::TextBMFont*>(hand.find(replay->root(), "BitmapLabel_starts"));
        ASSERT_NE(stars, nullptr);
        EXPECT_EQ(stars->getString(), starMaskText(liveStars_)) << "not the stars the defence gave the raid";
        EXPECT_EQ(textOf(hand.find(result, "Label_Result_percent")), screen::format("TID_REPLAY_RESULT", {livePercent_}));
        EXPECT_EQ(textOf(hand.find(replay->root(), "Label_Result")),
                  translated(liveStars_ > 0 ? "TID_DEFEND_LOSE" : "TID_DEFEND_SUCCESS"));
        ASSERT_TRUE(hand.tap(hand.find(replay->root(), "btn_go_home"), 1));
        ASSERT_TRUE(hand.reach("HomeState")) << "the replay's way home stays behind the curtain";
    }

    // The newest defence replayed from its cell of the battle log, the speed pressed as
    // given, its ticks' digests kept.
    void replayFromLog(FightDigests& replayed, const std::vector<std::pair<int, int>>& presses) {
        PlayerHand& hand = *hand_;
        ASSERT_TRUE(hand.until([&] { return !raiderEntries().empty(); }, 120));
        skyfort::test::recordDigests(replayed);
        ASSERT_TRUE(hand.tap(raiderEntries().front(), 1)) << "the defence's cell does not show";
        ASSERT_NO_FATAL_FAILURE(watchDefence("the battle log", presses));
    }
    // The same from its report in the mail box's defence tab.
    void replayFromMail(FightDigests& replayed, const std::vector<std::pair<int, int>>& presses) {
        PlayerHand& hand = *hand_;
        ASSERT_TRUE(hand.tapIn("HomeState", "mailButton")) << "no mail button";
        auto* mail = dynamic_cast<MailState*>(hand.state("MailState"));
        ASSERT_TRUE(mail && hand.tapIn("MailState", "btn_defense"));
        ASSERT_TRUE(hand.until([&] { return mail->list(MailState::kDefenseTab) &&
                                            !mail->list(MailState::kDefenseTab)->getItems().empty(); }, 300));
        wren::ui::ListView* reports = mail->list(MailState::kDefenseTab);
        wren::ui::Widget* report = reports->getItems().front();
        EXPECT_EQ(report->getTag(), kReported + 1) << "the defence's report is not the newest";
        ASSERT_TRUE(hand.tap(hand.find(report, "cell_head") ? hand.find(report, "cell_head") : report, 20));
        look("the defence's report");
        // Its details, opened below it, offer its replay.
        wren::ui::Widget* replayButton = nullptr;
        for (wren::ui::Widget* item : reports->getItems()) {
            wren::ui::Widget* button = hand.find(item, "btn_replay");
            if (onScreen(button) && button->getTag() == kReported + 1) replayButton = button;
        }
        ASSERT_NE(replayButton, nullptr) << "the defence's report offers no replay";
        skyfort::test::recordDigests(replayed);
        ASSERT_TRUE(hand.tap(replayButton, 1));
        ASSERT_NO_FATAL_FAILURE(watchDefence("the mail box", presses));
    }
    // A defence fought without the player, replayed from the battle log and the mail box
    // with the speed pressed as given for each: tick for tick the fight, ending on its
    // result.
    void replayedAsFought(const Fought& fight, const std::vector<std::pair<int, int>>& fromLogPresses,
                          const std::vector<std::pair<int, int>>& fromMailPresses) {
        ASSERT_FALSE(fight.digests.empty());
        const int32_t recorded = fight.digests.rbegin()->first;
        ASSERT_GT(recorded, 0) << "the fight ran no tick";
        liveStars_ = fight.stars;
        livePercent_ = fight.percent;
        FightDigests fromLog;
        ASSERT_NO_FATAL_FAILURE(replayFromLog(fromLog, fromLogPresses));
        FightDigests fromMail;
        ASSERT_NO_FATAL_FAILURE(replayFromMail(fromMail, fromMailPresses));
        for (const auto& [what, replayed] : {std::pair{"the battle log's replay", &fromLog},
                                             std::pair{"the mail box's replay", &fromMail}}) {
            EXPECT_EQ(skyfort::test::firstDigestDifference(fight.digests, *replayed, recorded), -1)
                << what << " and the fight without the player differ at that clock (ms)";
        }
    }

    // "Defend now" on the attack's warning, the defence to its result panel: the
    // player's side on the banner and the lists; then its replays.
    void defendNow() {
        PlayerHand& hand = *hand_;
        ASSERT_TRUE(hand.until([&] { return warning() != nullptr; }, 120)) << "no attack's warning";
        hand.frames(60);
        ASSERT_TRUE(hand.tap(skyfort::test::shownNamed(warning(), "defense_count_time"), 10));
        wren::ui::Widget* cell = skyfort::test::shownNamed(hand.screen("DefendTimeState"), "cloneCell");
        ASSERT_NE(cell, nullptr) << "the warning's details show no attack";
        look("the attack's details");
        const int32_t crystal = playerResource("crystal");
        const int32_t spring = playerResource("magicspring");
        const int32_t rings = skyfort::test::scriptNumber("UserManage.getMeRing");
        skyfort::test::recordDigests(live_);
        ASSERT_TRUE(hand.tap(skyfort::test::shownNamed(cell, "btn_now_defense"), 1)) << "no Defend now";
        DefendState* battle = nullptr;
        ASSERT_TRUE(hand.until([&] {
            battle = DefendState::find();
            return battle && battle->isActive() && !PlayerHand::curtainDown();
        }, 900)) << "Defend now brings no defence";
        look("the defence");
        wren::ui::Widget* top = hand.find(battle->root(), "bg_result_top");
        ASSERT_TRUE(hand.until([&] { return onScreen(top); }, 60 * 40)) << "no result panel";
        // The ticks after the end keep the battle's last clock: the ended state takes its place.
        hand.frames(30);
        skyfort::test::stopDigests();
        recorded_ = VideoMgr::instance().fightTimes.empty() ? 0 : VideoMgr::instance().fightTimes[0];
        ASSERT_GT(recorded_, 0) << "the defence kept no length";
        liveStars_ = FightResult::instance().stars;
        livePercent_ = static_cast<int32_t>(FightResult::instance().percentage());
        BattleCenter* centre = GameWorld::instance().battleCenter();
        livePlunder_[0] = centre ? centre->harriedResouce(kestrel::HashString("crystal").id()) : 0;
        livePlunder_[1] = centre ? centre->harriedResouce(kestrel::HashString("magicspring").id()) : 0;
        hand.frames(60 * 4);
        look("the defence's result");
        // The banner is the player's: a raid that won a star broke the defence.
        auto* word = dynamic_cast<wren::ui::ImageView*>(hand.find(top, "Imag_word"));
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->getTextureFile().find(liveStars_ > 0 ? "word_fail" : "word_win"), 0u)
            << word->getTextureFile() << " with " << liveStars_ << " stars";
        EXPECT_EQ(textOf(hand.find(top, "Label_per")), std::to_string(livePercent_) + "%");
        auto* starBar = dynamic_cast<wren::ui::TextBMFont*>(hand.find(top, "BitmapLabel_starts"));
        ASSERT_NE(starBar, nullptr);
        EXPECT_EQ(starBar->getString(), starMaskText(liveStars_));
        // What the raid took is listed as lost; the rings as lost or won.
        std::vector<std::string> lost =
            shownCellTexts(dynamic_cast<wren::ui::ListView*>(hand.find(battle->root(), "LoseListView")), "num");
        std::vector<std::string> expected = {std::to_string(livePlunder_[0]), std::to_string(livePlunder_[1])};
        const int32_t ringsAfter = skyfort::test::scriptNumber("UserManage.getMeRing");
        if (ringsAfter < rings) expected.push_back(std::to_string(ringsAfter - rings));
        std::sort(lost.begin(), lost.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lost, expected) << "the result panel does not list what the defence lost";
        EXPECT_EQ(playerResource("crystal"), crystal - livePlunder_[0]) << "the stores lost other than the raid took";
        EXPECT_EQ(playerResource("magicspring"), spring - livePlunder_[1]);
        EXPECT_EQ(ringsAfter, rings + (liveStars_ > 0 ? -kRingsAtStake : kRingsAtStake));

        FightDigests fromPanel;
        skyfort::test::recordDigests(fromPanel);
        ASSERT_TRUE(hand.tap(hand.find(battle->root(), "btn_replay"), 1)) << "no replay on the result panel";
        ASSERT_NO_FATAL_FAILURE(watchDefence("the result panel", {{2, 20}, {4, 60}}));

        FightDigests fromLog;
        ASSERT_NO_FATAL_FAILURE(replayFromLog(fromLog, {{4, 1}}));
        FightDigests fromMail;
        ASSERT_NO_FATAL_FAILURE(replayFromMail(fromMail, {{1, 30}, {2, 90}}));

        for (const auto& [what, replayed] : {std::pair{"the result panel's replay", &fromPanel},
                                             std::pair{"the battle log's replay", &fromLog},
                                             std::pair{"the mail box's replay", &fromMail}}) {
            EXPECT_EQ(skyfort::test::firstDigestDifference(live_, *replayed, recorded_), -1)
                << what << " and the defence differ at that clock (ms)";
        }
    }
};

TEST_P(PlayThroughDefences, EachAttackLeftAloneIsFoughtOnceToldAndKept) {
    int64_t stopped = 0;
    Attack first;
    // Announced, then the program stops in the middle of the countdown.
    {
        Run run(*this, 0);
        ASSERT_TRUE(run.game.started) << "the sample game did not start";
        ASSERT_NO_FATAL_FAILURE(home());
        wait(kAnnounce);
        first = kept();
        ASSERT_GT(first.id, 0) << "no attack announced and kept";
        EXPECT_NEAR(double(first.arrives), double(now() / kSecond + kCountdownSeconds), 2.0)
            << "not the attack's countdown";
        look("the attack announced");
        wait(10 * 60 * kSecond);
        EXPECT_EQ(kept().arrives, first.arrives) << "the arrival moved";
        stopped = now();
        hand_ = nullptr;
    }
    // A minute later the same countdown goes on; waited out on the home screen.
    size_t defences = 0;
    {
        Run run(*this, stopped + 60 * kSecond);
        ASSERT_NO_FATAL_FAILURE(home());
        const Attack again = kept();
        EXPECT_EQ(again.id, first.id) << "the attack is not kept over the restart";
        EXPECT_EQ(again.arrives, first.arrives);
        ASSERT_NO_FATAL_FAILURE(countdownShows(first));
        look("the countdown after a restart");
        const int32_t crystal = playerResource("crystal");
        const int32_t rings = skyfort::test::scriptNumber("UserManage.getMeRing");
        run.game.clock.setMicros((first.arrives - 3) * kSecond);
        hand_->frames(60);
        EXPECT_NE(warning(), nullptr) << "the warning went before the attack came";
        Fought fight;
        recordFight(fight);
        ASSERT_NO_FATAL_FAILURE(toldWithinASecond(first));
        ASSERT_NO_FATAL_FAILURE(toldAndKept(first, fight, defences++, crystal, rings));
        ASSERT_NO_FATAL_FAILURE(replayedAsFought(fight, {{2, 20}, {4, 60}}, {{4, 1}}));
        stopped = now();
        hand_ = nullptr;
    }
    // The next is waited out on the world map and told at home.
    {
        Run run(*this, stopped + 60 * kSecond);
        ASSERT_NO_FATAL_FAILURE(home());
        wait(kAnnounce);
        const Attack attack = kept();
        ASSERT_GT(attack.id, first.id) << "no other attack announced";
        ASSERT_TRUE(hand_->until([&] { return warning() != nullptr; }, 120));
        ASSERT_NO_FATAL_FAILURE(waysHome());
        const int32_t crystal = playerResource("crystal");
        const int32_t rings = skyfort::test::scriptNumber("UserManage.getMeRing");
        ASSERT_NO_FATAL_FAILURE(toTheWorldMap());
        look("the world map while the attack comes");
        Fought fight;
        recordFight(fight);
        run.game.clock.setMicros((attack.arrives + 2) * kSecond);
        hand_->frames(120);
        EXPECT_EQ(box(), nullptr) << "a result over the world map";
        EXPECT_TRUE(fought(attack.id)) << "the attack was not fought meanwhile";
        ASSERT_TRUE(hand_->tapIn("BigMapState", "BtnBackTown", 1)) << "no way home";
        ASSERT_TRUE(hand_->reach("HomeState")) << "the world map's way home stays behind the curtain";
        ASSERT_TRUE(hand_->until([&] { return box() != nullptr; }, 120)) << "home tells nothing";
        ASSERT_NO_FATAL_FAILURE(toldAndKept(attack, fight, defences++, crystal, rings));
        // Announced, then stopped over its arrival.
        stopped = now();
        hand_ = nullptr;
    }
    Attack overdue;
    int32_t crystal = 0;
    int32_t rings = 0;
    {
        Run run(*this, stopped + 60 * kSecond);
        ASSERT_NO_FATAL_FAILURE(home());
        wait(kAnnounce);
        overdue = kept();
        ASSERT_GT(overdue.id, 0);
        crystal = playerResource("crystal");
        rings = skyfort::test::scriptNumber("UserManage.getMeRing");
        stopped = now();
        hand_ = nullptr;
    }
    // Started after its time: fought as the game starts, told at home.
    {
        Fought fight;
        recordFight(fight);
        Run run(*this, (overdue.arrives + 600) * kSecond);
        ASSERT_TRUE(run.game.reachBoot());
        ASSERT_TRUE(hand_->reach("HomeState", 120));
        // Told once the news, whose page lies over everything, is put away.
        ASSERT_TRUE(hand_->until([&] { return hand_->state("GameActivityNoticeState") != nullptr; }, 60));
        hand_->frames(30);
        EXPECT_EQ(box(), nullptr) << "the result told under the news";
        ASSERT_TRUE(hand_->tapIn("GameActivityNoticeState", "Button_6")) << "no way to close the news";
        ASSERT_TRUE(hand_->until([&] { return box() != nullptr; }, 120)) << "the attack missed is not told";
        ASSERT_NO_FATAL_FAILURE(toldAndKept(overdue, fight, defences++, crystal, rings));
        ASSERT_NO_FATAL_FAILURE(replayedAsFought(fight, {{4, 1}}, {{1, 30}, {4, 90}}));

        // The next one's time runs out while the research window is open: the window holds
        // a building of the base, so the attack waits until it is closed, then is fought
        // and told at once.
        wait(kAnnounce);
        const Attack next = kept();
        ASSERT_GT(next.id, overdue.id) << "no attack announced after the one missed";
        const int32_t crystalNow = playerResource("crystal");
        const int32_t ringsNow = skyfort::test::scriptNumber("UserManage.getMeRing");
        ASSERT_NO_FATAL_FAILURE(select(buildingOf(DataKeys::Laboratory)));
        ASSERT_NO_FATAL_FAILURE(barButton(OP_RESEARCH));
        BuildingPopWindow* window = BuildingPopWindow::findWindow(LaboratoryWindow::kWindowId);
        ASSERT_TRUE(window && onScreen(window->panel())) << "Research opens no window";
        Fought waited;
        recordFight(waited);
        run.game.clock.setMicros((next.arrives + 2) * kSecond);
        hand_->frames(120);
        EXPECT_FALSE(fought(next.id)) << "the attack was fought under the research window";
        EXPECT_EQ(box(), nullptr);
        ASSERT_TRUE(hand_->tap(skyfort::test::shownNamed(window->panel(), "close"), 1)) << "no X";
        ASSERT_TRUE(hand_->until([&] { return box() != nullptr; }, 90)) << "the attack is not told once the window closed";
        ASSERT_NO_FATAL_FAILURE(toldAndKept(next, waited, defences++, crystalNow, ringsNow));
        skyfort::test::expectKnownFaults(setting(), "defences", faults_);
        hand_ = nullptr;
    }
}

// "Defend now" on the next attack: the defence to its result panel, replayed from
// three places as it was fought.
TEST_P(PlayThroughDefences, ADefenceIsReplayedAsItWasFoughtFromEachPlace) {
    Run run(*this, 0, "defended");
    ASSERT_TRUE(run.game.started) << "the sample game did not start";
    ASSERT_NO_FATAL_FAILURE(home());
    wait(kAnnounce);
    ASSERT_GT(kept().id, 0) << "no attack to defend";
    ASSERT_NO_FATAL_FAILURE(defendNow());
    skyfort::test::expectKnownFaults(setting(), "defended", faults_);
    hand_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Languages, PlayThroughDefences, testing::Values("ZHO", "ENG"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
