// The replay screen: its entry and the scripts' part in it, the countdown before the
// playback, the speed and replay buttons, the time left and the end of the video, the
// sides, the plunder counters, the result and the army lists of the result panel.
#include "src/state/battle/ReplayState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/app/AppGame.h"
#include "src/data/DataKeys.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/GameController.h"
#include "src/state/shell/WaittingState.h"
#include "src/ui/ArrowAirShip.h"
#include "src/ui/FormatHelpers.h"
#include "src/world/GameWorld.h"
#include "tests/support/ShellScreens.h"
#include "wren/actions/ActionManager.h"
#include "wren/base/Director.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::FixtureWidget;
using skyfort::test::Rgb;
using skyfort::test::ShellScreenTest;
using testing::ElementsAre;
using testing::HasSubstr;
using Kind = FixtureWidget::Kind;
using wren::ui::Widget;

constexpr Rgb kPanel{40, 60, 90};
constexpr Rgb kButton{200, 150, 40};
constexpr Rgb kWhite{255, 255, 255};
constexpr float kGuildIconHeight = 40.0f;
constexpr float kResourcesY = 20.0f;

// "ReplayState.ejson" with every widget the screen looks up. The result panel comes
// first, so that the root's star label is the result panel's.
FixtureLayout replayLayout(bool countdown = true) {
    FixtureLayout r = {
        {"result", Kind::Panel, "", 100, 80, 936, 480, kPanel},
        {"armybg", Kind::Panel, "result", 0, 0, 80, 60, kPanel},
        {"armyicon", Kind::Image, "armybg", 40, 35, 40, 40, kButton},
        {"losenum", Kind::Label, "armybg", 40, 10, 0, 0, kWhite, "-"},
        {"armylvl", Kind::Label, "armybg", 70, 50, 0, 0, kWhite, "-"},
        {"btn_replay", Kind::Button, "result", 800, 40, 120, 40, kButton},
        {"name", Kind::Label, "btn_replay", 60, 20, 0, 0, kWhite, "-"},
        {"Label_Result_percent", Kind::Label, "btn_replay", 60, 60, 0, 0, kWhite, "-"},
        {"BitmapLabel_starts", Kind::Label, "result", 468, 450, 0, 0, kWhite, "-"},
        {"Label_Result", Kind::Label, "result", 468, 420, 0, 0, kWhite, "-"},
        {"Label_attacker_name", Kind::Label, "result", 200, 380, 0, 0, kWhite, "-"},
        {"Label_defender_name", Kind::Label, "result", 700, 380, 0, 0, kWhite, "-"},
        {"Image_attacker_guild_icon", Kind::Image, "result", 100, 380, 30, 30, kButton},
        {"label_guild_name", Kind::Label, "Image_attacker_guild_icon", 15, -10, 0, 0, kWhite, "-"},
        {"Image_defender_guild_icon", Kind::Image, "result", 600, 380, 30, 30, kButton},
        {"label_guild_name", Kind::Label, "Image_defender_guild_icon", 15, -10, 0, 0, kWhite, "-"},
    };
    const char* captions[] = {"Label_attacker", "Label_defender", "Label_got_resource", "Label_end_resource",
                              "Label_attacker_lose_army", "Label_defender_lose_army", "Label_attacker_send_army",
                              "Label_defender_send_army", "mojietext_0", "mojietext_0_0",
                              "attacker_crystalveinnum", "attacker_magicspringnum", "defender_crystalveinnum",
                              "defender_magicspringnum", "attacker_mojienum", "defender_mojienum"};
    float y = 340;
    for (const char* name : captions) {
        r.push_back({name, Kind::Label, "result", 468, y, 0, 0, kWhite, "-"});
        y -= 10;
    }
    float x = 20;
    for (const char* list : {"attacker_end_armylist", "attacker_lose_armylist", "defender_end_armylist",
                             "defender_lose_armylist"}) {
        r.push_back({list, Kind::List, "result", x, 20, 200, 120, kPanel});
        x += 220;
    }
    FixtureLayout rest = {
        {"Panel_other", Kind::Panel, "", 400, 560, 336, 80, kPanel},
        {"time", Kind::Label, "Panel_other", 60, 60, 0, 0, kWhite, "-"},
        {"btn_replay_speed", Kind::Button, "Panel_other", 280, 20, 80, 36, kButton, "X 1"},
        {"bg_star", Kind::Panel, "Panel_other", 100, 0, 120, 40, kPanel},
        {"battle_result", Kind::Label, "bg_star", 60, 20, 0, 0, kWhite, "-"},
        {"label_tip", Kind::Label, "Panel_other", 160, 60, 0, 0, kWhite, "-"},
        {"BitmapLabel_starts", Kind::Label, "Panel_other", 250, 60, 0, 0, kWhite, "-"},
        {"btn_go_home", Kind::Button, "", 60, 40, 100, 40, kButton},
        {"title", Kind::Label, "btn_go_home", 50, 20, 0, 0, kWhite, "-"},
        {"arrow_airship", Kind::Panel, "", 0, 0, 40, 40, kPanel},
        {"arrow", Kind::Image, "arrow_airship", 20, 20, 30, 30, kButton},
    };
    r.insert(r.end(), rest.begin(), rest.end());
    for (const auto& [panel, caption, tips] : {std::tuple{"defense_info", "label_defense", 20.0f},
                                               std::tuple{"battle_info", "label_battle", 836.0f}}) {
        FixtureLayout side = {
            {panel, Kind::Panel, "", tips, 400, 280, 140, kPanel},
            {caption, Kind::Label, panel, 140, 130, 0, 0, kWhite, "-"},
            {"name", Kind::Label, panel, 140, 110, 0, 0, kWhite, "-"},
            {"icon_guild", Kind::Image, panel, 30, 80, 40, kGuildIconHeight, kButton},
            {"name_guild", Kind::Label, "icon_guild", 80, 20, 0, 0, kWhite, "-"},
            {"Panel_Resouces", Kind::Panel, panel, 0, kResourcesY, 280, 40, kPanel},
            {"label_tips", Kind::Label, "Panel_Resouces", 60, 30, 0, 0, kWhite, "-"},
            {"crystal", Kind::Image, "Panel_Resouces", 20, 10, 20, 20, kButton},
            {"crystal_num", Kind::Label, "Panel_Resouces", 80, 10, 0, 0, kWhite, "0"},
            {"magicspring", Kind::Image, "Panel_Resouces", 140, 10, 20, 20, kButton},
            {"magicspring_num", Kind::Label, "Panel_Resouces", 200, 10, 0, 0, kWhite, "0"},
        };
        r.insert(r.end(), side.begin(), side.end());
    }
    if (countdown) r.push_back({"Image_Countdown", Kind::Image, "", 568, 320, 100, 100, kWhite});
    return r;
}

class ReplayScreenTest : public ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("ReplayState.ejson", replayLayout(withCountdown()));
        writeLanguage(skyfort::test::identityTexts(
            {{"TID_THE_ATTACKER"}, {"TID_THE_DEFENDER"}, {"TID_PLUNDERED_RESOURCE"}, {"TID_CAN_PLUNDER_RESOURCE"},
             {"TID_GO_HOME"}, {"TID_REPLAY_RESULT", "%d"}, {"TID_TIME_END"}, {"TID_REPLAY"},
             {"TID_REMAIN_RESOURCE"}, {"TID_ARMY_LOSE"}, {"TID_DISPATCH_ARMY"}, {"TID_GET_OR_LOSE_RING"},
             {"TID_ATTACK_LOSE"}, {"TID_ATTACK_SUCCESS"}, {"TID_DEFEND_LOSE"}, {"TID_DEFEND_SUCCESS"}}));
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"MailMgr.visitVideoInfo", "MailMgr.getCurVideoType", "MailMgr.replayVideo", "Replay.cleanExtraData",
                "LuaEntry.buildHomeload", "TroopMgr.restoreSoliders", "Texture.getGuildIcon"});
        answer("Texture.getGuildIcon", "function(id) return \"guild_icon_\" .. id .. \".png\" end");
        replay_ = dynamic_cast<ReplayState*>(app_->findState("ReplayState"));
        ASSERT_NE(replay_, nullptr);
        ASSERT_NE(GameWorld::instance().battleCenter(), nullptr);
        // A replay's battle has ended for the battle centre: no live battle runs under it.
        GameWorld::instance().battleCenter()->setFighting(false);
        // Nor any books a battle fought by an earlier test left: the game's replay starts
        // from the video's own (VideoMgr::playVideo), which these tests do not play.
        GameWorld::instance().battleCenter()->clearResources();
        FightResult::instance().reset();
    }
    void TearDown() override {
        if (replay_ && replay_->isActive()) replay_->closeState(STATE_ACTION_NONE);
        VideoMgr::instance().dropIconId = -1;
        ShellScreenTest::TearDown();
    }
    virtual bool withCountdown() const { return true; }

    void enter() {
        app_->translateState("ReplayState", false);
        ASSERT_TRUE(replay_->isActive());
    }
    Widget* w(const char* name) const { return wren::ui::findWidgetByName(replay_->root(), name); }
    Widget* in(const char* parent, const char* name) const {
        Widget* p = w(parent);
        return p ? wren::ui::findWidgetByName(p, name) : nullptr;
    }
    std::string text(Widget* widget) const { return skyfort::test::widgetText(widget); }
    wren::ui::ListView* list(const char* name) const { return dynamic_cast<wren::ui::ListView*>(w(name)); }
    // What the cells of a list show: "icon losenum armylvl", a hidden level as "-".
    std::vector<std::string> cells(const char* name) const {
        std::vector<std::string> out;
        wren::ui::ListView* l = list(name);
        if (!l) return out;
        for (Widget* cell : l->getItems()) {
            auto* icon = dynamic_cast<wren::ui::ImageView*>(cell->getChildWidgetByName("armyicon"));
            Widget* level = cell->getChildWidgetByName("armylvl");
            std::string shown = text(cell->getChildWidgetByName("losenum")) + " " +
                                (level && level->isVisible() ? text(level) : std::string("-"));
            const std::string file = icon ? icon->getTextureFile() : std::string();
            if (icon && file.find(skyfort::test::kFlatImage) == std::string::npos) shown = icon->getTextureFile() + " " + shown;
            out.push_back(shown);
        }
        return out;
    }
    // The fight loop's period; 0 while it is not a timer.
    static uint64_t fightPeriod() {
        kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
        const auto* record = time ? time->find(&FightModel::instance()) : nullptr;
        return record && !record->removed ? record->period : 0;
    }
    static int64_t running(const wren::Node* node) {
        return wren::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(node);
    }
    static uint32_t id(const char* name) { return kestrel::HashString(name).id(); }

    AppGame* app_ = nullptr;
    ReplayState* replay_ = nullptr;
};

class ReplayWithoutCountdownTest : public ReplayScreenTest {
protected:
    bool withCountdown() const override { return false; }
};

// The entry asks the scripts for the video's information with the screen as their
// visitor, writes the fixed texts, hides the result panel and the speed button, and
// listens to the battle centre, the statistics and the video player.
TEST_F(ReplayScreenTest, EntryAsksTheScriptsAndListens) {
    runLua("ANSWERS['MailMgr.visitVideoInfo'] = function(v) v:onReceivedAttacker('Ann', 'Ravens', 0, 3) "
           "v:onReceiveIsAttacker(true) end");
    answer("MailMgr.getCurVideoType", "2");
    calls();
    enter();
    const std::vector<std::string> made = calls();
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(made[0], "MailMgr.getCurVideoType()");
    EXPECT_THAT(made[1], HasSubstr("MailMgr.visitVideoInfo(userdata"));
    EXPECT_TRUE(replay_->isAttacker());
    EXPECT_EQ(text(in("defense_info", "name")), "Ann");
    EXPECT_EQ(text(in("icon_guild", "name_guild")), "Ravens");

    struct Caption {
        const char* widget;
        const char* text;
    } captions[] = {
        {"label_defense", "TID_THE_ATTACKER"}, {"label_battle", "TID_THE_DEFENDER"},
        {"title", "TID_GO_HOME"},              {"battle_result", "TID_REPLAY_RESULT 0"},
        {"label_tip", "TID_TIME_END"},         {"Label_end_resource", "TID_REMAIN_RESOURCE"},
        {"mojietext_0_0", "TID_GET_OR_LOSE_RING"}, {"Label_defender_send_army", "TID_DISPATCH_ARMY"},
    };
    for (const Caption& c : captions) EXPECT_EQ(text(w(c.widget)), c.text) << c.widget;
    EXPECT_EQ(text(in("defense_info", "label_tips")), "TID_PLUNDERED_RESOURCE");
    EXPECT_EQ(text(in("battle_info", "label_tips")), "TID_CAN_PLUNDER_RESOURCE");
    EXPECT_EQ(text(in("btn_replay", "name")), "TID_REPLAY");

    EXPECT_FALSE(w("result")->isVisible());
    EXPECT_FALSE(w("result")->isEnabled());
    EXPECT_FALSE(w("armybg")->isVisible());
    EXPECT_FALSE(w("btn_replay_speed")->isVisible());
    EXPECT_EQ(w("btn_replay_speed")->getTag(), 1);
    EXPECT_FALSE(w("bg_star")->isVisible()) << "a video type other than 0";
    EXPECT_EQ(GameWorld::instance().battleCenter()->listener(), replay_);
    EXPECT_EQ(FightResult::instance().listener, replay_);
    EXPECT_EQ(VideoMgr::instance().uiListener(), replay_);
    ASSERT_NE(replay_->arrows(), nullptr);
    EXPECT_FALSE(w("arrow_airship")->isVisible()) << "the arrows' template";
}

TEST_F(ReplayScreenTest, TheStarBadgeShowsForVideosOfTypeZero) {
    answer("MailMgr.getCurVideoType", "0");
    enter();
    EXPECT_TRUE(w("bg_star")->isVisible());
}

// Frames 3, 3, 2, 1 of 0.85 s with the fight loop stopped; then the loop ticks every
// 60 ms and the speed button shows.
TEST_F(ReplayScreenTest, TheCountdownHoldsThePlaybackForThreeAndAHalfSeconds) {
    enter();
    auto* image = dynamic_cast<wren::ui::ImageView*>(w("Image_Countdown"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isVisible());
    EXPECT_EQ(fightPeriod(), 0u);
    // Each picture read in the middle of its 0.85 s.
    std::vector<std::string> frames;
    stepSeconds(0.4);
    for (int i = 0; i < 4; ++i) {
        frames.push_back(image->getTextureFile());
        EXPECT_EQ(fightPeriod(), 0u) << "cycle " << i;
        EXPECT_TRUE(replay_->isCountingDown()) << "cycle " << i;
        if (i < 3) stepSeconds(0.85);
    }
    EXPECT_THAT(frames, ElementsAre("icon_countdown3.png", "icon_countdown3.png", "icon_countdown2.png",
                                    "icon_countdown1.png"));
    stepSeconds(0.5);
    EXPECT_FALSE(replay_->isCountingDown());
    EXPECT_FLOAT_EQ(image->getScale(), ReplayState::kCountdownScale);
    EXPECT_FALSE(image->isVisible());
    EXPECT_EQ(fightPeriod(), ReplayState::kPlayTickMs);
    EXPECT_TRUE(w("btn_replay_speed")->isVisible());
}

TEST_F(ReplayWithoutCountdownTest, WithoutTheCountdownImageTheFightLoopIsLeftAlone) {
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    ASSERT_NE(time, nullptr);
    time->removeTimer(&FightModel::instance());
    time->addTimer(&FightModel::instance(), 50, true);
    enter();
    stepSeconds(4.0);
    EXPECT_EQ(fightPeriod(), 50u);
}

// The tag is the speed: 1, 2, 4, 1 with the loop at 60 / speed ms. A tag that is no
// speed plays at 1, so its next touch goes to 2 (60 / 0 is never reached).
TEST_F(ReplayScreenTest, TheSpeedButtonStepsThroughOneTwoFour) {
    enter();
    stepSeconds(3.5);
    Widget* speed = w("btn_replay_speed");
    struct Step {
        int32_t tag;
        const char* title;
        int32_t next;
        uint64_t period;
    } steps[] = {
        {1, "X  2", 2, 30}, {2, "X  4", 4, 15}, {4, "X  1", 1, 60},
        {0, "X  2", 2, 30}, {3, "X  2", 2, 30}, {-8, "X  2", 2, 30}, {64, "X  2", 2, 30},
    };
    for (const Step& s : steps) {
        speed->setTag(s.tag);
        tap(speed);
        EXPECT_EQ(text(speed), s.title) << "tag " << s.tag;
        EXPECT_EQ(speed->getTag(), s.next) << "tag " << s.tag;
        EXPECT_EQ(fightPeriod(), s.period) << "tag " << s.tag;
    }
}

// After the end: the pulse flags set again, the speed back to 1 and hidden, the loop at
// 60 ms, and the scripts play the video again.
TEST_F(ReplayScreenTest, TheReplayButtonStartsAgainAtSpeedOne) {
    enter();
    stepSeconds(3.5);
    Widget* speed = w("btn_replay_speed");
    tap(speed);
    tap(speed);
    replay_->notifyHarriedResouce(DataKeys::crystal, 100, 50);
    EXPECT_FALSE(replay_->crystalPulseReady());
    VideoMgr::instance().dropIconId = 7;
    replay_->onRemainTime(0);
    calls();
    tap(w("btn_replay"));
    EXPECT_EQ(calls(), std::vector<std::string>{"MailMgr.replayVideo()"});
    EXPECT_EQ(text(speed), "X 1");
    EXPECT_EQ(speed->getTag(), 1);
    EXPECT_FALSE(speed->isVisible());
    EXPECT_EQ(fightPeriod(), 60u);
    EXPECT_TRUE(replay_->crystalPulseReady());
    EXPECT_EQ(VideoMgr::instance().dropIconId, -1) << "the drop markers go";
}

// The time label follows the whole seconds left; at 0 or below, unless a live battle
// is fought, the replay ends: fight state 4, the lists filled, the panels hidden and
// the result panel showing only its replay button.
TEST_F(ReplayScreenTest, TheEndOfTheVideoShowsTheResultPanel) {
    enter();
    Widget* time = w("time");
    replay_->onRemainTime(1500);
    EXPECT_EQ(text(time), formatTimeSpan(1));
    EXPECT_EQ(time->getTag(), 1);
    FightResult::instance().attackers[id("Infantry")].push_back({5, 2, 0, 0, 0});

    BattleCenter* battle = GameWorld::instance().battleCenter();
    battle->setFighting(true);
    FightModel::instance().setState(FightModel::kStateRunning);
    replay_->onRemainTime(-20);
    EXPECT_EQ(text(time), formatTimeSpan(0));
    EXPECT_EQ(FightModel::instance().getState(), FightModel::kStateRunning) << "a live battle is fought";
    EXPECT_TRUE(w("Panel_other")->isVisible());

    // Nothing fell in this video: the end still tells the destruction and the outcome.
    replay_->onReceiveIsAttacker(true);
    EXPECT_EQ(text(w("Label_Result_percent")), "-");
    battle->setFighting(false);
    replay_->onRemainTime(0);
    EXPECT_EQ(text(w("Label_Result_percent")), "TID_REPLAY_RESULT 0");
    EXPECT_EQ(text(w("Label_Result")), "TID_ATTACK_LOSE");
    EXPECT_EQ(FightModel::instance().getState(), FightModel::kStateOver);
    EXPECT_THAT(cells("attacker_end_armylist"), ElementsAre("X5 1"));
    EXPECT_THAT(cells("attacker_lose_armylist"), ElementsAre("X2 1"));
    for (const char* name : {"battle_info", "defense_info", "Panel_other"}) EXPECT_FALSE(w(name)->isVisible()) << name;
    Widget* result = w("result");
    EXPECT_TRUE(result->isVisible());
    EXPECT_TRUE(result->isEnabled());
    for (wren::Node* child : result->getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget) continue;
        EXPECT_EQ(widget->isVisible(), widget->getName() == "btn_replay") << widget->getName();
    }
}

// The percent in the badge, the raid's stars and the outcome as the viewer's side sees it: a
// raid that wins a star is the defender's defeat.
TEST_F(ReplayScreenTest, TheResultTextFollowsTheViewersSide) {
    enter();
    struct Case {
        bool attacker;
        int32_t stars;
        const char* mask;
        const char* outcome;
    } cases[] = {
        {true, 0, "000", "TID_ATTACK_LOSE"},   {true, 1, "100", "TID_ATTACK_SUCCESS"},
        {true, 3, "111", "TID_ATTACK_SUCCESS"}, {false, 0, "000", "TID_DEFEND_SUCCESS"},
        {false, 1, "100", "TID_DEFEND_LOSE"},   {false, 2, "110", "TID_DEFEND_LOSE"},
        {false, 3, "111", "TID_DEFEND_LOSE"},
    };
    for (const Case& c : cases) {
        replay_->onReceiveIsAttacker(c.attacker);
        replay_->onFightResultChanged(c.stars, 37.9f);
        const std::string row = std::string(c.attacker ? "attacker " : "defender ") + std::to_string(c.stars);
        EXPECT_EQ(text(in("Panel_other", "battle_result")), "TID_REPLAY_RESULT 37") << row;
        EXPECT_EQ(text(in("Panel_other", "BitmapLabel_starts")), starMaskText(c.stars)) << row;
        EXPECT_EQ(text(in("result", "BitmapLabel_starts")), c.mask) << row;
        EXPECT_EQ(text(w("Label_Result")), c.outcome) << row;
    }
}

// The lost cell of one statistics entry (count, dead, dead from the guild, from the
// guild) and whether the side's guild cells follow.
TEST_F(ReplayScreenTest, LostArmiesCountTheGuildsUnits) {
    enter();
    struct Case {
        FightResult::soliderInfo entry;
        const char* lost;
        bool guild;
    } cases[] = {
        {{5, 3, 1, 2, 0}, "X4 1", true},
        {{5, 0, 0, 2, 0}, "X2 1", true},
        {{1, 3, 1, 2, 0}, "X1 1", true},
        {{4, 3, 0, 0, 0}, "X3 1", false},
        {{4, 0, 0, 0, 0}, nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string row = std::to_string(c.entry.count) + " " + std::to_string(c.entry.dead) + " " +
                                std::to_string(c.entry.deadFromGuild) + " " + std::to_string(c.entry.fromGuild);
        FightResult::instance().reset();
        FightResult::instance().defenders[id("Archers")].push_back(c.entry);
        list("defender_end_armylist")->removeAllItems();
        list("defender_lose_armylist")->removeAllItems();
        replay_->fillArmyLists();
        std::vector<std::string> lost = cells("defender_lose_armylist");
        // The archers' own icon comes from the sample troop table: only the numbers count.
        for (std::string& cell : lost)
            if (cell.rfind("Icon_TableView_Unknow.png", 0) != 0 && cell.find(".png ") != std::string::npos)
                cell.erase(0, cell.find(".png ") + 5);
        std::vector<std::string> expected;
        if (c.lost) expected.push_back(c.lost);
        if (c.guild) expected.push_back("Icon_TableView_Unknow.png x1 -");
        EXPECT_EQ(lost, expected) << row;
        EXPECT_EQ(cells("defender_end_armylist").size(), c.guild ? 2u : 1u) << row;
    }
}

// An attacker of level 150 is dispatched as level 1 and lost as 151; a defender shows
// 151 in both. Counts past seven digits are shown whole.
TEST_F(ReplayScreenTest, LevelsAndCountsOfTheArmyCells) {
    enter();
    FightResult& result = FightResult::instance();
    result.attackers[id("Griffin")].push_back({12345678, 1, 0, 0, 150});
    result.defenders[id("Griffin")].push_back({2, 1, 0, 0, 150});
    replay_->onRemainTime(0);
    EXPECT_THAT(cells("attacker_end_armylist"), ElementsAre("X12345678 1"));
    EXPECT_THAT(cells("attacker_lose_armylist"), ElementsAre("X1 151"));
    EXPECT_THAT(cells("defender_end_armylist"), ElementsAre("X2 151"));
    EXPECT_THAT(cells("defender_lose_armylist"), ElementsAre("X1 151"));
    EXPECT_THAT(cells("attacker_end_armylist"), ElementsAre(HasSubstr("X"))) << "no guild cell without guild units";
}

// Every type of a side is listed, in display order; types outside it sort as the first.
TEST_F(ReplayScreenTest, EveryTypeIsListedInDisplayOrder) {
    enter();
    FightResult& result = FightResult::instance();
    for (int i = 0; i < 20; ++i) {
        result.attackers[id(("Kind" + std::to_string(i)).c_str())].push_back({i + 1, 0, 0, 0, 0});
    }
    replay_->fillArmyLists();
    EXPECT_EQ(cells("attacker_end_armylist").size(), 20u);

    list("attacker_end_armylist")->removeAllItems();
    result.reset();
    for (const char* name : {"HealingSpell", "Griffin", "IceSpell", "Archers", "Infantry"}) {
        result.attackers[id(name)].push_back({troopDisplayRank(id(name)) + 1, 0, 0, 0, 0});
    }
    replay_->fillArmyLists();
    std::vector<std::string> counts = cells("attacker_end_armylist");
    ASSERT_EQ(counts.size(), 5u);
    std::vector<int> ranks;
    for (const std::string& c : counts) ranks.push_back(std::stoi(c.substr(1)) - 1);
    EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end())) << testing::PrintToString(counts);
    EXPECT_EQ(ranks.front(), 0) << "IceSpell and Infantry lead";
    EXPECT_EQ(ranks[1], 0);
}

// A side with a guild shows its icon and name and moves nothing; a side without hides
// the icon and lifts its resources by the icon's height. The flags follow every call and
// start over at each entry, so a guild of an earlier video never shows in this one.
TEST_F(ReplayScreenTest, GuildsOfTheSides) {
    enter();
    replay_->onReceivedDefender("Bo", "Owls", 0, 4);
    Widget* icon = in("battle_info", "icon_guild");
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(dynamic_cast<wren::ui::ImageView*>(icon)->getTextureFile(), "guild_icon_4.png");
    EXPECT_EQ(text(in("battle_info", "name_guild")), "Owls");
    EXPECT_EQ(text(w("Label_defender_name")), "Bo");
    EXPECT_TRUE(w("Image_defender_guild_icon")->isVisible());
    EXPECT_EQ(replay_->defenderNoGuild(), 0);
    EXPECT_EQ(replay_->defenderGuildIcon(), 4);
    EXPECT_EQ(VideoMgr::instance().dropIconId, 4);

    replay_->onReceivedDefender(nullptr, nullptr, 1, -1);
    EXPECT_EQ(text(w("Label_defender_name")), "Bo") << "a null name changes nothing";
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(w("Image_defender_guild_icon")->isVisible());
    EXPECT_FLOAT_EQ(in("battle_info", "Panel_Resouces")->getPositionY(), kResourcesY + kGuildIconHeight);
    EXPECT_EQ(replay_->defenderNoGuild(), 1);
    EXPECT_EQ(VideoMgr::instance().dropIconId, 4) << "a side without a guild keeps the marker's icon";

    replay_->onReceivedAttacker("Ann", nullptr, 0, 2);
    EXPECT_EQ(text(in("defense_info", "name_guild")), "") << "a null guild name shows as empty";
    EXPECT_EQ(replay_->attackerNoGuild(), 0);
    app_->translateState("HomeState", false);
    enter();
    EXPECT_EQ(replay_->attackerNoGuild(), 1);
    EXPECT_EQ(replay_->attackerGuildIcon(), -1);
    FightResult::instance().attackers[id("Infantry")].push_back({3, 0, 0, 3, 0});
    replay_->fillArmyLists();
    EXPECT_THAT(cells("attacker_end_armylist"), ElementsAre("X3 1", "Icon_TableView_Unknow.png x1 -"));
    EXPECT_THAT(cells("attacker_lose_armylist"), ElementsAre("X3 1", "Icon_TableView_Unknow.png x1 -"));

    replay_->onReceivedAttacker("Ann", "Ravens", 0, 2);
    list("attacker_end_armylist")->removeAllItems();
    list("attacker_lose_armylist")->removeAllItems();
    replay_->fillArmyLists();
    EXPECT_THAT(cells("attacker_end_armylist"), ElementsAre("X3 1", "guild_icon_2.png x1 -"));
}

// The first plunder shows at once; later ones count up over 0.8 s; the icons pulse at
// most once per 0.2 s. Other resources are ignored.
// A replay's battle is given its plunderable books before the screen opens: they show
// from the entry, with nothing taken yet.
TEST_F(ReplayScreenTest, TheBooksGivenBeforeTheEntryShowAtOnce) {
    BattleCenter* battle = GameWorld::instance().battleCenter();
    battle->clearResources();
    battle->addHarriableResouce(DataKeys::crystal, 1500);
    battle->addHarriableResouce(DataKeys::magicspring, 500);
    enter();
    stepSeconds(0.9);
    EXPECT_EQ(text(in("battle_info", "crystal_num")), "1500");
    EXPECT_EQ(text(in("battle_info", "magicspring_num")), "500");
    EXPECT_EQ(text(in("defense_info", "crystal_num")), "0");
    EXPECT_EQ(text(in("defense_info", "magicspring_num")), "0");
    battle->clearResources();
}

TEST_F(ReplayScreenTest, PlunderCountersGrowAndPulse) {
    enter();
    Widget* plundered = in("defense_info", "crystal_num");
    Widget* stored = in("battle_info", "crystal_num");
    Widget* icon = in("defense_info", "crystal");
    replay_->notifyHarriedResouce(DataKeys::crystal, 800, 200);
    EXPECT_EQ(text(plundered), "200");
    EXPECT_GT(running(icon), 0);
    EXPECT_GT(running(in("battle_info", "crystal")), 0);
    stepSeconds(0.1);
    EXPECT_GT(icon->getScale(), 1.0f) << "the icon pulses";
    replay_->notifyHarriedResouce(DataKeys::crystal, 700, 300);
    EXPECT_FALSE(replay_->crystalPulseReady());
    EXPECT_EQ(text(plundered), "200") << "a later plunder counts up";
    stepSeconds(0.9);
    EXPECT_EQ(text(stored), "700");
    EXPECT_EQ(text(plundered), "300");
    EXPECT_EQ(icon->getScale(), 1.0f);
    EXPECT_TRUE(replay_->crystalPulseReady());

    replay_->notifyHarriedResouce(DataKeys::magicspring, 50, 10);
    EXPECT_EQ(text(in("defense_info", "magicspring_num")), "10");
    EXPECT_FALSE(replay_->waterPulseReady());
    EXPECT_TRUE(replay_->crystalPulseReady());
    replay_->notifyHarriedResouce(id("Diamond"), 5, 5);
    replay_->onReceiverResouces(DataKeys::crystal, 1200);
    replay_->onReceiveRemainResouces(DataKeys::magicspring, -3);
    replay_->onReceiveStar(9, -12, 30);
    EXPECT_EQ(text(w("attacker_crystalveinnum")), "1200");
    EXPECT_EQ(text(w("defender_magicspringnum")), "-3");
    EXPECT_EQ(text(w("defender_mojienum")), "-12");
    EXPECT_EQ(text(w("attacker_mojienum")), "30");
}

// Home behind the curtain: once it is closed the scripts rebuild the home, which
// becomes the screen on the next tick.
TEST_F(ReplayScreenTest, GoingHome) {
    enter();
    GameController::instance().setGameMode(7);
    calls();
    tap(w("btn_go_home"));
    EXPECT_TRUE(WaittingState::instance()->isShown());
    stepSeconds(1.0);
    // The home is built behind the closed curtain, then the screen leaves on the next tick.
    EXPECT_EQ(calls(), (std::vector<std::string>{"LuaEntry.buildHomeload()", "TroopMgr.restoreSoliders()",
                                                 "Replay.cleanExtraData()"}));
    EXPECT_EQ(GameController::instance().getGameMode(), 0);
    EXPECT_EQ(fightPeriod(), 60u);
    EXPECT_FALSE(replay_->isActive());
    EXPECT_EQ(app_->getScene()->currentState(), app_->findState("HomeState"));
}

// The leave lets every listener go, empties the lists and the arrows.
TEST_F(ReplayScreenTest, LeavingLetsGoOfEverything) {
    enter();
    FightResult::instance().attackers[id("Infantry")].push_back({3, 1, 0, 0, 0});
    replay_->onRemainTime(0);
    wren::ui::ListView* lost = list("attacker_lose_armylist");
    lost->retain();
    calls();
    app_->translateState("HomeState", false);
    EXPECT_TRUE(lost->getItems().empty());
    lost->release();
    EXPECT_EQ(calls(), std::vector<std::string>{"Replay.cleanExtraData()"});
    EXPECT_EQ(GameWorld::instance().battleCenter()->listener(), nullptr);
    EXPECT_EQ(FightResult::instance().listener, nullptr);
    EXPECT_EQ(VideoMgr::instance().uiListener(), nullptr);
    EXPECT_EQ(replay_->arrows(), nullptr);
}

}  // namespace
