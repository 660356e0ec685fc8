/*
 * Drives the campaign screen with taps and posted events while canned Lua answers stand in for the
 * battle scripts. Opening the state asks for the chapter counts and a chapter's levels, and the
 * answers call back into the state, which fills the chapter strip and the level list. Tapping a
 * level asks for its details, which arrive the same way as a row beneath it, and that row's button
 * starts the attack. The fixture prepares layout, texts and answers before the state is opened.
 * Reading calls() also empties the log, so a bare calls() discards what earlier steps recorded.
 */
#include "src/state/worldmap/SingleBattleState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/GameController.h"
#include "src/state/shell/WaittingState.h"
#include "src/world/GameWorld.h"
#include "tests/support/ShellScreens.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::Rgb;
using skyfort::test::widgetText;
using Kind = skyfort::test::FixtureWidget::Kind;
using testing::Contains;

constexpr float kRowHeight = 60.0f;

// An entry gives name, kind, parent, position, size, colour and sometimes a text; an empty parent
// means the top level. Label_level_info occurs twice, at the top and inside lv_info_cell, so a
// lookup by that name depends on where it starts. Four level rows of 60 and one details row of 100
// add up to 340, within the list's height of 360.
FixtureLayout campaignLayout() {
    const Rgb panel{40, 40, 70};
    const Rgb cell{120, 90, 40};
    const Rgb t{255, 255, 255};
    return {
        {"bg_top", Kind::Panel, "", 0, 560, 1136, 80, panel},
        {"label_online", Kind::Label, "bg_top", 568, 40, 0, 0, t, "-"},
        {"btn_close", Kind::Button, "", 1100, 600, 50, 50, {200, 40, 40}},
        {"Label_Level_Name", Kind::Label, "", 300, 520, 0, 0, t, "-"},
        {"Label_level_info", Kind::Label, "", 300, 490, 0, 0, t, "-"},
        {"ListView_Level", Kind::List, "", 100, 400, 900, 80, panel},
        {"Image_head", Kind::Image, "", 50, 50, 60, 60, cell},
        {"Image_Cell", Kind::Image, "", 50, 50, 100, 60, cell},
        {"Label_Level_Num", Kind::Label, "Image_Cell", 50, 30, 0, 0, t, "-"},
        {"ListView_chapter", Kind::List, "", 100, 20, 600, 360, panel},
        {"lv_cell", Kind::Image, "", 300, 300, 580, kRowHeight, cell},
        {"label_lvNum", Kind::Label, "lv_cell", 40, 30, 0, 0, t, "-"},
        {"label_lvName", Kind::Label, "lv_cell", 200, 30, 0, 0, t, "-"},
        {"star_bg", Kind::Image, "lv_cell", 400, 30, 60, 20, t},
        {"star", Kind::Label, "lv_cell", 400, 30, 0, 0, t, "-"},
        {"img_lv_lock", Kind::Image, "lv_cell", 500, 30, 20, 20, t},
        {"lv_info_cell", Kind::Panel, "", 0, 0, 580, 100, panel},
        {"btn_attack", Kind::Button, "lv_info_cell", 500, 50, 100, 50, {40, 200, 40}},
        {"Label_level_info", Kind::Label, "lv_info_cell", 200, 80, 0, 0, t, "-"},
        {"Panel_info", Kind::Panel, "lv_info_cell", 0, 0, 400, 60, panel},
        {"Label_getres", Kind::Label, "Panel_info", 50, 40, 0, 0, t, "-"},
        {"Label_getattack", Kind::Label, "Panel_info", 150, 40, 0, 0, t, "-"},
        {"Label_limit", Kind::Label, "Panel_info", 250, 40, 0, 0, t, "-"},
        {"Label_crystal", Kind::Label, "Panel_info", 50, 10, 0, 0, t, "-"},
        {"Label_spring", Kind::Label, "Panel_info", 100, 10, 0, 0, t, "-"},
        {"Label_times", Kind::Label, "Panel_info", 150, 10, 0, 0, t, "-"},
        {"Label_limitnum", Kind::Label, "Panel_info", 250, 10, 0, 0, t, "-"},
    };
}

class CampaignTest : public skyfort::test::ShellScreenTest {
protected:
    void SetUp() override {
        ShellScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("SingleBattleState.ejson", campaignLayout(), {0, 0, 0}, false);
        skyfort::test::LanguageTexts texts = skyfort::test::shellTexts();
        const auto more = skyfort::test::identityTexts({{"TID_CAMPAIGN"}, {"TID_LEVEL", "%d"}, {"TID_FIGHT"},
                                                        {"TID_NONO_ATTACK"}, {"TID_PVE_CHAPTER1"},
                                                        {"TID_PVE_CHAPTER2"}, {"TID_PVE_CHAPTER3"}});
        texts.insert(texts.end(), more.begin(), more.end());
        writeLanguage(texts);
        app_ = startScreens();
        ASSERT_NE(app_, nullptr);
        record({"BattleSingle.getAllChapterNum", "BattleSingle.getChapterNum", "BattleSingle.visitChapter",
                "BattleSingle.visitLevelAt", "BattleSingle.selectAttack", "BigMapMgr.removeBigMapNode"});
        // Five chapters of which the first three are open, so the strip has both kinds of cell.
        answer("BattleSingle.getAllChapterNum", "5");
        answer("BattleSingle.getChapterNum", "3");
        // Levels 11, 12 and 13 (key, name, -, stars, locked, number); the details of a
        // level as DETAILS[key] says: done, times, max, used, limit.
        answer("BattleSingle.visitChapter",
               "function(v, chapter) for i = 1, 3 do v:onReceiveLevelInfo(10 + i, 0, '', i - 1, false, i) end "
               "v:onReceiveLevelInfo(14, 0, '', 0, true, 4) end");
        // A Lua global read at each visit, so a test can change DETAILS[key] after this setup. A
        // key without an entry falls back to a level not done, with 0 of 3 times and 0 of 5 of the
        // limit used.
        runLua("DETAILS = {}");
        answer("BattleSingle.visitLevelAt",
               "function(v, key) local d = DETAILS[key] or {false, 0, 3, 0, 5} "
               "v:onReceiveLevelDetails(key, 0, 0, d[1], 100, 200, d[2], d[3], d[4], d[5]) end");
    }
    void TearDown() override {
        // A failed ASSERT can leave a test with the screen open, so the closing is done here too.
        // The defence flag and the overlay are reached through global accessors and would carry
        // over into the next test. If SetUp stopped early, app_ is null and state() gives null.
        if (auto* s = state(); s && s->isActive()) s->closeState(STATE_ACTION_NONE);
        if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->setWaitDefense(false);
        if (WaittingState* overlay = WaittingState::instance()) overlay->hide();
        ShellScreenTest::TearDown();
    }
    SingleBattleState* state() const {
        return app_ ? dynamic_cast<SingleBattleState*>(app_->findState("SingleBattleState")) : nullptr;
    }
    SingleBattleState* open() {
        app_->openState("SingleBattleState", STATE_ACTION_NONE);
        SingleBattleState* s = state();
        // Not an ASSERT, because those can only be used in functions returning void. The result
        // may therefore be null, and callers check it before use.
        EXPECT_TRUE(s && s->isActive());
        // The strip runs sideways, as the screen's layout has it.
        if (s && s->chapterList()) s->chapterList()->setDirection(wren::ui::ScrollView::Direction::HORIZONTAL);
        return s;
    }
    // Lists place their items as they are drawn: a frame before and after.
    void tapItem(wren::ui::Widget* item) {
        step();
        tap(item);
        step();
    }
    // The items' tags, chapter cells and rows alike; a details row as "d".
    static std::vector<std::string> tags(wren::ui::ListView* list) {
        std::vector<std::string> out;
        for (wren::ui::Widget* item : list->getItems()) {
            // A level row's tag is its key times ten, plus 1 while it is open: level 11 reads 110
            // when closed and 111 when open.
            out.push_back(item->getName() == "lv_info_cell" ? "d" : std::to_string(item->getTag()));
        }
        return out;
    }
    using Tags = std::vector<std::string>;

    AppGame* app_ = nullptr;
};

TEST_F(CampaignTest, TheChapterStrip) {
    SingleBattleState* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_THAT(calls(), Contains(testing::MatchesRegex("BattleSingle.visitChapter\\(userdata: .*, 0\\)")));
    wren::ui::ListView* strip = s->chapterList();
    ASSERT_EQ(strip->getItems().size(), 6u);
    EXPECT_EQ(strip->getItem(0)->getName(), "Image_head");
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        wren::ui::Widget* cell = strip->getItem(k);
        EXPECT_EQ(cell->getName(), "cloneCell");
        EXPECT_EQ(cell->getTag(), k);
        // The order falls from 5 for the first cell to 1 for the last, so an earlier cell is drawn
        // over a later one where they overlap.
        EXPECT_EQ(cell->getLocalZOrder(), 6 - k);
        const bool locked = k > 3;
        EXPECT_EQ(cell->isEnabled(), !locked);
        EXPECT_EQ(cell->isTouchEnabled(), !locked);
        EXPECT_EQ(cell->getChildWidgetByName("Label_Level_Num")->isVisible(), !locked);
    }
    // The screen opens on the highest unlocked chapter. Item 0 is the head image, so a chapter's
    // number is also its index in the strip.
    EXPECT_EQ(s->selectedChapter(), strip->getItem(3));
    EXPECT_EQ(widgetText(strip->getItem(1)->getChildWidgetByName("Label_Level_Num")), "TID_PVE_CHAPTER1");

    // Level rows: stars as glyphs, the locked row untouchable.
    wren::ui::ListView* levels = s->levelList();
    ASSERT_EQ(levels->getItems().size(), 4u);
    // Each star earned raises one digit by 2, in the order first, middle, last: 323, 523, 543,
    // 545. The answered levels stop at two stars, so the last text is checked directly below.
    const char* stars[] = {"323", "523", "543"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(widgetText(levels->getItem(i)->getChildWidgetByName("star")), stars[i]);
        EXPECT_EQ(widgetText(levels->getItem(i)->getChildWidgetByName("label_lvNum")), "TID_LEVEL " + std::to_string(i + 1));
    }
    EXPECT_EQ(std::string(SingleBattleState::starText(3)), "545");
    EXPECT_FALSE(levels->getItem(3)->isTouchEnabled());
    EXPECT_TRUE(levels->getItem(3)->getChildWidgetByName("img_lv_lock")->isVisible());
    EXPECT_FALSE(levels->getItem(3)->getChildWidgetByName("star")->isVisible());

    // Another chapter: its levels asked for, the strip scrolled toward it.
    calls();
    tapItem(strip->getItem(2));
    EXPECT_EQ(s->selectedChapter(), strip->getItem(2));
    EXPECT_THAT(calls(), Contains(testing::MatchesRegex("BattleSingle.visitChapter\\(userdata: .*, 2\\)")));
    EXPECT_EQ(levels->getItems().size(), 4u) << "the old rows went first";
    // The selected chapter again: nothing.
    calls();
    tapItem(strip->getItem(2));
    EXPECT_TRUE(calls().empty());
}

TEST_F(CampaignTest, OneDetailsRowUnderTheTappedLevel) {
    SingleBattleState* s = open();
    ASSERT_NE(s, nullptr);
    wren::ui::ListView* levels = s->levelList();
    wren::ui::Widget* a = levels->getItem(0);
    wren::ui::Widget* b = levels->getItem(1);
    tapItem(a);
    EXPECT_EQ(tags(levels), (Tags{"111", "d", "120", "130", "140"}));
    EXPECT_EQ(s->expandedRow(), a);
    tapItem(a);
    EXPECT_EQ(tags(levels), (Tags{"110", "120", "130", "140"}));
    EXPECT_EQ(s->expandedRow(), nullptr);
    tapItem(a);
    step();
    tapItem(b);
    // The details under the first row go before the new ones are placed. Had they stayed, the
    // second row would be at index 2 and not at 1 as checked below.
    EXPECT_EQ(tags(levels), (Tags{"110", "121", "d", "130", "140"}));
    EXPECT_EQ(s->expandedRow(), b);
    EXPECT_EQ(s->expandedIndex(), 1);
    wren::ui::Widget* details = levels->getItem(2);
    EXPECT_EQ(widgetText(wren::ui::findWidgetByName(details, "Label_crystal")), "100");
    EXPECT_EQ(widgetText(wren::ui::findWidgetByName(details, "Label_times")), "0/3");
    // The button carries the level's key itself, not the row's tag of 121.
    EXPECT_EQ(wren::ui::findWidgetByName(details, "btn_attack")->getTag(), 12);
}

// Only a details row is taken away: a level row the scripts put right after the open
// one stays.
TEST_F(CampaignTest, ClosingARowRemovesOnlyItsDetails) {
    SingleBattleState* s = open();
    ASSERT_NE(s, nullptr);
    wren::ui::ListView* levels = s->levelList();
    // No details ever arrive, yet the tap still marks the row as open with 111. The item after it
    // is then the next level row, 120, and closing must not take that for a details row.
    answer("BattleSingle.visitLevelAt", "function(v, key) end");
    wren::ui::Widget* a = levels->getItem(0);
    tapItem(a);
    ASSERT_EQ(a->getTag(), 111);
    tapItem(a);
    EXPECT_EQ(tags(levels), (Tags{"110", "120", "130", "140"}));
}

TEST_F(CampaignTest, TheAttackButtonOfEachState) {
    // The button's tag holds the outcome: the level's key if it can be attacked, -1 if the times
    // or the limit are used up, 0 if the level is done. A pending defence leaves the key in place,
    // so that case shows only in the tip and in the missing script calls.
    const struct {
        const char* what;
        const char* details;  // done, times, max, used, limit
        bool pending;
        int tag;
        const char* tip;  // nullptr: none
        bool attacks;
    } rows[] = {
        {"attackable", "{false, 1, 3, 0, 5}", false, 11, nullptr, true},
        {"times used up", "{false, 3, 3, 0, 5}", false, -1, "TID_NONO_ATTACK", false},
        {"limit used up", "{false, 0, 3, 5, 5}", false, -1, "TID_NONO_ATTACK", false},
        {"done", "{true, 0, 3, 0, 5}", false, 0, nullptr, false},
        {"defence pending", "{false, 1, 3, 0, 5}", true, 11, "TID_FIGHT", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        runLua(std::string("DETAILS[11] = ") + r.details);
        SingleBattleState* s = open();
        ASSERT_NE(s, nullptr);
        GameWorld::instance().battleCenter()->setWaitDefense(r.pending);
        tapItem(s->levelList()->getItem(0));
        wren::ui::Widget* attack = wren::ui::findWidgetByName(s->levelList()->getItem(1), "btn_attack");
        ASSERT_NE(attack, nullptr);
        EXPECT_EQ(attack->getTag(), r.tag);
        // Tip lines pile up over the rows of the table, so only the growth is compared.
        const size_t tipsBefore = tipLines().size();
        calls();
        // The button's tap as the handler sees it, touchable or not.
        attack->setTouchEnabled(true);
        tapItem(attack);
        const std::vector<std::string> made = calls();
        if (r.tip) {
            ASSERT_EQ(tipLines().size(), tipsBefore + 1);
            EXPECT_EQ(tipLines().back().text, r.tip);
        } else {
            EXPECT_EQ(tipLines().size(), tipsBefore);
        }
        if (r.attacks) {
            // The whole list is compared, so an extra call or the two in the other order fails as
            // well.
            EXPECT_EQ(made, (std::vector<std::string>{"BattleSingle.selectAttack(11)", "BigMapMgr.removeBigMapNode()"}));
            EXPECT_EQ(GameController::instance().getGameMode(), 4);
            EXPECT_EQ(WaittingState::instance()->type(), 1);
        } else {
            // The message is evaluated only on failure, when the list has an entry, so front() is
            // not reached on an empty list.
            EXPECT_TRUE(made.empty()) << made.front();
            EXPECT_EQ(WaittingState::instance()->type(), 0);
        }
        // The overlay's type has to be back at 0 for the next row, which may expect that no attack
        // was started.
        WaittingState::instance()->hide();
        GameWorld::instance().battleCenter()->setWaitDefense(false);
        s->closeState(STATE_ACTION_NONE);
    }
}

TEST_F(CampaignTest, TheReadyEventBuildsOnceAndNotAfterClosing) {
    // A count of -1 means that the chapter data have not arrived, so the screen opens with an
    // empty strip and leaves the building to the ready event.
    answer("BattleSingle.getAllChapterNum", "-1");
    SingleBattleState* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->chapterList()->getItems().empty()) << "the data are not ready yet";
    answer("BattleSingle.getAllChapterNum", "5");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(post(SingleBattleState::kEventReady));
        drainEvents();
        // The second event must not append to what the first one built: the strip stays at the
        // head and five chapters, the list at four levels.
        EXPECT_EQ(s->chapterList()->getItems().size(), 6u) << i;
        EXPECT_EQ(s->levelList()->getItems().size(), 4u) << i;
        EXPECT_EQ(s->chapterList()->getItem(0)->getName(), "Image_head");
    }
    s->closeState(STATE_ACTION_NONE);
    calls();
    // The state object is still there after closing and is used below, but the event must no
    // longer make it ask the scripts for anything. With no rows left, the position getter gives
    // the zero vector and the button getter gives null.
    ASSERT_TRUE(post(SingleBattleState::kEventReady));
    drainEvents();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(s->getFirstLevelPosition(), wren::Vec2()) << "no first row";
    EXPECT_EQ(s->getSecondLevelAttackButton(), nullptr);
}

}  // namespace
