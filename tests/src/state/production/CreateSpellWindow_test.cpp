/*
 * Tests the spell production window: its hint line, locked places, touches, finished spells and
 * queue, and also the tutorial's hold on the troop window's finish-now button. Windows are opened
 * through the building bar at a chosen level, after the script answers and the race are set, since
 * the contents are worked out while opening. Touches are passed straight to the window's handlers,
 * and the outcome is read from the script call log, the tips and the visible widgets. Table-driven
 * tests close the window between rows so that each opening starts afresh.
 */
#include "src/state/production/CreateSpellWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/fight/BattleCenter.h"
#include "src/state/home/BuildingWindows.h"
#include "src/state/tutorial/FirstGuide.h"
#include "tests/src/state/production/ProductionFixture.h"
#include "wren/extension/TableViewCell.h"

namespace productiontest {
namespace {

using TouchType = wren::ui::Widget::TouchEventType;

class CreateSpellWindowTest : public ProductionTest {
public:
    void SetUp() override {
        ProductionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        record({"TroopMgr.visitSpell"});
        // Windows are looked up by id in a shared registry, so the cast also checks that the id
        // belongs to the expected class.
        spell_ = dynamic_cast<CreateSpellWindow*>(BuildingPopWindow::findWindow(CreateSpellWindow::kWindowId));
        ASSERT_NE(spell_, nullptr);
        ASSERT_NE(spell_->panel(), nullptr);
        calls();
    }
    void TearDown() override {
        // The guide and the game world are singletons that outlive a test. Running state, phase
        // and race are put back here, or a tutorial or race set by one test would leak into the
        // next.
        FirstGuide::instance()->running = false;
        FirstGuide::instance()->reset();
        GameWorld::instance().setRace(1);
        ProductionTest::TearDown();
    }
    // The spell factory of the level (the training field's record serves: its queue
    // holds 20).
    void openSpells(int32_t level) {
        openFromBar(field(level), OP_BOOST);
        ASSERT_TRUE(spell_->panel()->isVisible());
    }
    // The short wait lets the closing finish before the window is opened for another row.
    void closeSpells() {
        spell_->close();
        stepSeconds(0.3);
    }
    // Finds a spell's place by its hashed name, so the tests need not fix the order of the list.
    // Gives -1 for a spell the window does not offer.
    int32_t placeOf(const char* name) const {
        for (int32_t i = 0; i < spell_->unitCount(); ++i) {
            if (spell_->units()[static_cast<size_t>(i)]->id() == key(name)) return i;
        }
        return -1;
    }
    wren::ui::Widget* part(int32_t place, const char* name) const {
        return wren::ui::findWidgetByName(spell_->cellContent(place), name);
    }
    // Gives "(hidden)" for an invisible widget and also for a missing one, so a mistyped widget
    // name would pass as hidden.
    std::string shown(int32_t place, const char* name) const {
        wren::ui::Widget* w = part(place, name);
        return w && w->isVisible() ? textOf(w) : "(hidden)";
    }
    wren::ui::Widget* spellWidget(const char* name) const {
        return wren::ui::findWidgetByName(spell_->panel(), name);
    }

    CreateSpellWindow* spell_ = nullptr;
};

TEST_F(CreateSpellWindowTest, TheHintNamesTheProductionOfTheVipLevel) {
    struct Row {
        const char* vip;
        const char* hint;
    };
    // Levels 0 and 2 give the same hint and 3 a better one, which places the step between 2 and 3.
    // The VIP level is answered before each opening because the hint is composed then.
    const Row rows[] = {{"0", "TID_SPELL_PRODUCTION 4 2"}, {"2", "TID_SPELL_PRODUCTION 4 2"}, {"3", "TID_SPELL_PRODUCTION 5 4"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vip);
        answer("UserManage.getMeVipLv", row.vip);
        openSpells(0);
        EXPECT_EQ(textOf(spellWidget("hinttext")), row.hint);
        EXPECT_EQ(textOf(spellWidget("name")), "TID_MAGIC_NUM 0 20") << "no queue: the count line alone";
        closeSpells();
    }
}

TEST_F(CreateSpellWindowTest, PlacesFromTheFourthOnArePlaceholdersWhileLocked) {
    struct Row {
        int32_t level;
        int32_t race;
        const char* place;
        const char* tip;
        bool grey;
        const char* levelText;  // null: not looked at
    };
    // ForGod opens at level 2 (counted from 1), SorcererPlatform and FireBallSpell,
    // the fourth and fifth places, at 3.
    const Row rows[] = {
        {0, 1, "LightPillar", "(hidden)", false, "1"},
        {0, 1, "ForGod", "TID_UPGRADE_MAGIC_GUILD 2", false, nullptr},
        {0, 2, "ForGod", "TID_UPGRADE_DEATH_FACTORY 2", false, nullptr},
        {0, 1, "SorcererPlatform", "TID_PLEASE_HOPE", true, "(hidden)"},
        {0, 1, "FireBallSpell", "TID_PLEASE_HOPE", true, "(hidden)"},
        {2, 1, "FireBallSpell", "(hidden)", false, "1"},
    };
    // Building levels count from 0 but the tips count from 1: ForGod at level 0 asks for 2, and
    // level 2 is the third, which opens FireBallSpell. The race changes which building the tip
    // names, not the level it asks for.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.place) + " at " + std::to_string(row.level));
        GameWorld::instance().setRace(row.race);
        openSpells(row.level);
        ASSERT_EQ(spell_->unitCount(), 5);
        const int32_t place = placeOf(row.place);
        ASSERT_NE(spell_->cellContent(place), nullptr);
        EXPECT_EQ(shown(place, "tip"), row.tip);
        EXPECT_EQ(greyed(part(place, "Spell_type")), row.grey);
        if (row.levelText) {
            EXPECT_EQ(shown(place, "level"), row.levelText);
        }
        // The last row reaches this with FireBallSpell open, so the missing info button depends on
        // the place and not on the lock.
        if (place >= CreateSpellWindow::kPlaceholderFrom) {
            EXPECT_FALSE(part(place, "infoCheck")->isVisible()) << "a placeholder has no info button";
        }
        closeSpells();
    }
}

TEST_F(CreateSpellWindowTest, ATouchQueuesAnOpenSpellOrExplainsWhyNot) {
    openSpells(0);
    // A point far from every info button, so the touch counts as one on the cell itself.
    const wren::Vec2 away(-1000.0f, -1000.0f);
    struct Row {
        const char* spell;
        bool queued;
        const char* tip;
    };
    const Row rows[] = {
        {"MagicMissile", true, nullptr},
        {"ForGod", false, "TID_UPGRADE_MAGIC_GUILD 2"},
        {"FireBallSpell", false, "TID_PLEASE_HOPE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.spell);
        const size_t tipsBefore = tipLines().size();
        calls();
        spell_->touchCell(placeOf(row.spell), away);
        // Exactly one task for an open spell and none for a locked one. A queued spell must add no
        // tip, and a refused one exactly one, which the tip count from before the touch shows.
        const std::vector<std::string> asked = only(calls(), "TaskCenter.newTask");
        ASSERT_EQ(asked.size(), row.queued ? 1u : 0u);
        if (row.queued) {
            EXPECT_THAT(asked[0], testing::StartsWith("TaskCenter.newTask(3, "));
            EXPECT_THAT(asked[0], testing::EndsWith(", " + std::to_string(key(row.spell)) + ")"));
            EXPECT_EQ(tipLines().size(), tipsBefore);
        } else {
            ASSERT_EQ(tipLines().size(), tipsBefore + 1);
            EXPECT_EQ(tipLines().back().text, row.tip);
        }
    }
    // LightPillar is open at this level, so the waiting defence is the sole reason for the
    // refusal. The flag belongs to the shared battle centre and is cleared again below.
    GameWorld::instance().battleCenter()->setWaitDefense(true);
    spell_->touchCell(placeOf("LightPillar"), away);
    EXPECT_TRUE(only(calls(), "TaskCenter.newTask").empty());
    EXPECT_EQ(tipLines().back().text, "TID_FIGHT");
    GameWorld::instance().battleCenter()->setWaitDefense(false);
}

TEST_F(CreateSpellWindowTest, TheInfoButtonOpensTheInformationWindowOnlyForTheFirstThreePlaces) {
    openSpells(0);
    // The fourth place's button, hidden, stands where the touch lands: it still only tips.
    const wren::Vec2 fourth = part(3, "infoCheck")->getWorldPosition();
    calls();
    spell_->touchCell(3, fourth);
    EXPECT_TRUE(only(calls(), "TaskCenter.newTask").empty());
    EXPECT_EQ(tipLines().back().text, "TID_PLEASE_HOPE");
    EXPECT_TRUE(spell_->panel()->isVisible()) << "no child window";

    // Same handler as for queueing: the touch position decides, and a point on a visible info
    // button opens the information window instead.
    wren::ui::Widget* info = part(placeOf("MagicMissile"), "infoCheck");
    ASSERT_NE(info, nullptr);
    spell_->touchCell(placeOf("MagicMissile"), info->getWorldPosition());
    EXPECT_TRUE(only(calls(), "TaskCenter.newTask").empty()) << "the info button queues nothing";
    BuildingPopWindow* child = BuildingPopWindow::findWindow(InfoWindow::kWindowId);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parentWindow(), spell_);
    EXPECT_TRUE(child->panel()->isVisible());
    EXPECT_FALSE(spell_->panel()->isVisible());
    EXPECT_FALSE(spell_->spellTable()->isVisible()) << "the table goes with its window";
    // The child window receives the building of its parent, so its level is the 0 the spells were
    // opened with.
    ASSERT_NE(child->building(), nullptr);
    EXPECT_EQ(child->building()->level(), 0);
}

TEST_F(CreateSpellWindowTest, TheSpellsMadeShowTheirCountAndLevelAndGoAtTheClose) {
    // Level 2 and count 7 are delivered on opening. The cell shows the level counted from 1, so 2
    // reads "3", and the count with a prefix, "X7".
    answer("TroopMgr.visitSpell",
           "function(v) v:onReceiveSpell(" + std::to_string(key("MagicMissile")) + ", 2, 7) end");
    openSpells(0);
    ASSERT_EQ(spell_->readySpells().size(), 1u);
    wren::extension::TableViewCell* cell = spell_->readyTable()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    // The cell's visible content hangs under it as the child tagged -2.
    auto* content = dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(-2));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(content, "num")), "X7");
    EXPECT_EQ(textOf(wren::ui::findWidgetByName(content, "level")), "3");
    spell_->close();
    // Checked without a step in between: the list is emptied and the table stops taking touches
    // within close() itself.
    EXPECT_TRUE(spell_->readySpells().empty());
    EXPECT_FALSE(spell_->readyTable()->isTouchEnabled());
}

TEST_F(CreateSpellWindowTest, TheQueueCancelsByTapOrHoldAndFinishingNowOpensAgain) {
    struct Row {
        double seconds;
        size_t cancels;
    };
    // A tap released at once cancels one spell; holding for 0.6 seconds cancels a second through
    // the repeat.
    const Row rows[] = {{0.0, 1}, {0.6, 2}};
    openSpells(0);
    // Puts LightPillar into the queue so that slot task1 has a remove button tied to it; each
    // cancel must then name that spell.
    spell_->taskSingleTarget(key("LightPillar"), 2, 1);
    wren::ui::Widget* remove = wren::ui::findWidgetByName(spellWidget("task1"), "removeTask");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        calls();
        spell_->cancelTroop(remove, TouchType::BEGAN);
        stepSeconds(row.seconds);
        spell_->cancelTroop(remove, TouchType::ENDED);
        const std::vector<std::string> cancels = only(calls(), "TaskCenter.cancelTaskFortarget");
        EXPECT_EQ(cancels.size(), row.cancels);
        for (const std::string& c : cancels) EXPECT_THAT(c, testing::EndsWith(", " + std::to_string(key("LightPillar")) + ")"));
    }

    // Reports 20 stored out of 20. The full notice is joined to the count line without a space, as
    // the expected text shows.
    spell_->notifyTargetStored(20, 20, 0, 0);
    EXPECT_EQ(textOf(spellWidget("name")), "TID_MAGIC_NUM 20 20TID_TRANIN_FULL");
    wren::ui::Widget* finish = spellWidget("fastDone");
    EXPECT_EQ(finish->getTag(), TrainTroopsWindow::kFinishTag) << "the spells' count never changes the button";
    answer("TaskCenter.finishNowTask", "0");
    calls();
    // The button's finish tag makes this handler finish the queue instead of closing. An answer of
    // 0 leads the window to open again, which the single new visitSpell call proves.
    spell_->onCloseTouched(finish);
    const std::vector<std::string> log = calls();
    EXPECT_EQ(only(log, "TaskCenter.finishNowTask").size(), 1u);
    EXPECT_EQ(only(log, "TroopMgr.visitSpell").size(), 1u) << "the window opens again";
    EXPECT_TRUE(spell_->panel()->isVisible());
}

// The troop window's finish-now waits while the tutorial's training step still
// misses troops: the army and the guided troops together must reach the step's 20.
TEST_F(CreateSpellWindowTest, TheTutorialsTrainingStepHoldsFinishNowUntilTheArmyIsComplete) {
    struct Row {
        const char* what;
        bool running;
        int32_t phase;
        const char* army;
        size_t finishes;
    };
    const Row rows[] = {
        {"no tutorial", false, 1, "5", 1},
        {"another phase", true, 0, "5", 1},
        {"the training phase, troops missing", true, 1, "5", 0},
        {"the training phase, the army complete", true, 1, "20", 1},
    };
    openTraining(0);
    answer("TaskCenter.finishNowTask", "0");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FirstGuide* guide = FirstGuide::instance();
        // Phase 1: the training step waits for the troops.
        guide->reset();
        guide->running = row.running;
        if (row.phase == 1) guide->onReceiveGuideTroopArmys();
        answer("TroopMgr.numArmy", row.army);
        wren::ui::Widget* finish = widget("fastDone");
        // The tag is set again for every row, so the handler takes the finish path whatever the
        // previous round left on the button.
        finish->setTag(TrainTroopsWindow::kFinishTag);
        calls();
        train_->onCloseTouched(finish);
        // No troops are guided here, so the army alone counts: 5 + 0 misses the 20 and holds the
        // button back, 20 + 0 reaches it. Without the running tutorial or outside phase 1, an army
        // of 5 is no obstacle.
        EXPECT_EQ(only(calls(), "TaskCenter.finishNowTask").size(), row.finishes);
    }
}

}  // namespace
}  // namespace productiontest
