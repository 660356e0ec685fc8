/*
 * Drives the troop training window by handing touch events straight to its handlers, then checks
 * its widgets, the tips it raises and the script calls it makes. A test first sets script replies
 * with answer(), then opens the window or selects a troop, and reads the recorded calls with
 * calls(). The queue tests play the part of the task centre: they call the notify methods
 * themselves with made-up numbers. GameWorld, its battle centre and FirstGuide are shared
 * instances outside the window, so flags set on them are separate from the window's own opening
 * and closing.
 */
#include "src/state/production/TrainTroopsWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "src/fight/BattleCenter.h"
#include "src/state/tutorial/FirstGuideState.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "src/ui/FormatHelpers.h"
#include "tests/src/state/production/ProductionFixture.h"
#include "tests/support/GuideOverlay.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/WidgetLookup.h"

namespace productiontest {
namespace {

using TouchType = wren::ui::Widget::TouchEventType;

class TrainTroopsWindowTest : public ProductionTest {
public:
    // A finger down on the troop's cell, held for `seconds`, and up.
    void holdCell(const char* troop, double seconds) {
        wren::ui::Widget* layer = wren::ui::findWidgetByName(cellOf(troop), "touchLayer");
        // A failed ASSERT returns from this helper only, not from the calling test; it keeps a
        // null layer from reaching the handler, and the troop's name tells which cell was missing.
        ASSERT_NE(layer, nullptr) << troop;
        train_->cellTouchEvent(layer, TouchType::BEGAN);
        stepSeconds(seconds);
        train_->cellTouchEvent(layer, TouchType::ENDED);
    }
    // With no time between down and up, no repeat can fire, so the release alone makes the
    // selection. Touching the troop that is already selected does nothing.
    void select(const char* troop) { holdCell(troop, 0.0); }
    // One button serves all troops: its tag holds the index of the selected troop, and its text
    // changes when that troop has injured units.
    wren::ui::Widget* trainButton() const { return in("InfoPanel", "btn_xunlian"); }
    std::string cellTip(const char* troop) const {
        // A cell without a tip widget and a cell whose tip is invisible both read as "(hidden)",
        // so the tables can compare plain strings.
        wren::ui::Widget* tip = wren::ui::findWidgetByName(cellOf(troop), "tip");
        return tip && tip->isVisible() ? textOf(tip) : "(hidden)";
    }
    // While this flag is on, training, finishing and cancelling are each refused with a tip. The
    // flag belongs to the battle centre, so it stays as set when the window closes.
    static void waitDefence(bool on) { GameWorld::instance().battleCenter()->setWaitDefense(on); }
};

// ---- the list and the details ----------------------------------------------------------

TEST_F(TrainTroopsWindowTest, TheListHoldsEveryEntryOfTheSharedTroopTable) {
    openTraining(0);
    // Every entry of every level: the infantry twice.
    EXPECT_EQ(train_->unitCount(), 6);
    // The pointer is looked up once and used again after the second opening, so the test relies on
    // the close keeping the window's widget tree. A count of 6 and not 12 shows that the second
    // opening appends nothing.
    auto* list = dynamic_cast<wren::ui::ListView*>(widget("ListView_info"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItems().size(), 6u);
    train_->close();
    openTraining(1);
    EXPECT_EQ(list->getItems().size(), 6u) << "a second opening refills the cells it made";
    EXPECT_EQ(train_->unitCount(), 6);
}

TEST_F(TrainTroopsWindowTest, ALockedTroopIsGreyWithItsLevelAndNoTrainButton) {
    // fieldLevel is an index from 0, while the number in the tip counts from 1. The race picks
    // which text key announces the same requirement.
    struct Row {
        const char* troop;
        int32_t fieldLevel;
        int32_t race;
        bool grey;
        const char* tip;
        bool trainShown;
        const char* lockInfo;
    };
    // Index 2 is level 3, which meets the required 3, so the third row unlocks the Archers; index
    // 1 is level 2 and falls short. The last row shows that "not grey" does not imply "can be
    // trained".
    const Row rows[] = {
        // "ConditionBuildingLevel" 3 counts from 1: level index 1 is level 2.
        {"Archers", 1, 1, true, "TID_MAIN_UNLOCKARMSHINT 3", false, "TID_MAIN_UNLOCKARMSHINT 3"},
        {"Archers", 1, 2, true, "TID_UPGRADE_HATCHERY_POND 3", false, "TID_UPGRADE_HATCHERY_POND 3"},
        {"Archers", 2, 1, false, "(hidden)", true, "(hidden)"},
        // Without the column nothing names a level, but nothing trains either.
        {"BountyHunter", 2, 1, false, "(hidden)", false, "(hidden)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.troop) + " at level " + std::to_string(row.fieldLevel) + " race " +
                     std::to_string(row.race));
        // The race comes before the opening, because the opening fills the cells and their tips
        // are read before anything is selected.
        GameWorld::instance().setRace(row.race);
        openTraining(row.fieldLevel);
        EXPECT_EQ(greyed(wren::ui::findWidgetByName(cellOf(row.troop), "Solider_0")), row.grey);
        // (The background of the selected cell keeps the selection's look.)
        EXPECT_EQ(greyed(wren::ui::findWidgetByName(cellOf(row.troop), "Image_head")), row.grey);
        EXPECT_EQ(cellTip(row.troop), row.tip);
        // The info panel describes the selected troop, so the button and the lock text can only be
        // checked after this selection, unlike the cell's own tip.
        select(row.troop);
        EXPECT_EQ(trainButton()->isVisible(), row.trainShown);
        EXPECT_EQ(trainButton()->isTouchEnabled(), row.trainShown);
        wren::ui::Widget* lock = in("InfoPanel", "lockInfo");
        EXPECT_EQ(lock->isVisible() ? textOf(lock) : "(hidden)", row.lockInfo);
        train_->close();
        stepSeconds(0.3);
    }
    // The race is kept by GameWorld and not by the window, so the test puts 1 back whatever the
    // rows used.
    GameWorld::instance().setRace(1);
}

TEST_F(TrainTroopsWindowTest, TheTrainingTimeNamesTheNextVipLevelsTime) {
    struct Row {
        const char* vip;
        const char* maxVip;
        std::string expected;
    };
    const std::string span100 = formatTimeSpan(100);
    // The promised time is the base time divided by one more than the next level: from VIP 2 the
    // next is 3, and 100 / 4 = 25. Level -2 is raised to 0, so the next is 1 and 100 / 2 = 50;
    // unraised, the next would be -1 and the divisor 0. At the highest level there is no next one,
    // so the plain time stands alone.
    const Row rows[] = {
        {"2", "6", "TID_JIANZAOVIPSHIJIAN " + span100 + " 3 " + formatTimeSpan(25)},
        {"6", "6", span100},
        // A level below 0 counts as 0: no division by zero.
        {"-2", "6", "TID_JIANZAOVIPSHIJIAN " + span100 + " 1 " + formatTimeSpan(50)},
    };
    openTraining(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("VIP ") + row.vip);
        answer("UserManage.getMeVipLv", row.vip);
        answer("VIP.getMaxVip", row.maxVip);
        // The window is closed and opened again for each row, so that the opening and the
        // selection run after the new answers are in place.
        train_->close();
        openTraining(0);
        select("Infantry");
        EXPECT_EQ(textOf(in("Info", "shijian")), row.expected);
    }
    // The raising to 0 applies to the time calculation only: the VIP button still shows the level
    // as the script gave it.
    EXPECT_EQ(textOf(in("btn_vip", "num")), "-2");
}

TEST_F(TrainTroopsWindowTest, TheHealerShowsItsHealingAsAPositiveAmount) {
    openTraining(0);
    select("Oracle");
    EXPECT_EQ(textOf(in("Pro", "gongjili")), "40");
    EXPECT_EQ(textOf(in("Pro", "label_gongjili")), "TID_ZHILIAOLIANG");
    EXPECT_EQ(textOf(in("Info", "leixing")), "TID_DAMAGE_SPUTTERING");
    // Both troops use the same widgets, so choosing the infantry after the healer also checks that
    // the healing label is replaced by the attack label and does not linger.
    select("Infantry");
    EXPECT_EQ(textOf(in("Pro", "gongjili")), "10");
    EXPECT_EQ(textOf(in("Pro", "label_gongjili")), "TID_GONGJILI");
    EXPECT_EQ(textOf(in("Pro", "label_lv")), "LV.1");
    EXPECT_EQ(textOf(in("Pro", "yisu")), "1.5");
}

// The tables keep the time between blows in milliseconds, as the battle reads it; the
// details show it in seconds, whole or not.
TEST_F(TrainTroopsWindowTest, TheAttackSpeedShowsInSeconds) {
    openTraining(2);
    // The first element spells out its pair type and the others convert to it. With times kept in
    // milliseconds, 1500 has to read "1.5s", while 2000 reads "2s" with no decimal part.
    for (const auto& [troop, shown] : {std::pair<const char*, const char*>{"Infantry", "1s"}, {"Oracle", "1.5s"},
                                       {"Griffin", "2s"}}) {
        select(troop);
        EXPECT_EQ(textOf(in("Pro", "gongsu")), std::string("TID_ATTACK_SPEED_SECONDS ") + shown) << troop;
    }
}

// Every selection reads the VIP levels once: their count tells the selections.
TEST_F(TrainTroopsWindowTest, HoldingACellSelectsItEveryQuarterSecond) {
    struct Row {
        double seconds;
        size_t selections;
    };
    // A press lands in a frame; the repeat counts from the frame after it.
    const Row rows[] = {{1.0 + 1.0 / 60, 4}, {0.1, 1}, {0.3, 1}};
    openTraining(2);
    // Each hold uses another troop, because a touch on the troop selected by the row before would
    // count no selections.
    const char* troops[] = {"Archers", "Oracle", "Griffin"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].seconds);
        // calls() hands over the recorded calls and empties the record, so this bare call drops
        // whatever came before the hold.
        calls();
        holdCell(troops[i], rows[i].seconds);
        EXPECT_EQ(only(calls(), "VIP.getMaxVip").size(), rows[i].selections);
        EXPECT_EQ(trainButton()->getTag(), indexOf(troops[i]));
    }
    // The troop already selected: a touch does nothing.
    calls();
    // A long hold reselects its own troop at each repeat, yet a new touch on a selected troop
    // yields nothing even after 0.6 s. The test for "already selected" therefore applies to the
    // touch as a whole, not to each repeat.
    holdCell("Griffin", 0.6);
    EXPECT_TRUE(only(calls(), "VIP.getMaxVip").empty());
}

TEST_F(TrainTroopsWindowTest, TheTrainButtonAsksTheTaskCentreForOneTroop) {
    openTraining(0);
    select("Infantry");
    calls();
    train_->trainTouchEvent(trainButton(), TouchType::ENDED);
    const std::vector<std::string> asked = only(calls(), "TaskCenter.newTask");
    ASSERT_EQ(asked.size(), 1u);
    // Only the first argument and the last, the troop's key, are pinned; the arguments between
    // them are left unchecked.
    EXPECT_THAT(asked[0], testing::StartsWith("TaskCenter.newTask(2, "));
    EXPECT_THAT(asked[0], testing::EndsWith(", " + std::to_string(key("Infantry")) + ")"));

    waitDefence(true);
    train_->trainTouchEvent(trainButton(), TouchType::ENDED);
    EXPECT_TRUE(only(calls(), "TaskCenter.newTask").empty());
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_FALSE(tipLines().empty());
    EXPECT_EQ(tipLines().back().text, "TID_FIGHT");
}

TEST_F(TrainTroopsWindowTest, InjuredTroopsGoHomeInsteadOfTraining) {
    // An answer can be the source of a script function, so the reply may depend on the argument: 4
    // injured for the Oracle and 0 for any other id.
    answer("TroopMgr.getInjuryArmyNum",
           "function(id) if id == " + std::to_string(key("Oracle")) + " then return 4 end return 0 end");
    answer("TroopMgr.tryAddWaitRecoveryArmy", "true");
    openTraining(0);
    // The same cell widget shows the training cost for healthy troops, 25 for the infantry, and
    // the injured count in red for the Oracle.
    wren::ui::Widget* cost = wren::ui::findWidgetByName(cellOf("Oracle"), "resNum");
    EXPECT_EQ(textOf(cost), "TID_XXXSHANGBING 4");
    EXPECT_EQ(cost->getColor(), (wren::Color3B{255, 0, 0}));
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(cellOf("Infantry"), "resNum")), "25");
    select("Oracle");
    EXPECT_EQ(textOf(trainButton()), "TID_GO_HOME");
    calls();
    train_->trainTouchEvent(trainButton(), TouchType::ENDED);
    const std::vector<std::string> made = calls();
    // With injured troops the button takes the recovery path in place of training. The tap only
    // adds the troop to the waiting recovery; the submit comes with the window's close.
    EXPECT_TRUE(only(made, "TaskCenter.newTask").empty());
    const std::vector<std::string> recovery = only(made, "TroopMgr.tryAddWaitRecoveryArmy");
    ASSERT_EQ(recovery.size(), 1u);
    EXPECT_THAT(recovery[0], testing::StartsWith("TroopMgr.tryAddWaitRecoveryArmy(" + std::to_string(key("Oracle"))));

    // The tutorial's training step, waiting, is taken back by the close.
    FirstGuide::instance()->setRunning(true);
    FirstGuide::instance()->onReceiveGuideTroopArmys();
    // FirstGuide.revertLast has to be recorded before the close, or the call made there could not
    // be counted below.
    record({"FirstGuide.revertLast"});
    train_->close();
    const std::vector<std::string> closing = calls();
    EXPECT_EQ(only(closing, "TroopMgr.trySubmitRecoveryArmy").size(), 1u);
    EXPECT_EQ(only(closing, "FirstGuide.revertLast").size(), 1u);
    // Waits a little longer than the slide, so the second close meets a window that is already
    // hidden and must neither submit the recovery nor revert the guide again.
    stepSeconds(BuildingPopWindow::kSlideSeconds + 0.05);
    train_->close();
    const std::vector<std::string> again = calls();
    EXPECT_TRUE(only(again, "TroopMgr.trySubmitRecoveryArmy").empty()) << "a hidden window does not close again";
    EXPECT_TRUE(only(again, "FirstGuide.revertLast").empty());
    FirstGuide::instance()->setRunning(false);
}

TEST_F(TrainTroopsWindowTest, TheWindowListensToTheBuildingsQueueWhileOpen) {
    answer("TaskCenter.attachListener", "0");
    openTraining(0);
    EXPECT_TRUE(train_->taskAttached());
    // The listener is held in two places, the script's task centre and the native one. Opening
    // must set both and closing must clear both, or one side would go on reporting to a closed
    // window.
    EXPECT_EQ(GameWorld::instance().taskCenter()->getBuildtaskListener(), train_);
    std::vector<std::string> made = calls();
    EXPECT_EQ(only(made, "TaskCenter.attachListener").size(), 1u);
    train_->close();
    made = calls();
    const std::vector<std::string> detached = only(made, "TaskCenter.attachListener");
    ASSERT_EQ(detached.size(), 1u);
    // The same script function attaches and detaches: nil as its last argument takes the listener
    // away. Since calls() emptied the record after the opening, the single call found here belongs
    // to the close.
    EXPECT_THAT(detached[0], testing::EndsWith(", nil)"));
    EXPECT_EQ(GameWorld::instance().taskCenter()->getBuildtaskListener(), nullptr);
}

// ---- the queue -------------------------------------------------------------------------

TEST_F(TrainTroopsWindowTest, TheQueueLineAndTheFinishButtonFollowTheCamps) {
    struct Row {
        int32_t capacity, queued, armyCapacity, army;
        const char* numArmy;
        const char* line;
        int32_t tag;  // 0: as it was
        bool grey;
    };
    // In the first two rows army and queue together exceed the army's room: 25 + 20 = 45 and 45 +
    // 5 = 50 against 40, and the button is grey. In the third, 10 + 5 = 15 fits. The last row
    // depends on the one before it, whose tag and colour it must leave in place.
    const Row rows[] = {
        {20, 20, 40, 25, "25", "TID_PRACTICE_NUM 20 20TID_TRANIN_FULL", 1000, true},
        {20, 5, 40, 45, "45", "TID_PRACTICE_NUM 5 20", 1000, true},
        {20, 5, 40, 10, "10", "TID_PRACTICE_NUM 5 20", -11, false},
        // Nothing queued: only the line changes.
        {20, 0, 40, 10, "10", "TID_PRACTICE_NUM 0 20", -11, false},
    };
    openTraining(0);
    wren::ui::Widget* finish = widget("fastDone");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The army reaches the window twice, as a script answer and as the last argument below;
        // the rows keep the two equal.
        answer("TroopMgr.numArmy", row.numArmy);
        train_->notifyTargetStored(row.capacity, row.queued, row.armyCapacity, row.army);
        EXPECT_EQ(textOf(widget("name")), row.line);
        EXPECT_EQ(finish->getTag(), row.tag);
        EXPECT_EQ(greyed(finish), row.grey);
    }
    EXPECT_EQ(textOf(in("TrainingPanel", "train_num")), "10/40");

    train_->notifyTargetStored(20, 20, 40, 25);
    answer("TroopMgr.numArmy", "25");
    train_->notifyTargetStored(20, 20, 40, 25);
    // Despite its name this handler also serves the finish button. With no room in the camps the
    // touch ends in a tip and no task is finished.
    train_->onCloseTouched(finish);
    ASSERT_FALSE(tipLines().empty());
    EXPECT_EQ(tipLines().back().text, "TID_MILITARYCAMP_FULL TID_MILITARY_CAMP_NAME");
    EXPECT_TRUE(only(calls(), "TaskCenter.finishNowTask").empty());
}

TEST_F(TrainTroopsWindowTest, TheTimesShowWithTheirPriceAndAProgressInsideTheBar) {
    // Sets the price at one gem per ten seconds, so the 600 s passed below cost 60. The 30 s of
    // the second argument would give 3, which shows that the price follows the first time.
    answer("FuncUtil.timeToGems", "function(s) return math.floor(s / 10) end");
    openTraining(0);
    train_->showQueueSlot(1, key("Infantry"), 2);
    auto* progress = dynamic_cast<wren::ui::LoadingBar*>(in("TrainingPanel", "taskProgress"));
    ASSERT_NE(progress, nullptr);
    struct Row {
        float fraction;
        const char* gems;
        float percent;
        wren::Color3B colour;
    };
    // Owning 50 gems against a price of 60 turns the price red, while exactly 60 is enough and
    // stays white. NaN compares false with both ends of the bar, so it gets its own row, which
    // pins it to 0.
    const Row rows[] = {
        {0.25f, "50", 25.0f, {255, 0, 0}},
        {0.25f, "60", 25.0f, {255, 255, 255}},
        // The scripts' fraction is held inside the bar.
        {7.0f, "60", 100.0f, {255, 255, 255}},
        {-1.0f, "60", 0.0f, {255, 255, 255}},
        {std::numeric_limits<float>::quiet_NaN(), "60", 0.0f, {255, 255, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.fraction) + " with " + row.gems + " gems");
        answer("ResouceMgr.getResouceWithId", row.gems);
        train_->notifyTasktime(600, 30, row.fraction);
        EXPECT_FLOAT_EQ(progress->getPercent(), row.percent);
        EXPECT_EQ(textOf(in("TrainingPanel", "time")), formatTimeSpan(600));
        EXPECT_EQ(textOf(in("TrainingPanel", "taskTime")), formatTimeSpan(30));
        wren::ui::Widget* cost = in("fastDone", "cost");
        EXPECT_EQ(textOf(cost), "60");
        EXPECT_EQ(cost->getColor(), row.colour);
    }
}

TEST_F(TrainTroopsWindowTest, TheStatusSwitchesThePanelAndTheFinishButton) {
    openTraining(0);
    wren::ui::Widget* panel = widget("TrainingPanel");
    wren::ui::Widget* finish = widget("fastDone");
    EXPECT_FALSE(panel->isVisible()) << "an opening starts with no queue";
    train_->notifyTaskstatus(1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(finish->isVisible() && finish->isTouchEnabled());
    train_->notifyTaskstatus(3);
    EXPECT_EQ(textOf(in("TrainingPanel", "taskTime")), "TID_PAUSE");
    EXPECT_TRUE(finish->isVisible());
    EXPECT_FALSE(finish->isTouchEnabled());
    // The statuses build on one another, so the order matters: 7 is sent while the panel is
    // showing, since its lack of effect could not be seen on a hidden panel.
    train_->notifyTaskstatus(7);
    EXPECT_TRUE(panel->isVisible()) << "an unknown status changes nothing";
    train_->notifyTaskstatus(0);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(finish->isVisible());
}

TEST_F(TrainTroopsWindowTest, FinishingNowAsksTheTaskCentreAndKeepsTheSelection) {
    openTraining(0);
    GameObject* selected = hometest::drag().selected();
    ASSERT_NE(selected, nullptr);
    answer("TroopMgr.numArmy", "0");
    train_->notifyTargetStored(20, 5, 40, 0);
    train_->notifyTaskstatus(1);
    wren::ui::Widget* finish = widget("fastDone");
    // The handler goes by the button's tag. With 0 + 5 troops against room for 40 the queue fits,
    // which gives the button its finishing tag; without it the touch below would test something
    // else.
    ASSERT_EQ(finish->getTag(), TrainTroopsWindow::kFinishTag);
    answer("TaskCenter.finishNowTask", "0");
    calls();
    train_->onCloseTouched(finish);
    EXPECT_EQ(only(calls(), "TaskCenter.finishNowTask").size(), 1u);
    EXPECT_EQ(hometest::drag().selected(), selected);
    // The panel, the button and the queue line change on the touch itself; the test sends no
    // further notification from the task centre.
    EXPECT_FALSE(widget("TrainingPanel")->isVisible());
    EXPECT_FALSE(finish->isTouchEnabled());
    EXPECT_EQ(textOf(widget("name")), "TID_PRACTICE_NUM 0 20");

    waitDefence(true);
    // The tag is put back by hand so that the second touch reaches the finishing branch again and
    // is stopped there by the waiting defence alone.
    finish->setTag(TrainTroopsWindow::kFinishTag);
    train_->onCloseTouched(finish);
    EXPECT_TRUE(only(calls(), "TaskCenter.finishNowTask").empty());
    EXPECT_EQ(tipLines().back().text, "TID_FIGHT");
}

TEST_F(TrainTroopsWindowTest, OnlyTheEightSlotsTheWindowKeepsAreShown) {
    openTraining(0);
    struct Row {
        int32_t slot;
        bool shown;
    };
    // Slots count from 1, so slot 1 is index 0 of queueSlotIds() and slot 8 is index 7. Both
    // neighbours of that range, 0 and 9, must be refused, as an index taken from them would fall
    // outside the array.
    const Row rows[] = {{1, true}, {8, true}, {9, false}, {0, false}, {-3, false}, {1000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(train_->showQueueSlot(row.slot, key("Archers"), 3), row.shown);
    }
    // The layout does have a ninth slot widget, so a refused slot must also leave its widget
    // hidden.
    EXPECT_FALSE(in("TrainingPanel", "task9")->isVisible());
    EXPECT_EQ(train_->queueSlotIds()[0], key("Archers"));
    EXPECT_EQ(train_->queueSlotIds()[7], key("Archers"));
    EXPECT_EQ(textOf(in("task1", "num")), "X3");
    EXPECT_TRUE(in("TrainingPanel", "arrows")->isVisible());
    train_->startUpdateTargetInfo();
    EXPECT_FALSE(in("TrainingPanel", "task1")->isVisible()) << "a new report starts with no slots";
}

TEST_F(TrainTroopsWindowTest, CancellingTakesOneUnitPerTapOrPerQuarterSecondHeld) {
    struct Row {
        const char* what;
        double seconds;
        bool defence;
        bool guided;
        size_t cancels;
        size_t tips;
    };
    // Holding for 0.6 s repeats at 0.25 and 0.5, giving 2, and the release adds none; a tap has no
    // repeat, so its release gives 1. A waiting defence turns each of those attempts into a tip,
    // while the guided step drops the tap without one.
    const Row rows[] = {
        {"a tap", 0.0, false, false, 1, 0},
        {"held 0.6 s", 0.6, false, false, 2, 0},
        {"held while a defence waits", 0.6, true, false, 0, 2},
        {"tapped during the training step", 0.0, false, true, 0, 0},
    };
    openTraining(0);
    train_->showQueueSlot(2, key("Infantry"), 4);
    wren::ui::Widget* remove = in("task2", "removeTask");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        waitDefence(row.defence);
        // A troop key other than 0 puts the window into guided training, and 0 ends it.
        train_->setGuideTroop(row.guided ? key("Infantry") : 0, nullptr);
        // The tips pile up from row to row, so each row counts only those added since this point.
        const size_t tipsBefore = tipLines().size();
        calls();
        train_->cancelTroop(remove, TouchType::BEGAN);
        stepSeconds(row.seconds);
        train_->cancelTroop(remove, TouchType::ENDED);
        const std::vector<std::string> cancels = only(calls(), "TaskCenter.cancelTaskFortarget");
        EXPECT_EQ(cancels.size(), row.cancels);
        for (const std::string& c : cancels) EXPECT_THAT(c, testing::EndsWith(", " + std::to_string(key("Infantry")) + ")"));
        EXPECT_EQ(tipLines().size() - tipsBefore, row.tips);
    }
    train_->setGuideTroop(0, nullptr);
    waitDefence(false);
}

TEST_F(TrainTroopsWindowTest, TheGuidedTroopsAreCountedForTheTutorial) {
    // The tutorial's training step hands the window its arrow, which counts the troops.
    skyfort::test::startGuide(*this);
    FirstGuide* guide = FirstGuide::instance();
    ASSERT_TRUE(guide->isRunning());
    ASSERT_NE(guide->overlay(), nullptr);
    openTraining(0);
    // The window is already open when the training step starts, so it can take over the arrow,
    // whose counter is looked up next.
    guide->onReceiveGuideTroopArmys();
    wren::ui::Widget* num = wren::ui::findWidgetByName(guide->overlay()->arrow(), "num");
    ASSERT_NE(num, nullptr);
    struct Row {
        const char* what;
        const char* army;
        int32_t queued;
        const char* count;  // on the arrow
        bool waits;         // the step still waits for troops
        bool atFinishNow;   // the arrow moves to the finish-now button
    };
    // The rows run in sequence on one guide. Once the complete army has ended the waiting, the
    // third row does not bring it back, and the arrow keeps reading 4/10 because it moves to the
    // finish button without a new count.
    const Row rows[] = {
        {"troops missing", "10", 4, "4/10", true, false},
        {"the army complete", "20", 4, "4/10", false, false},
        {"enough queued", "10", 10, "4/10", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        answer("TroopMgr.numArmy", row.army);
        train_->taskSingleTarget(key("Infantry"), row.queued, 1);
        EXPECT_EQ(skyfort::test::widgetText(num), row.count);
        EXPECT_EQ(guide->waitsForTroopTraining(), row.waits);
        if (row.atFinishNow) {
            wren::ui::Widget* finish = widget("fastDone");
            ASSERT_NE(finish, nullptr);
            EXPECT_TRUE(guide->overlay()->isArrowOnOverlay());
            // Arrow and button hang in different trees, the overlay and the window, so the
            // button's position is converted to world space before the two are compared.
            EXPECT_EQ(guide->overlay()->arrow()->getPosition(), finish->convertToWorldSpaceAR(wren::Vec2()));
        }
    }
    EXPECT_FALSE(trainButton()->isTouchEnabled()) << "enough queued: the train button rests";
    train_->close();
    EXPECT_EQ(train_->guideUnitId(), 0u) << "the close ends the guided training";
    FirstGuide::instance()->setRunning(false);
}

}  // namespace
}  // namespace productiontest
