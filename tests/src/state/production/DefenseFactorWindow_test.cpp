/*
 * Opens the defence facility's window from the bar and compares its widgets, tips and logged task
 * calls with the figures in the fixture's tables. SetUp finds the window, openFactory places a
 * facility and opens the window on it, and towerCell and part read one tower's cell by the tower's
 * name. The log is shared by a whole test and emptied by calls(), so a test drains it before the
 * step whose calls it counts. Levels passed in count from 0, while the texts on screen count from
 * 1.
 */
#include "src/state/production/DefenseFactorWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/fight/BattleCenter.h"
#include "src/state/home/BuildingWindows.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "tests/src/state/production/ProductionFixture.h"
#include "wren/extension/TableViewCell.h"

namespace productiontest {
namespace {

using TouchType = wren::ui::Widget::TouchEventType;

class DefenseFactorWindowTest : public ProductionTest {
public:
    void SetUp() override {
        ProductionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        record({"TroopMgr.numDefenseTower", "TroopMgr.visitDefenseTower"});
        factory_ = dynamic_cast<DefenseFactorWindow*>(BuildingPopWindow::findWindow(DefenseFactorWindow::kWindowId));
        ASSERT_NE(factory_, nullptr);
        ASSERT_NE(factory_->panel(), nullptr);
        calls();
    }
    void openFactory(int32_t level) {
        // A facility covers 3 by 3 cells, so a step of 4 keeps them apart: the first stands at x
        // -30, the second at -26.
        const int32_t at = 4 * facilities_++;
        GameObject* facility = hometest::building("DefenseFacility", -30 + at, -20, level);
        openFromBar(facility, OP_NOTICE);
        ASSERT_TRUE(factory_->panel()->isVisible());
    }
    int32_t towerIndex(const char* name) const {
        const auto& types = factory_->towerTypes();
        for (size_t i = 0; i < types.size(); ++i) {
            if (types[i]->id() == key(name)) return static_cast<int32_t>(i);
        }
        return -1;
    }
    // The content of the tower table's cell.
    wren::ui::Widget* towerCell(const char* name) const {
        // The table's order is that of towerTypes(), and the cell's content is the child tagged
        // -2.
        wren::extension::TableViewCell* cell = factory_->towerTable()->cellAtIndex(towerIndex(name));
        return cell ? dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(-2)) : nullptr;
    }
    std::string part(const char* tower, const char* name) const {
        wren::ui::Widget* w = wren::ui::findWidgetByName(towerCell(tower), name);
        // A missing widget and an invisible one both read as "(hidden)".
        return w && w->isVisible() ? textOf(w) : "(hidden)";
    }
    wren::ui::Widget* factoryWidget(const char* name) const {
        return wren::ui::findWidgetByName(factory_->panel(), name);
    }

    DefenseFactorWindow* factory_ = nullptr;
    int32_t facilities_ = 0;
};

TEST_F(DefenseFactorWindowTest, TheTowerTypesAreListedOnceAndTheCapacitySumsTheLevels) {
    openFactory(1);
    std::set<uint32_t> ids;
    for (const IDatabaseObject* r : factory_->towerTypes()) ids.insert(r->id());
    EXPECT_EQ(factory_->towerTypes().size(), 3u);
    EXPECT_EQ(ids, (std::set<uint32_t>{key("Tower"), key("HeavyCrossbow"), key("Catapult")}));
    // Level 1 takes in both rows of the tower table: 1 + 2 from the first and 1 + 1 from the
    // second give 5. Tower stands in both rows but is one type, hence three ids.
    EXPECT_EQ(factory_->towerCapacity(), 5);
    EXPECT_EQ(textOf(factoryWidget("name")), "TID_DEFENSE_NUM 0 5") << "no production: the count line alone";
    factory_->close();
    stepSeconds(0.3);
    openFactory(0);
    // At level 0 only the first row counts, 1 + 2 = 3, yet Catapult from the second row stays in
    // the type list.
    EXPECT_EQ(factory_->towerCapacity(), 3);
    EXPECT_EQ(factory_->towerTypes().size(), 3u) << "the types are built once";
}

TEST_F(DefenseFactorWindowTest, ALockedTowerNamesTheFacilityLevelItNeeds) {
    struct Row {
        int32_t level;
        int32_t race;
        const char* tip;
        bool grey;
        const char* levelText;
        const char* cost;
    };
    // "Tower" needs facility level 4 (counted from 1).
    const Row rows[] = {
        {2, 1, "TID_UPGRADE_DEFENSE_FACTORY 4", true, "(hidden)", "(hidden)"},
        {2, 2, "TID_UPGRADE_DEFENSE_FACTORY_ORC 4", true, "(hidden)", "(hidden)"},
        {3, 1, "(hidden)", false, "1", "700"},
    };
    // Levels 2 and 3 are the facility's third and fourth, so only the last row meets the 4 that
    // Tower asks for. It then shows 700 from the CastleBuildingCost column, not the 100 of
    // BuildingCost. The race changes which text is used, not the level it names.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + " race " + std::to_string(row.race));
        GameWorld::instance().setRace(row.race);
        openFactory(row.level);
        EXPECT_EQ(part("Tower", "tip"), row.tip);
        EXPECT_EQ(greyed(wren::ui::findWidgetByName(towerCell("Tower"), "Spell_type")), row.grey);
        EXPECT_EQ(part("Tower", "level"), row.levelText);
        EXPECT_EQ(part("Tower", "resNum"), row.cost);
        factory_->close();
        stepSeconds(0.3);
    }
    // The world is one shared instance, so the race is put back at the end.
    GameWorld::instance().setRace(1);
}

TEST_F(DefenseFactorWindowTest, ATouchQueuesAnOpenTowerAndExplainsALockedOne) {
    openFactory(0);
    calls();
    // A point far outside the infoCheck button, so that the touch counts for the cell itself.
    const wren::Vec2 away(-1000.0f, -1000.0f);
    factory_->touchCell(towerIndex("Catapult"), away);
    const std::vector<std::string> asked = only(calls(), "TaskCenter.newTask");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_THAT(asked[0], testing::StartsWith("TaskCenter.newTask(9, "));
    EXPECT_THAT(asked[0], testing::EndsWith(", " + std::to_string(key("Catapult")) + ")"));

    factory_->touchCell(towerIndex("Tower"), away);
    EXPECT_TRUE(only(calls(), "TaskCenter.newTask").empty());
    ASSERT_FALSE(tipLines().empty());
    EXPECT_EQ(tipLines().back().text, "TID_UPGRADE_DEFENSE_FACTORY 4");

    // The same tower that was queued above is now refused with a tip, because the battle centre is
    // waiting for the defence.
    GameWorld::instance().battleCenter()->setWaitDefense(true);
    factory_->touchCell(towerIndex("Catapult"), away);
    EXPECT_TRUE(only(calls(), "TaskCenter.newTask").empty());
    EXPECT_EQ(tipLines().back().text, "TID_FIGHT");
}

TEST_F(DefenseFactorWindowTest, TheInfoButtonOpensTheInformationWindowAsAChild) {
    openFactory(0);
    wren::ui::Widget* info = wren::ui::findWidgetByName(towerCell("HeavyCrossbow"), "infoCheck");
    ASSERT_NE(info, nullptr);
    calls();
    // touchCell decides by the point it gets: the button's own world position opens the
    // information instead of queueing a tower.
    factory_->touchCell(towerIndex("HeavyCrossbow"), info->getWorldPosition());
    EXPECT_TRUE(only(calls(), "TaskCenter.newTask").empty()) << "the info button queues nothing";
    BuildingPopWindow* child = BuildingPopWindow::findWindow(InfoWindow::kWindowId);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parentWindow(), factory_);
    EXPECT_TRUE(child->panel()->isVisible());
    EXPECT_FALSE(factory_->panel()->isVisible());
    ASSERT_NE(child->building(), nullptr);
    EXPECT_EQ(child->building()->level(), 0);
}

TEST_F(DefenseFactorWindowTest, FinishNowRestsWhileTheLimitCannotTakeTheQueue) {
    struct Row {
        int32_t capacity, queued, limit, stored;
        const char* towers;
        bool active;
        const char* line;
    };
    // The button is active while the towers answered by numDefenseTower and the queue fit the
    // limit together: 8 + 3 = 11 is over 10, 8 + 2 = 10 just fits. In the last row 5 of 5 are
    // stored, which adds the full text straight after the count and leaves the button active.
    const Row rows[] = {
        {5, 3, 10, 2, "8", false, "TID_DEFENSE_NUM 2 5"},
        {5, 2, 10, 2, "8", true, "TID_DEFENSE_NUM 2 5"},
        {5, 2, 10, 5, "8", true, "TID_DEFENSE_NUM 5 5TID_TRANIN_FULL"},
    };
    openFactory(1);
    wren::ui::Widget* finish = factoryWidget("fastDone");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        answer("TroopMgr.numDefenseTower", row.towers);
        factory_->notifyTargetStored(row.capacity, row.queued, row.limit, row.stored);
        EXPECT_EQ(textOf(factoryWidget("name")), row.line);
        EXPECT_EQ(finish->isTouchEnabled(), row.active);
        EXPECT_EQ(greyed(finish), !row.active);
    }
}

TEST_F(DefenseFactorWindowTest, CancellingATowerTakesOnePerTapOrPerQuarterSecondHeld) {
    struct Row {
        double seconds;
        size_t cancels;
    };
    // A hold of 0.6 seconds passes 0.25 and 0.5 and so cancels two. The total is 2 and not 3, so
    // the release adds nothing to a hold.
    const Row rows[] = {{0.0, 1}, {0.6, 2}};
    openFactory(0);
    // Slots count from 1 like their widgets, so slot 3 is the widget task3.
    factory_->showQueueSlot(3, key("Catapult"), 2);
    wren::ui::Widget* remove = wren::ui::findWidgetByName(factoryWidget("task3"), "removeTask");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        calls();
        factory_->cancelTroop(remove, TouchType::BEGAN);
        stepSeconds(row.seconds);
        factory_->cancelTroop(remove, TouchType::ENDED);
        const std::vector<std::string> cancels = only(calls(), "TaskCenter.cancelTaskFortarget");
        EXPECT_EQ(cancels.size(), row.cancels);
        for (const std::string& c : cancels) EXPECT_THAT(c, testing::EndsWith(", " + std::to_string(key("Catapult")) + ")"));
    }
    // The layout does have a task9, so the refusal comes from the window's own limit and not from
    // a missing widget.
    EXPECT_FALSE(factory_->showQueueSlot(9, key("Catapult"), 1)) << "slots beyond the eight kept are ignored";
}

TEST_F(DefenseFactorWindowTest, TheReadyTowersShowTheirCountAndLevel) {
    // The answer is Lua source for a function that hands the visitor one entry: Catapult at level
    // 2, seven of them. It is set before the window opens so that the opening already finds it.
    // The level is shown as 2 + 1 = 3.
    answer("TroopMgr.visitDefenseTower", "function(v) v:onReceiveDefenseTower(" + std::to_string(key("Catapult")) +
                                             ", 2, 7) end");
    openFactory(0);
    ASSERT_EQ(factory_->readyList().size(), 1u);
    wren::extension::TableViewCell* cell = factory_->readyTable()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    auto* content = dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(-2));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(content, "num")), "X7");
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(content, "level")), "3");
}

}  // namespace
}  // namespace productiontest
