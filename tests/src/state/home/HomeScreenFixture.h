/*
 * Prepares the files, texts and recorded script functions that tests of two screens run against,
 * and gives them helpers to read the result. The layout tables are plain rows, which
 * HomeScreenTest::SetUp writes out as .ejson screens before it starts recording the listed script
 * paths. A test then enters the home state, reads widgets back by name and takes the recorded
 * calls through scriptCalls(). OpenHomeTest does the entering in its own SetUp and throws away the
 * calls made on the way. TearDown closes a home state that is still active before the base fixture
 * is taken down.
 */
#pragma once

// What the home screen's and the battle log's tests share: the home controls' fixture
// (a small world booted by the client, the operation bar) with the home screen's and
// the battle log's layouts written from name tables, the message box and the curtain,
// identity texts (a few with the formats the tests fill), and the recording module
// taking every script function the two screens call. Time moves by 1/60 s frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/home/HomeState.h"
#include "tests/src/game/controller/HomeFixture.h"
#include "tests/support/ShellScreens.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace hometest {

using skyfort::test::FixtureLayout;
using skyfort::test::Rgb;

// The home screen's widgets, each named as the screen looks it up, in flat colours.
struct HudColours {
    static constexpr Rgb kPanel{40, 50, 70};
    // Shared by more than its name says: the experience, magicspring and orc camp bars use it too,
    // so colour alone does not tell those bars apart.
    static constexpr Rgb kCrystalBar{200, 60, 200};
    static constexpr Rgb kButton{90, 140, 200};
    static constexpr Rgb kBadge{220, 40, 40};
    static constexpr Rgb kWhite{255, 255, 255};
};

// Widths the tests compute with: the camp panel and its bars, the knapsack's lists,
// the placement window at x 400 with its buttons at world x 350 and 470.
inline constexpr float kCampWidth = 200.0f;
// Both camp bars are placed at x 100, half of kCampWidth, and the rows hold that 100 as a bare
// number. A change to the panel's width has to be carried into those rows by hand.
inline constexpr float kCampBarWidth = 160.0f;
// Used by both playerInfo and camp_compare, so changing it moves the two panels together.
inline constexpr float kPlayerInfoX = 20.0f;
// Serves as width and as offset. The knapsack is at x 900, so "left" covers world x 600 to 900,
// and its list, at +300 inside it, begins at 900, just past the right edge. Moving the list by
// -300 brings it fully into the panel.
inline constexpr float kLeftListWidth = 300.0f;
// The same arrangement upwards: "up" starts at y 80 on a knapsack at y 20, so it covers world y
// 100 to 350, while its list, at -250 inside it, ends at 100, just below the lower edge.
inline constexpr float kUpListHeight = 250.0f;

// The table is a local static of an inline function, so it is built on the first call and shared
// by every source file that includes this header. The returned reference stays valid until the
// program ends.
inline const FixtureLayout& homeLayout() {
    using C = HudColours;
    const Rgb w = C::kWhite;
    // The third column names the parent, and x and y count from it: "cancel" at -50 in a window at
    // 400 stands at 350. Names repeat, and "list" is a parent twice, once under "left" and once
    // under "up", so each list's buttons follow directly after their own list; keep that order
    // when adding rows. Labels start as "-" or "0": a "-" read back is still the layout's text,
    // but a "0" may be either the layout's or one the screen wrote.
    static const FixtureLayout rows = {
        {"playerInfo", Kind::Panel, "", kPlayerInfoX, 560, 300, 70, C::kPanel},
        {"gems_num", Kind::Label, "playerInfo", 250, 35, 0, 0, w, "0"},
        {"PlayerName", Kind::Label, "playerInfo", 120, 50, 0, 0, w, "-"},
        {"level", Kind::Label, "playerInfo", 40, 50, 0, 0, w, "-"},
        {"ExpLoadingbar", Kind::Bar, "playerInfo", 120, 20, 120, 10, C::kCrystalBar},
        {"playerHead", Kind::Image, "", 40, 600, 50, 50, C::kButton, "", true, 0.5f, 0.5f, true},
        {"gems", Kind::Image, "", 340, 600, 30, 30, C::kButton},
        {"ring", Kind::Image, "", 400, 600, 30, 30, C::kButton},
        {"ring_num", Kind::Label, "", 440, 600, 0, 0, w, "0"},
        {"playerRes", Kind::Panel, "", 700, 560, 420, 70, C::kPanel},
        {"bg_me_crystal", Kind::Panel, "playerRes", 0, 35, 200, 30, C::kPanel},
        {"LoadingBar_me_crystal", Kind::Bar, "bg_me_crystal", 100, 15, 200, 30, C::kCrystalBar},
        {"me_crystal", Kind::Label, "bg_me_crystal", 100, 15, 0, 0, w, "0", true, 0.5f, 0.5f, true},
        {"maxCapacity_crystal", Kind::Label, "bg_me_crystal", 100, -10, 0, 0, w, "-"},
        {"bg_me_magicspring", Kind::Panel, "playerRes", 210, 35, 200, 30, C::kPanel},
        {"LoadingBar_me_magicspring", Kind::Bar, "bg_me_magicspring", 100, 15, 200, 30, C::kCrystalBar},
        {"me_magicspring", Kind::Label, "bg_me_magicspring", 100, 15, 0, 0, w, "0", true, 0.5f, 0.5f, true},
        {"maxCapacity_magicspring", Kind::Label, "bg_me_magicspring", 100, -10, 0, 0, w, "-"},
        {"bgicon_me_crystal", Kind::Image, "", 690, 610, 30, 30, C::kButton},
        {"bgicon_me_magicspring", Kind::Image, "", 900, 610, 30, 30, C::kButton},
        {"ShieldNumber", Kind::Label, "", 600, 520, 0, 0, w, "-"},
        {"WorkerNumber", Kind::Label, "", 600, 490, 0, 0, w, "-"},
        {"tip", Kind::Label, "", 568, 20, 0, 0, w, "-"},
        {"Label_remind", Kind::Label, "", 568, 60, 0, 0, w, "-"},
        {"addShield", Kind::Button, "", 560, 520, 40, 40, C::kButton},
        {"addWorker", Kind::Button, "", 660, 490, 40, 40, C::kButton},
        {"Button_addGems", Kind::Button, "", 370, 560, 40, 40, C::kButton},
        {"BtnGoManor", Kind::Button, "", 560, 160, 90, 90, C::kButton},
        {"name", Kind::Label, "BtnGoManor", 45, 10, 0, 0, w, "-"},
        {"mailButton", Kind::Button, "", 40, 300, 60, 60, C::kButton},
        {"name", Kind::Label, "mailButton", 30, 10, 0, 0, w, "-"},
        {"bg_new_mail", Kind::Image, "mailButton", 55, 55, 24, 24, C::kBadge},
        {"new_num", Kind::Label, "bg_new_mail", 12, 12, 0, 0, w, "0"},
        {"btn_shop", Kind::Button, "", 1080, 160, 80, 80, C::kButton},
        {"name", Kind::Label, "btn_shop", 40, 10, 0, 0, w, "-"},
        {"Button_DailyTask", Kind::Button, "", 40, 220, 60, 60, C::kButton},
        {"name", Kind::Label, "Button_DailyTask", 30, 10, 0, 0, w, "-"},
        {"bg_new", Kind::Image, "Button_DailyTask", 55, 55, 24, 24, C::kBadge},
        {"new_num", Kind::Label, "bg_new", 12, 12, 0, 0, w, "0"},
        {"btn_Login_reward", Kind::Button, "", 40, 380, 60, 60, C::kButton},
        {"name", Kind::Label, "btn_Login_reward", 30, 10, 0, 0, w, "-"},
        {"btn_Limit_privilege", Kind::Button, "", 40, 460, 60, 60, C::kButton},
        {"name", Kind::Label, "btn_Limit_privilege", 30, 10, 0, 0, w, "-"},
        {"button_vip", Kind::Button, "", 120, 460, 60, 60, C::kButton},
        {"name", Kind::Label, "button_vip", 30, 10, 0, 0, w, "-"},
        {"button_pow", Kind::Button, "", 120, 380, 60, 60, C::kButton},
        {"name", Kind::Label, "button_pow", 30, 10, 0, 0, w, "-"},
        {"camp_compare", Kind::Panel, "", kPlayerInfoX, 480, kCampWidth, 60, C::kPanel, "", true, 0, 0, true},
        {"title", Kind::Label, "camp_compare", 100, 50, 0, 0, w, "-"},
        {"ring_orc", Kind::Label, "camp_compare", 30, 30, 0, 0, w, "0"},
        {"ring_mankind", Kind::Label, "camp_compare", 170, 30, 0, 0, w, "0"},
        {"loading_orc", Kind::Bar, "camp_compare", 100, 10, kCampBarWidth, 8, C::kCrystalBar},
        {"loading_mankind", Kind::Bar, "camp_compare", 100, 20, kCampBarWidth, 8, C::kButton},
        {"cursor", Kind::Image, "camp_compare", 0, 15, 6, 20, w},
        {"controlButtonWindow", Kind::Panel, "", 400, 300, 200, 60, C::kPanel},
        {"cancel", Kind::Button, "controlButtonWindow", -50, 30, 60, 50, C::kBadge},
        {"sure", Kind::Button, "controlButtonWindow", 70, 30, 60, 50, C::kButton},
        {"knapsack", Kind::Panel, "", 900, 20, 80, 80, C::kButton, "", true, 0, 0, true},
        // The lists fold away inside their clipping panels, out of sight and touch.
        {"left", Kind::Panel, "knapsack", -kLeftListWidth, 0, kLeftListWidth, 80, C::kPanel, "", true, 0, 0, false,
         true},
        {"list", Kind::Panel, "left", kLeftListWidth, 0, kLeftListWidth, 80, C::kPanel},
        {"list_1", Kind::Button, "list", 40, 40, 60, 60, C::kButton, "", false},
        {"btn_achievement", Kind::Button, "list", 110, 40, 60, 60, C::kButton},
        {"label_achievement", Kind::Label, "btn_achievement", 30, 10, 0, 0, w, "-"},
        {"btn_set", Kind::Button, "list", 180, 40, 60, 60, C::kButton},
        {"Label_Set", Kind::Label, "btn_set", 30, 10, 0, 0, w, "-"},
        {"up", Kind::Panel, "knapsack", 0, 80, 80, kUpListHeight, C::kPanel, "", true, 0, 0, false, true},
        {"list", Kind::Panel, "up", 0, -kUpListHeight, 80, kUpListHeight, C::kPanel},
        {"list_1", Kind::Button, "list", 40, 30, 60, 50, C::kButton, "", false},
        {"btn_building", Kind::Button, "list", 40, 90, 60, 50, C::kButton},
        {"label_build", Kind::Label, "btn_building", 30, 10, 0, 0, w, "-"},
        {"btn_guild", Kind::Button, "list", 40, 150, 60, 50, C::kButton},
        {"Label_Guild", Kind::Label, "btn_guild", 30, 10, 0, 0, w, "-"},
        {"btn_rank", Kind::Button, "list", 40, 210, 60, 50, C::kButton},
        {"label_rank", Kind::Label, "btn_rank", 30, 10, 0, 0, w, "-"},
        {"Image_roate", Kind::Image, "knapsack", 40, 40, 50, 50, w},
        {"bg_new_knapsack", Kind::Image, "knapsack", 70, 70, 24, 24, C::kBadge},
        {"new_num", Kind::Label, "bg_new_knapsack", 12, 12, 0, 0, w, "0"},
        {"bg_new_building", Kind::Image, "knapsack", 10, 70, 24, 24, C::kBadge},
        {"new_num", Kind::Label, "bg_new_building", 12, 12, 0, 0, w, "0"},
        {"bg_new_achievement", Kind::Image, "knapsack", 40, 70, 24, 24, C::kBadge},
        {"new_num", Kind::Label, "bg_new_achievement", 12, 12, 0, 0, w, "0"},
    };
    return rows;
}

// The battle log: the panel with its list, tab, badge and caption, and the three
// hidden cell templates (the lost war's label one panel deeper).
inline constexpr float kLogPanelWidth = 300.0f;

// The panel stands at x 1136, and the tab, lock caption and badge at -30 inside it, so at world x
// 1106, outside the panel's left edge.
inline const FixtureLayout& battleLogLayout() {
    using C = HudColours;
    const Rgb w = C::kWhite;
    // The three cells repeat names such as "time", "name" and "guild_name", so a lookup has to
    // start from the cell wanted and not from the root. They also differ in content: cell_battle
    // has no "accept" button and no resource labels, and only cell_trophies has "percent" and
    // "ring". The label in cell_battle starts as "layout" where the others start as "-", which
    // makes its untouched text recognisable.
    static const FixtureLayout rows = {
        {"Trophies", Kind::Panel, "", 1136, 100, kLogPanelWidth, 400, C::kPanel},
        {"list", Kind::List, "Trophies", 0, 0, kLogPanelWidth, 400, C::kPanel},
        {"Button_trophies", Kind::Button, "Trophies", -30, 200, 60, 120, C::kButton},
        {"label_lock", Kind::Label, "Trophies", -30, 150, 0, 0, w, "-", true, 0.5f, 0.5f, true},
        {"bg_new", Kind::Image, "Trophies", -30, 280, 30, 30, C::kBadge, "", true, 0.5f, 0.5f, true},
        {"new_num", Kind::Label, "bg_new", 15, 15, 0, 0, w, "0"},
        {"cell_trophies", Kind::Panel, "Trophies", 0, 0, kLogPanelWidth, 100, C::kPanel},
        {"time", Kind::Label, "cell_trophies", 50, 80, 0, 0, w, "-"},
        {"name", Kind::Label, "cell_trophies", 150, 80, 0, 0, w, "-"},
        {"guild_name", Kind::Label, "cell_trophies", 250, 80, 0, 0, w, "-"},
        {"icon_guild", Kind::Image, "cell_trophies", 20, 50, 30, 30, w},
        {"crystal", Kind::Label, "cell_trophies", 60, 50, 0, 0, w, "-"},
        {"magicspring", Kind::Label, "cell_trophies", 110, 50, 0, 0, w, "-"},
        {"percent", Kind::Label, "cell_trophies", 160, 50, 0, 0, w, "-"},
        {"ring", Kind::Label, "cell_trophies", 210, 50, 0, 0, w, "-"},
        {"BitmapLabel_starts", Kind::Label, "cell_trophies", 260, 50, 0, 0, w, "-"},
        {"accept", Kind::Button, "cell_trophies", 250, 20, 80, 30, C::kButton},
        {"cell_battle", Kind::Panel, "Trophies", 0, 0, kLogPanelWidth, 100, C::kPanel},
        {"label_trophies", Kind::Label, "cell_battle", 150, 80, 0, 0, w, "layout"},
        {"time", Kind::Label, "cell_battle", 50, 50, 0, 0, w, "-"},
        {"name", Kind::Label, "cell_battle", 150, 50, 0, 0, w, "-"},
        {"guild_name", Kind::Label, "cell_battle", 250, 50, 0, 0, w, "-"},
        {"icon_guild", Kind::Image, "cell_battle", 20, 20, 30, 30, w},
        {"cell_war_lose", Kind::Panel, "Trophies", 0, 0, kLogPanelWidth, 100, C::kPanel},
        {"banner", Kind::Panel, "cell_war_lose", 0, 70, kLogPanelWidth, 30, C::kPanel},
        {"label_trophies", Kind::Label, "banner", 150, 15, 0, 0, w, "-"},
        {"time", Kind::Label, "cell_war_lose", 50, 50, 0, 0, w, "-"},
        {"name", Kind::Label, "cell_war_lose", 150, 50, 0, 0, w, "-"},
        {"guild_name", Kind::Label, "cell_war_lose", 250, 50, 0, 0, w, "-"},
        {"icon_guild", Kind::Image, "cell_war_lose", 20, 20, 30, 30, w},
        {"crystal", Kind::Label, "cell_war_lose", 60, 20, 0, 0, w, "-"},
        {"magicspring", Kind::Label, "cell_war_lose", 110, 20, 0, 0, w, "-"},
        {"accept", Kind::Button, "cell_war_lose", 250, 20, 80, 30, C::kButton},
    };
    return rows;
}

// Every text the two screens show, standing for itself (with its slots), but for the
// formats the tests fill.
inline skyfort::test::LanguageTexts homeScreenTexts() {
    // With an id as its own text, a label read back tells which text the screen chose. A second
    // string in an entry holds the slots for that text's arguments; an entry without one takes
    // none.
    skyfort::test::LanguageTexts texts = skyfort::test::identityTexts({
        {"TID_NOTHING"}, {"TID_CAMP_RINGS_COMPARE"}, {"TID_DEFEND_ATTACK"}, {"TID_HOME_MENU_SHOP"},
        {"TID_MISSION"}, {"TID_SPECIAL_OFFERS"}, {"TID_LANDGRAVE"}, {"TID_MAIL"}, {"TID_GAME_SET"},
        {"TID_BTN_GUILD"}, {"TID_RANK"}, {"TID_ACHIEVEMENT"}, {"TID_HOME_MENU_BUILD"},
        {"TID_HOME_MENU_FIGHT_RESULT"}, {"TID_HOME_BTN_GET"}, {"TID_PRIVILEGE"}, {"TID_ACHIEVEMENT_ACCEPT"},
        {"TID_IMPERIAL_BANQUET"}, {"TID_ATTACK_RESULT_2"}, {"TID_ATTACK_SUCCESS_2", "%s %s"},
        {"TID_ATTACK_FAILURE", "%s %s"}, {"TID_DEFEND_RESULT_2"}, {"TID_DEFEND_FAILURE", "%s %s"},
        {"TID_DEFEND_SUCCESS_2", "%s %s"}, {"TID_WAR_LOSE"}, {"TID_BATTLEING"}, {"TID_GO_BATTLEING"},
        {"TID_GO_BATTLEING_DELAY"}, {"TID_ACCEPT_RESOUCE_SUCCESS"},
    });
    // A real format, so that the number can be checked in place: 500 gives "max 500".
    texts.emplace_back("TID_MAX_STORE_FMT", "max %u");
    // The words between the slots make the order of the arguments visible: A and B give "A beat
    // B", and swapped they give "B beat A".
    texts.emplace_back("TID_ATTACK_SUCCESS_1", "%s beat %s");
    texts.emplace_back("TID_TWON_NAME", "Town");
    // A downloaded translation that asks for more than the screen gives: shown as it stands.
    texts.emplace_back("TID_TIME_FRONT", "%s ago %n");
    // Kept in a variable so that begin() and end() below come from the same container. The texts
    // are appended without a check for equal ids, so an id listed above and in the shell texts
    // would be in the result twice.
    const skyfort::test::LanguageTexts shell = skyfort::test::shellTexts();
    texts.insert(texts.end(), shell.begin(), shell.end());
    return texts;
}

// Every script function the two screens call.
inline const std::vector<const char*>& homeScriptPaths() {
    // SetUp records exactly these paths, so a script function newly called by either screen has to
    // be added here before a test can see its calls. The spelling, "Resouce" included, has to
    // match the name the screen calls.
    static const std::vector<const char*> paths = {
        "UserManage.getMeName", "UserManage.getMeIcon", "UserManage.setMeRing", "ResouceMgr.setVisitor",
        "ResouceMgr.visitResouce", "DailyTask.getDailyTaskList", "DailyTask.getShowNum",
        "NoticesBoard.getNoticesBoardList", "Trophies.reset", "Trophies.refreshList", "Trophies.visitTrophies",
        "Trophies.AcceptResouce", "Trophies.setWarId", "Trophies.getRemainsInfo", "CornerMark.getKnapsackMark",
        "CornerMark.VisitHomeMark", "Achievement.tryCheckAchievement", "FirstGuide.runGuideIfNeed",
        "BigMapMgr.setPreMode", "GuildManage.getAssistinfo", "GuildManage.refreshAssistance",
        "MailMgr.getNewMailNum", "Rank.getHomeCampRank", "Rank.getHumanRing", "Rank.getOrcRing",
        "TroopMgr.refreshInjuryArmy", "UserData.getTotalExpByLevel", "Texture.getPlayerIcon",
        "Texture.getGuildIcon", "BattleDeployedUpdater.sureUpdateBattleResult", "TaskCenter.newTask",
    };
    return paths;
}

// Leaves the home screen closed after SetUp, so a test can arrange data or script answers first
// and then call enterHome() itself. Tests that need no such preparation can use OpenHomeTest.
class HomeScreenTest : public HomeTest {
public:
    void SetUp() override {
        HomeTest::SetUp();
        // A fatal assertion or a skip inside HomeTest::SetUp only returns from that function, so
        // control still arrives here. Without this check the lines below would work on a
        // half-built fixture.
        if (IsSkipped() || HasFatalFailure()) return;
        // The home screen's file is named "main.ejson", unlike the battle log's, which carries its
        // state's name. All the screens are written here, ahead of any enterHome(), so that they
        // exist when the state is entered.
        writeScreen("main.ejson", homeLayout(), {0, 0, 0}, false);
        writeScreen("BattleInfoState.ejson", battleLogLayout(), {0, 0, 0}, false);
        writeScreen("XMessageBox.ejson", skyfort::test::messageBoxLayout(), skyfort::test::MessageBoxColours::kCover,
                    false);
        writeScreen("WaittingState.ejson", skyfort::test::curtainLayout(), {0, 0, 0}, false);
        for (const char* path : homeScriptPaths()) record({path});
    }
    // GoogleTest runs this even when SetUp failed or skipped, hence the test of app_. A home state
    // that the test has already closed is no longer active and is passed over, so it is not closed
    // twice.
    void TearDown() override {
        if (app_) {
            // Taken back as a leave does: the scripts' visitor and the listeners.
            if (HomeState* home = HomeState::find(); home && home->isActive()) home->closeState(STATE_ACTION_NONE);
        }
        // Comes last because closing the home state above still needs the app and the scripts that
        // the base fixture set up.
        HomeTest::TearDown();
    }

    // Replaces the base fixture's texts and does not add to them, so an id needed by these tests
    // must be in homeScreenTexts().
    skyfort::test::LanguageTexts screenTexts() const override { return homeScreenTexts(); }
    // Building bars and time labels for the guild assistance's bar.
    std::string sceneExtras() const override {
        // The 4 by 4 image is split into halves: the back takes 0 to 2 in the second coordinate
        // and the progress part 2 to 4, both over the full width of 4.
        return "<BuildingProBar id='buildbar' num='2' size='1.2, 0.2' image='datafiles/test/white.png' "
               "texSize='4, 4'><BackTexCoord value='0, 0, 4, 2'/><ProgressTexCoord value='0, 2, 4, 4'/>"
               "</BuildingProBar>";
    }
    std::string sceneTexts() const override { return "<t type='2' num='2' size='20'/>"; }

    // The home screen made current, its entry's calls taken.
    HomeState* enterHome() {
        // No frame is stepped between this call and the checks below, so the state has to be
        // active as soon as the call returns. Calls recorded on entry are not read here: the next
        // scriptCalls() returns them, together with anything left unread before.
        app_->translateState("HomeState", false);
        HomeState* home = HomeState::find();
        // EXPECT and not ASSERT, because ASSERT macros need a function returning void. On failure
        // the caller receives null and has to check it, as OpenHomeTest::SetUp does.
        EXPECT_NE(home, nullptr);
        if (home) {
            EXPECT_TRUE(home->isActive());
        }
        return home;
    }
    // Looked up afresh on each call, and null when there is no such state or it has another type.
    BattleInfoState* battleLog() const { return dynamic_cast<BattleInfoState*>(app_->findState("BattleInfoState")); }

    // ---- reading the screens ----
    static wren::ui::Widget* find(BaseAppState* state, const char* name) {
        // Gives null for a missing state, a state without a root or an unknown name, so callers
        // can pass the result straight to textOf() or percentOf(). For a repeated name such as
        // "name" or "new_num", find the parent by its unique name and search from there, or the
        // widget returned may belong to another button.
        return state && state->root() ? wren::ui::findWidgetByName(state->root(), name) : nullptr;
    }
    static std::string textOf(const wren::ui::Widget* widget) {
        // A dynamic_cast of null gives null, so a missing widget falls through both casts to
        // "(none)", as does a widget that is neither text nor button. An empty label returns ""
        // and stays distinct from a missing one.
        if (auto* label = dynamic_cast<const wren::ui::Text*>(widget)) return label->getString();
        if (auto* button = dynamic_cast<const wren::ui::Button*>(widget)) return button->getTitleText();
        return "(none)";
    }
    static float percentOf(const wren::ui::Widget* widget) {
        auto* bar = dynamic_cast<const wren::ui::LoadingBar*>(widget);
        // The -1 keeps a missing or wrongly typed widget apart from an empty bar, which reads 0.
        return bar ? bar->getPercent() : -1.0f;
    }
    // The calls since the last read, a visitor written as "v".
    std::vector<std::string> scriptCalls() {
        std::vector<std::string> out = calls();
        // An object's printed address changes from run to run, so it cannot stand in an expected
        // string: an argument printed as "userdata: 0x55d0c3a8" becomes "v". Every userdata is
        // written the same way, so these strings do not show which of two objects was passed. The
        // expression is static to be compiled only once.
        static const std::regex object("userdata: 0x[0-9a-f]+");
        for (std::string& call : out) call = std::regex_replace(call, object, "v");
        return out;
    }
    // Whether `want` occurs in `got` in this order (others between).
    static bool inOrder(const std::vector<std::string>& got, const std::vector<std::string>& want) {
        // Index of the wanted call still to be found. With got A, B, A, C and want A, C it goes to
        // 1 at the first A, stays there over B and the second A, and reaches 2 at C, so the result
        // is true. With want C, A it ends at 1 and the result is false. An empty want is met by
        // anything.
        size_t next = 0;
        for (const std::string& call : got) {
            // The size test has to come first, as next equals want.size() once everything is
            // found. One recorded call meets at most one wanted entry, so want A, A needs two
            // calls of A.
            if (next < want.size() && call == want[next]) ++next;
        }
        return next == want.size();
    }
};

// The same with the home screen entered, its entry's calls taken.
class OpenHomeTest : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        // Repeated here because an early return in HomeScreenTest::SetUp does not stop this
        // function either.
        if (IsSkipped() || HasFatalFailure()) return;
        home_ = enterHome();
        // A fatal failure in SetUp keeps the test body from running, so tests of this fixture can
        // use home_ without checking it for null.
        ASSERT_NE(home_, nullptr);
        // Read only to empty the record, so that a test's first scriptCalls() holds just what the
        // test itself caused.
        scriptCalls();
    }
    // Searches the tree on every call and gives null for an unknown name; the lookup covers the
    // home screen only, so battle log widgets need find() with battleLog().
    wren::ui::Widget* w(const char* name) const { return find(home_, name); }

    // Borrowed: the fixture never deletes it. It is set once in SetUp and not cleared when the
    // state closes, so a test that leaves the home screen should not count on it still being
    // active.
    HomeState* home_ = nullptr;
};

}  // namespace hometest
