/*
 * Runs the opponent search screen inside a started application, with the script functions it asks
 * replaced by canned answers and recorded. The fixture writes the layout and the texts, starts the
 * screens and opens or closes the search for a test. Tests then act through posted search events
 * or taps and read back widgets, the scene's flame frames, the shield and the recorded script
 * calls. The fight mode and its flames live longer than the open screen, and the race belongs to a
 * shared world object, so both are put back between tests.
 */
#include "src/state/worldmap/BigMapMatchState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/fight/BattleCenter.h"
#include "src/state/shell/WaittingState.h"
#include "src/world/GameWorld.h"
#include "tests/support/WindowScreens.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::ScreenTest;

class OpponentSearchTest : public ScreenTest {
protected:
    // A skip or a fatal failure in the base set-up only returns from that function, so it is
    // checked here before anything is built on it. The layout and texts are written before the
    // screens start.
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("BigMapMatchState.ejson", skyfort::test::searchLayout());
        writeLanguage(skyfort::test::searchTexts());
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"Energy.getEveryCost", "BigMapMgr.getTownHallLevel", "BattleSearch.trySearch"});
        answer("Energy.getEveryCost", "function(n) return 6 * n end");
        answer("BigMapMgr.getTownHallLevel", "3");
        // Reading the calls also empties the log, so what the set-up caused does not show up in a
        // test's own reading.
        calls();
    }
    void TearDown() override {
        // A test may end with the fight mode still on, and closing the screen does not remove the
        // flames.
        if (BigMapMatchState* search = BigMapMatchState::find()) search->resetFightMode();
        GameWorld::instance().setRace(1);
        ScreenTest::TearDown();
    }

    // Returns null when the state is missing or of another type. ASSERT macros cannot be used in a
    // function that returns a value, so callers check the result themselves.
    BigMapMatchState* open() {
        app_->openState("BigMapMatchState", STATE_ACTION_NONE);
        auto* search = dynamic_cast<BigMapMatchState*>(app_->findState("BigMapMatchState"));
        EXPECT_TRUE(search && search->isActive());
        return search;
    }
    void close(BigMapMatchState* search) {
        app_->closeState(search);
        step();
        ASSERT_FALSE(search->isActive());
    }
    // Looks in two steps because a name such as label_costNum exists under both search buttons;
    // the panel may itself be a button.
    static wren::ui::Widget* part(BigMapMatchState* search, const char* panel, const char* name) {
        return wren::ui::findWidgetByName(wren::ui::findWidgetByName(search->root(), panel), name);
    }
    // A missing widget or one that is not a text gives "(none)", which differs from an empty
    // label.
    static std::string textOf(const wren::ui::Widget* w) {
        auto* label = dynamic_cast<const wren::ui::Text*>(w);
        return label ? label->getString() : "(none)";
    }
    // The flame frames standing on the game scene.
    int flameFrames() const {
        const auto& children = app_->getScene()->getChildren();
        return static_cast<int>(std::count_if(children.begin(), children.end(), [](wren::Node* n) {
            return n->getLocalZOrder() == FlameFrameOverlay::kZOrder;
        }));
    }
    // Drains the queue at once, so the event's effect can be checked on the next line.
    void searchEvent(int32_t data) {
        ASSERT_TRUE(post(BigMapMatchState::kSearchEvent, data));
        drainEvents();
    }

    AppGame* app_ = nullptr;
};

// The fight mode opens above town-hall level 3; the lock names the race's hall.
TEST_F(OpponentSearchTest, TheFightModeIsLockedUpToHallLevelThree) {
    // Hall level 3 is the last locked one and 4 the first open one; the race changes only the hall
    // named in the notice.
    const struct {
        int hall;
        int race;
        bool unlocked;
        const char* notice;
    } rows[] = {
        {3, 1, false, "TID_DEBLOCKING_PROMPT TID_TOWN_HALL_NAME"},
        {3, 2, false, "TID_DEBLOCKING_PROMPT TID_DARK_TEMPLE_NAME"},
        {4, 1, true, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.hall) + " " + std::to_string(r.race));
        answer("BigMapMgr.getTownHallLevel", std::to_string(r.hall));
        GameWorld::instance().setRace(r.race);
        BigMapMatchState* search = open();
        ASSERT_NE(search, nullptr);
        wren::ui::Widget* fight = part(search, "bg_top", "btn_search_sizhan");
        EXPECT_EQ(fight->isBright(), r.unlocked);
        EXPECT_EQ(fight->isTouchEnabled(), r.unlocked);
        EXPECT_EQ(part(search, "btn_search_sizhan", "Image_lock")->isVisible(), !r.unlocked);
        EXPECT_EQ(part(search, "btn_search_sizhan", "tili_icon")->isVisible(), r.unlocked);
        wren::ui::Widget* notice = part(search, "bg_top", "label_unlock_notice");
        EXPECT_EQ(notice->isVisible(), !r.unlocked);
        if (r.notice) {
            EXPECT_EQ(textOf(notice), r.notice);
        }
        // Both modes cost what the scripts say for one search.
        EXPECT_THAT(calls(), testing::Contains("Energy.getEveryCost(1)"));
        // The scripted cost is 6 * n, so asking for one search gives 6; asking for two would show
        // 12.
        EXPECT_EQ(textOf(part(search, "btn_search_sizhan", "label_costNum")), "6");
        EXPECT_EQ(textOf(part(search, "btn_search_normal", "label_costNum")), "6");
        close(search);
    }
}

TEST_F(OpponentSearchTest, TheSwitchTogglesTheFightModeAndItsFlames) {
    BigMapMatchState* search = open();
    ASSERT_NE(search, nullptr);
    wren::ui::Widget* knob = part(search, "bg_top", "img_active");
    // From here on this local hides the fixture's open() method.
    const float open = part(search, "bg_top", "label_open")->getPositionX();
    const float closed = part(search, "bg_top", "label_close")->getPositionX();

    BattleCenter* battle = GameWorld::instance().battleCenter();
    ASSERT_NE(battle, nullptr);
    // A shield must be up before the toggle, or its drop could not be seen.
    battle->onReceivedShiledTime(3600);
    ASSERT_TRUE(battle->isShileding());
    searchEvent(BigMapMatchState::kToggleFightMode);
    EXPECT_TRUE(search->fightMode());
    EXPECT_TRUE(search->hasFlameOverlay());
    EXPECT_EQ(flameFrames(), 1);
    EXPECT_FALSE(battle->isShileding()) << "the own shield drops";
    // The shield is raised again while the mode is on, to show that switching the mode off leaves
    // it alone.
    battle->onReceivedShiledTime(3600);
    // Slightly longer than the knob's slide, so the position read is the final one.
    stepSeconds(BigMapMatchState::kKnobSeconds + 0.05);
    EXPECT_FLOAT_EQ(knob->getPositionX(), closed);

    searchEvent(BigMapMatchState::kToggleFightMode);
    EXPECT_FALSE(search->fightMode());
    EXPECT_FALSE(search->hasFlameOverlay());
    EXPECT_EQ(flameFrames(), 0);
    EXPECT_TRUE(battle->isShileding()) << "dropped only as the fight mode starts";
    stepSeconds(BigMapMatchState::kKnobSeconds + 0.05);
    EXPECT_FLOAT_EQ(knob->getPositionX(), open);

    // An opponent found: the transition to the attack; the mode stays as it is.
    searchEvent(BigMapMatchState::kToggleFightMode);
    searchEvent(5);
    EXPECT_EQ(WaittingState::instance()->type(), 1);
    EXPECT_TRUE(search->fightMode());
    WaittingState::instance()->hide();
}

// The flames outlive the screen until the fight mode is reset.
TEST_F(OpponentSearchTest, ClosingKeepsTheFlamesUntilTheModeIsReset) {
    BigMapMatchState* search = open();
    ASSERT_NE(search, nullptr);
    searchEvent(BigMapMatchState::kToggleFightMode);
    close(search);
    EXPECT_TRUE(search->hasFlameOverlay());
    EXPECT_EQ(flameFrames(), 1);
    EXPECT_TRUE(search->resetFightMode());
    EXPECT_FALSE(search->fightMode());
    EXPECT_EQ(flameFrames(), 0);
    // The second reset finds nothing left to undo and reports so.
    EXPECT_FALSE(search->resetFightMode());
    // A closed screen hears no more search events.
    searchEvent(BigMapMatchState::kToggleFightMode);
    EXPECT_FALSE(search->fightMode());
}

TEST_F(OpponentSearchTest, TheSearchButtonsAskTheScriptsWithTheirMode) {
    // Level 5 is above the lock, so the fight button takes touches.
    answer("BigMapMgr.getTownHallLevel", "5");
    BigMapMatchState* search = open();
    ASSERT_NE(search, nullptr);
    // Drops the calls made by opening, because the comparison below is for the exact list.
    calls();
    tap(part(search, "bg_down", "btn_search_normal"));
    tap(part(search, "bg_top", "btn_search_sizhan"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"BattleSearch.trySearch(true, 1)", "BattleSearch.trySearch(true, 0)"}));
}

}  // namespace
