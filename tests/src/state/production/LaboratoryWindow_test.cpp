/*
 * Checks which units the laboratory lists, why a unit cannot be researched, how a running research
 * blocks the list, how the information window takes its place, and which user event reopens it.
 * Each test places one laboratory with openLab while a training field from SetUp already stands,
 * then calls the window's touch, task or event methods directly. The state of a cell is kept in
 * the tag of its tip widget, which can be read even when the tip is hidden.
 */
#include "src/state/production/LaboratoryWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/state/home/BuildingWindows.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "tests/src/state/production/ProductionFixture.h"
#include "wren/extension/TableViewCell.h"

namespace productiontest {
namespace {

class LaboratoryWindowTest : public ProductionTest {
public:
    void SetUp() override {
        ProductionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        record({"ObjectLevelMgr.level"});
        lab_ = dynamic_cast<LaboratoryWindow*>(BuildingPopWindow::findWindow(LaboratoryWindow::kWindowId));
        ASSERT_NE(lab_, nullptr);
        ASSERT_NE(lab_->panel(), nullptr);
        // The troops' producer stands at level index 0.
        field(0);
        calls();
    }
    void openLab(int32_t level) {
        // Unlike the fields and facilities, the laboratory gets the same cell on every call, so a
        // test opens it once.
        GameObject* lab = hometest::building("Laboratory", 30, -30, level);
        openFromBar(lab, OP_GUILD);
        ASSERT_TRUE(lab_->panel()->isVisible());
    }
    int32_t unitIndex(const char* name) const {
        for (int32_t i = 0; i < lab_->unitCount(); ++i) {
            // The first match wins, which matters for Infantry because it is listed twice.
            if (lab_->units()[static_cast<size_t>(i)]->id() == key(name)) return i;
        }
        return -1;
    }
    wren::ui::Widget* tipOf(const char* unit) const {
        wren::extension::TableViewCell* cell = lab_->unitTable()->cellAtIndex(unitIndex(unit));
        // A cell scrolled out of view is made as the table would make it.
        if (!cell) cell = lab_->tableCellAtIndex(lab_->unitTable(), unitIndex(unit));
        // The widgets hang under a child named cloneCell. If the cell, that child or the tip is
        // missing the result is null, which the caller has to check.
        wren::Node* content = cell ? cell->getChildByName("cloneCell") : nullptr;
        return content ? dynamic_cast<wren::ui::Widget*>(content->getChildByName("tip")) : nullptr;
    }
    bool onBackStack() const {
        const auto& stack = backStack();
        // The stack holds listener pointers, so the window is cast to that base to compare like
        // with like.
        return std::find(stack.begin(), stack.end(), static_cast<KeyBackListener*>(lab_)) != stack.end();
    }

    LaboratoryWindow* lab_ = nullptr;
};

TEST_F(LaboratoryWindowTest, TheTableListsTroopsTheFirstSpellsAndEachTowerOnce) {
    openLab(0);
    std::vector<std::string> names;
    for (int32_t i = 0; i < lab_->unitCount(); ++i) {
        const uint32_t id = lab_->units()[static_cast<size_t>(i)]->id();
        for (const char* n : {"Infantry", "Archers", "Oracle", "BountyHunter", "Griffin", "LightPillar", "MagicMissile",
                              "ForGod", "SorcererPlatform", "Tower", "HeavyCrossbow", "Catapult"}) {
            if (id == key(n)) names.push_back(n);
        }
    }
    const auto count = [&](const char* n) { return std::count(names.begin(), names.end(), std::string(n)); };
    EXPECT_EQ(count("Infantry"), 2) << "twice in the troops' table, twice here";
    EXPECT_EQ(count("Tower"), 1) << "twice in the towers' table, once here";
    EXPECT_EQ(count("LightPillar") + count("MagicMissile") + count("ForGod"), 3) << "spells of keys 0 to 2";
    EXPECT_EQ(count("SorcererPlatform"), 0) << "spells of key 3 on are not researched here";
    // Five troops at level 0 and Infantry again at level 1 make 6, the spells of keys 0, 1 and 2
    // make 3, and the three towers once each make 3. All 12 are listed although the laboratory is
    // at its lowest level.
    EXPECT_EQ(lab_->unitCount(), 6 + 3 + 3);
    EXPECT_EQ(lab_->numberOfCellsInTableView(lab_->unitTable()), lab_->unitCount());
}

TEST_F(LaboratoryWindowTest, EachCellSaysWhyItCannotBeResearched) {
    // Lua source that puts Griffin at level 4 and every other unit at 0. It is set before openLab
    // so that the cells made on opening already use it.
    answer("ObjectLevelMgr.level",
           "function(id) if id == " + std::to_string(key("Griffin")) + " then return 4 end return 0 end");
    struct Row {
        const char* unit;
        int32_t tag;
        const char* tip;
    };
    const Row rows[] = {
        {"Infantry", LaboratoryWindow::kResearchable, "(hidden)"},
        // Level 4 of at most 5.
        {"Griffin", LaboratoryWindow::kAtMaximum, "TID_LEVEL_MAX"},
        // The next level needs laboratory level 3; the laboratory is at level 2.
        {"Oracle", LaboratoryWindow::kLaboratoryTooLow, "TID_UPGRADE_LABORATORY 3"},
        // Its producer (the training field) is at level 1 of the 3 needed.
        {"Archers", LaboratoryWindow::kProducerTooLow, "(hidden)"},
        // No defence facility stands.
        {"Catapult", LaboratoryWindow::kProducerTooLow, "(hidden)"},
    };
    // Index 1 is laboratory level 2. Oracle's second row asks for laboratory level 3, one more
    // than there is. Infantry asks its producer for level 1, which the field meets, so it alone of
    // the five is open.
    openLab(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unit);
        wren::ui::Widget* tip = tipOf(row.unit);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->getTag(), row.tag);
        EXPECT_EQ(tip->isVisible() ? textOf(tip) : "(hidden)", row.tip);
    }
    // Touching a closed cell repeats the cell's own text as a tip line.
    lab_->touchCell(unitIndex("Griffin"));
    ASSERT_FALSE(tipLines().empty());
    EXPECT_EQ(tipLines().back().text, "TID_LEVEL_MAX");
    lab_->touchCell(unitIndex("Oracle"));
    EXPECT_EQ(tipLines().back().text, "TID_UPGRADE_LABORATORY 3");
}

TEST_F(LaboratoryWindowTest, OneResearchAtATime) {
    openLab(1);
    // The running task is reported to the window directly, without queueing one. From here
    // researching() holds until notifyTaskEnd, and the upgrade panel and the introduction swap
    // places.
    lab_->taskSingleTarget(key("Infantry"), 1, 1);
    EXPECT_TRUE(lab_->researching());
    EXPECT_TRUE(wren::ui::findWidgetByName(lab_->panel(), "UpgradeWindow")->isVisible());
    EXPECT_FALSE(wren::ui::findWidgetByName(lab_->panel(), "Label_Loboratory_introduce")->isVisible());
    lab_->touchCell(unitIndex("Infantry"));
    ASSERT_FALSE(tipLines().empty());
    EXPECT_EQ(tipLines().back().text, "TID_WAIT_CUR_TASK_FINISH");
    // The information window can be found whether it is open or not, so the sign that no child was
    // opened is its empty parent.
    EXPECT_EQ(BuildingPopWindow::findWindow(InfoWindow::kWindowId)->parentWindow(), nullptr) << "nothing opened";
    lab_->notifyTaskEnd();
    EXPECT_FALSE(lab_->researching());
    EXPECT_TRUE(wren::ui::findWidgetByName(lab_->panel(), "Label_Loboratory_introduce")->isVisible());
}

// The laboratory leaves the back-key stack for its child and takes its place again
// when the child goes back, so the back key still closes it.
TEST_F(LaboratoryWindowTest, AnOpenCellShowsTheUpgradeAndBackReturnsToTheStack) {
    openLab(1);
    EXPECT_TRUE(onBackStack());
    lab_->touchCell(unitIndex("Infantry"));
    BuildingPopWindow* info = BuildingPopWindow::findWindow(InfoWindow::kWindowId);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->parentWindow(), lab_);
    EXPECT_EQ(info->operation(), OP_UPGRADE_TROOPS);
    EXPECT_TRUE(info->panel()->isVisible());
    EXPECT_FALSE(lab_->panel()->isVisible());
    EXPECT_FALSE(onBackStack());
    wren::ui::Widget* back = wren::ui::findWidgetByName(info->panel(), "back");
    ASSERT_NE(back, nullptr);
    info->onCloseTouched(back);
    EXPECT_TRUE(lab_->panel()->isVisible());
    EXPECT_TRUE(onBackStack());
    ASSERT_FALSE(backStack().empty());
    backStack().back()->onKeyBack();
    // The panel is hidden only after sliding out, so the check waits 0.05 seconds longer than the
    // slide.
    stepSeconds(BuildingPopWindow::kSlideSeconds + 0.05);
    EXPECT_FALSE(lab_->panel()->isVisible()) << "the back key closes the laboratory";
}

TEST_F(LaboratoryWindowTest, TheRefreshEventOfItsOwnIdReopensIt) {
    openLab(1);
    struct Row {
        int32_t code, data;
        bool consumed;
    };
    // Code and data must both match: the second row is wrong only in its data, the third only in
    // its code, and neither is consumed.
    const Row rows[] = {{41, 5, true}, {41, 4, false}, {40, 5, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + " " + std::to_string(row.data));
        kestrel::XEvent event;
        event.m_type = kestrel::EVT_USER;
        event.m_data.m_user = {row.code, row.data, 0, 0};
        // Emptied for each row, so that the attach made by openLab or by an earlier reopening is
        // not counted again.
        calls();
        EXPECT_EQ(lab_->onUserEvent(&event), row.consumed);
        EXPECT_EQ(only(calls(), "TaskCenter.attachListener").size(), row.consumed ? 1u : 0u)
            << "a reopening attaches to the task again";
    }
}

}  // namespace
}  // namespace productiontest
