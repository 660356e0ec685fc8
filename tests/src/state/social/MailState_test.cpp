/*
 * Checks the mail screen by playing its Lua side: recorded script functions return canned answers,
 * and some of those are functions that call back into the screen's onReceive methods. Pressing a
 * tab requests its list and raises a busy overlay; the load event then makes the screen visit the
 * list and fill it, and tapping a header visits its detail. Tests therefore follow a press with
 * arrive(), or use showTab() for both, and compare the calls made since the last read. The mail
 * layout and its texts are built here too, so many expected strings follow from these tables.
 */
#include "src/state/social/MailState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/src/common/TimeSystem.h"
#include "src/app/AppGame.h"
#include "src/app/UserEventCodes.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/game/controller/GameController.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/shell/SystemPromptState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/social/GuildViewState.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/SceneIconMan.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"
#include "tests/support/PlayerScreens.h"
#include "wren/text/Label.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/RichText.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::LanguageTexts;
using skyfort::test::FixtureWidget;
using skyfort::test::PlayerScreenTest;
using skyfort::test::Rgb;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Kind = FixtureWidget::Kind;
using wren::ui::Widget;

// Flat fills that stand in for artwork. kMailDetailFill is a colour here, while the constant of
// the same name at namespace scope is a Lua script, so the layout code has to keep the C::
// qualifier.
struct MailColours {
    static constexpr Rgb kCover{14, 16, 24};
    static constexpr Rgb kTab{60, 70, 120};
    static constexpr Rgb kTabClicked{230, 200, 60};
    static constexpr Rgb kBadge{220, 40, 40};
    static constexpr Rgb kList{30, 34, 50};
    static constexpr Rgb kHeader{70, 80, 110};
    static constexpr Rgb kMailDetailFill{40, 110, 70};
    static constexpr Rgb kButton{200, 150, 40};
    static constexpr Rgb kMenu{90, 40, 110};
};

// The report cells' parts, shared by the detail and the single report templates.
void addMailReportParts(FixtureLayout& rows, const std::string& cell, bool detail, bool defence) {
    using C = MailColours;
    // A parent's row goes in ahead of its children, which name it in their third field. Names such
    // as "num" and "name" repeat under different parents, which is why tests search below a given
    // cell for them and not through the whole screen.
    const Rgb white{255, 255, 255};
    // A detail groups its texts in panels, a single report hangs them on the cell itself. The
    // verdict is in "label_result" in a detail but in "result" in a single report; a detail has a
    // "result" too, inside "battle_percent", so a test must pick the name by the kind of cell.
    if (detail) {
        rows.push_back({"bg_info", Kind::Panel, cell, 0, 180, 400, 60, C::kMailDetailFill});
        rows.push_back({"label_name", Kind::Label, "bg_info", 60, 30, 0, 0, white, "-"});
        rows.push_back({"name", Kind::Label, "bg_info", 200, 30, 0, 0, white, "-"});
        rows.push_back({"ring", Kind::Label, "bg_info", 330, 30, 0, 0, white, "-"});
        rows.push_back({"bg_result", Kind::Panel, cell, 400, 180, 440, 60, C::kMailDetailFill});
        rows.push_back({"label_result", Kind::Label, "bg_result", 100, 30, 0, 0, white, "-"});
        rows.push_back({"label_damage", Kind::Panel, "bg_result", 200, 0, 240, 60, C::kMailDetailFill});
        rows.push_back({"label_info", Kind::Label, "label_damage", 40, 30, 0, 0, white, "-"});
        rows.push_back({"crystal", Kind::Panel, "label_damage", 100, 0, 60, 60, C::kMailDetailFill});
        rows.push_back({"num", Kind::Label, "crystal", 30, 30, 0, 0, white, "-"});
        rows.push_back({"magicspring", Kind::Panel, "label_damage", 170, 0, 60, 60, C::kMailDetailFill});
        rows.push_back({"num", Kind::Label, "magicspring", 30, 30, 0, 0, white, "-"});
        rows.push_back({"battle_result", Kind::Panel, cell, 0, 120, 300, 60, C::kMailDetailFill});
        rows.push_back({"result_ring", Kind::Label, "battle_result", 100, 30, 0, 0, white, "-"});
        rows.push_back({"BitmapLabel_star", Kind::Label, "battle_result", 200, 30, 0, 0, white, "-"});
        rows.push_back({"battle_percent", Kind::Panel, cell, 300, 120, 200, 60, C::kMailDetailFill});
        rows.push_back({"result", Kind::Label, "battle_percent", 100, 30, 0, 0, white, "-"});
    } else {
        rows.push_back({"name", Kind::Label, cell, 100, 130, 0, 0, white, "-"});
        rows.push_back({"ring_num", Kind::Label, cell, 250, 130, 0, 0, white, "-"});
        rows.push_back({"time", Kind::Label, cell, 700, 130, 0, 0, white, "-"});
        rows.push_back({"result_ring", Kind::Label, cell, 100, 100, 0, 0, white, "-"});
        rows.push_back({"bg_win", Kind::Image, cell, 300, 100, 120, 30, C::kButton, "", false});
        rows.push_back({"result", Kind::Label, cell, 300, 100, 0, 0, white, "-"});
        rows.push_back({"crystal_num", Kind::Label, cell, 100, 70, 0, 0, white, "-"});
        rows.push_back({"magicspring_num", Kind::Label, cell, 200, 70, 0, 0, white, "-"});
        rows.push_back({"result_ratio", Kind::Label, cell, 300, 70, 0, 0, white, "-"});
        rows.push_back({"BitmapLabel_star", Kind::Label, cell, 400, 130, 0, 0, white, "-"});
    }
    // From here on the parts are common to the details and the single reports. "army_cell" lies
    // beside "army_list" and not in it: it is the pattern for the unit rows, which appear in the
    // list under the name "cloneCell".
    rows.push_back({"bg_loss", Kind::Panel, cell, 0, 0, 520, 100, C::kMailDetailFill});
    rows.push_back({"label", Kind::Label, "bg_loss", 40, 80, 0, 0, white, "-"});
    rows.push_back({"army_list", Kind::List, "bg_loss", 80, 0, 440, 100, C::kList});
    rows.push_back({"army_cell", Kind::Panel, "bg_loss", 0, 0, 420, 30, C::kMailDetailFill});
    rows.push_back({"head", Kind::Image, "army_cell", 15, 15, 30, 30, C::kButton});
    rows.push_back({"num", Kind::Label, "army_cell", 100, 15, 0, 0, white, "-"});
    rows.push_back({"grade", Kind::Label, "army_cell", 200, 15, 0, 0, white, "-", false});
    rows.push_back({"name", Kind::Label, "army_cell", 300, 15, 0, 0, white, "-"});
    rows.push_back({"btn_replay", Kind::Button, cell, 680, 20, 100, 36, C::kButton});
    // Starts hidden, like the two labels after it, so a test that finds it visible proves that the
    // screen has shown it.
    rows.push_back({"btn_share_video", Kind::Button, cell, 785, 20, 100, 36, C::kButton, "", false});
    rows.push_back({"label_replay_failed", Kind::Label, cell, 680, 60, 0, 0, white, "-", false});
    rows.push_back({"Label_cannot_revenge", Kind::Label, cell, 560, 60, 0, 0, white, "-", false});
    // Defence cells have the revenge button where battle cells have the clearing one, so
    // "btn_revenge" can be looked up on the defence tab alone.
    rows.push_back({defence ? "btn_revenge" : "btn_clear", Kind::Button, cell, 570, 20, 100, 36, C::kButton});
}

// "MailState.ejson": the tabs with their badges and selected images, the three lists,
// the templates (header, details, single reports, mail) and the player menu.
const FixtureLayout& mailLayout() {
    using C = MailColours;
    const Rgb white{255, 255, 255};
    // Built once, at the first call, and shared by later ones. The lambda captures white by
    // reference, which works because it runs at once, while white still exists.
    static const FixtureLayout rows = [&] {
        FixtureLayout r = {
            {"main_cover", Kind::Panel, "", 0, 0, 1136, 640, C::kCover},
            {"title", Kind::Label, "", 568, 620, 0, 0, white, "-"},
            {"exit", Kind::Button, "", 1100, 600, 50, 50, C::kButton},
        };
        // The columns are the tab's panel, its button, its badge and its separate label; the loop
        // below relies on that order.
        const char* tabs[][4] = {{"bt_layer_battle", "btn_battle", "battle_new", "label_battle"},
                                 {"bt_layer_defense", "btn_defense", "defense_new", "label_defense"},
                                 {"bt_layer_normal", "btn_normal", "normal_new", "label_normal"}};
        for (int i = 0; i < 3; ++i) {
            // The tabs go downwards in steps of 80, so y is 480, 400 and 320, with the separate
            // label 10 below that.
            const float y = 480.0f - 80.0f * static_cast<float>(i);
            r.push_back({tabs[i][0], Kind::Panel, "", 20, y, 200, 60, C::kCover});
            r.push_back({"image_click", Kind::Image, tabs[i][0], 100, 30, 200, 60, C::kTabClicked, "", false});
            r.push_back({tabs[i][1], Kind::Button, tabs[i][0], 100, 30, 200, 60, C::kTab});
            r.push_back({"name", Kind::Label, tabs[i][0], 100, 30, 0, 0, white, "-"});
            // The badge starts visible, unlike the selected image above, so finding the badges
            // hidden after opening shows that the screen has hidden them.
            r.push_back({tabs[i][2], Kind::Image, tabs[i][0], 185, 50, 30, 30, C::kBadge});
            r.push_back({"num", Kind::Label, tabs[i][2], 15, 15, 0, 0, white, "-"});
            r.push_back({tabs[i][3], Kind::Label, "", 120, y - 10, 0, 0, white, "-"});
        }
        for (const char* list : {"battle_list", "defense_list", "nromal_list"}) {
            r.push_back({list, Kind::List, "", 240, 40, 860, 520, C::kList});
        }
        // A header is 60 high and a list 520. Three headers take 180 and leave the list short,
        // while twelve take 720 and make it scroll; the opening and paging tests depend on that
        // difference.
        r.push_back({"cell_head", Kind::Panel, "", 0, 0, 840, 60, C::kHeader, "", true, 0.5f, 0.5f, true});
        r.push_back({"bg_title", Kind::Image, "cell_head", 420, 30, 840, 60, C::kHeader});
        r.push_back({"title", Kind::Label, "cell_head", 20, 30, 0, 0, white, ""});
        r.push_back({"icon", Kind::Image, "cell_head", 810, 30, 40, 40, C::kButton});
        r.push_back({"time", Kind::Label, "cell_head", 700, 30, 0, 0, white, "-"});
        // These are the details that unfold below a header. The single reports in the next loop
        // have the same two words in the other order, "battle_cell" for "cell_battle", so the
        // names are easily mixed up. The flag picks the defence variant.
        for (const auto& [name, defence] : {std::pair{"cell_battle", false}, std::pair{"cell_defense", true}}) {
            r.push_back({name, Kind::Panel, "", 0, 0, 840, 240, C::kMailDetailFill, "", true, 0.5f, 0.5f, true});
            addMailReportParts(r, name, true, defence);
        }
        for (const auto& [name, defence] : {std::pair{"battle_cell", false}, std::pair{"defense_cell", true}}) {
            r.push_back({name, Kind::Panel, "", 0, 0, 840, 160, C::kHeader, "", true, 0.5f, 0.5f, true});
            addMailReportParts(r, name, false, defence);
        }
        // "Button_refuse" is a child of "Button_accept", so hiding the accept button hides both,
        // and a test reaches the refusal through the accept button. The reward amounts are nested
        // in the reward button in the same way.
        const FixtureLayout mail = {
            {"normal_cell", Kind::Panel, "", 0, 0, 840, 60, C::kHeader},
            {"content", Kind::Label, "normal_cell", 300, 20, 0, 0, white, "-"},
            {"Panel_sender_info", Kind::Panel, "normal_cell", 0, 30, 400, 30, C::kHeader},
            {"name", Kind::Label, "Panel_sender_info", 60, 15, 0, 0, white, "-"},
            {"guild_name", Kind::Label, "Panel_sender_info", 200, 15, 0, 0, white, "-"},
            {"guild_icon", Kind::Image, "Panel_sender_info", 350, 15, 24, 24, C::kButton},
            {"sys_name", Kind::Label, "normal_cell", 100, 45, 0, 0, white, "-", false},
            {"reward", Kind::Button, "normal_cell", 740, 30, 100, 40, C::kButton, "", false},
            {"Image_crystal", Kind::Image, "reward", 20, 10, 16, 16, C::kButton},
            {"Label_crystal_num", Kind::Label, "Image_crystal", 8, 8, 0, 0, white, "-"},
            {"Image_spring", Kind::Image, "reward", 50, 10, 16, 16, C::kButton},
            {"Label_spring_num", Kind::Label, "Image_spring", 8, 8, 0, 0, white, "-"},
            {"Image_gems", Kind::Image, "reward", 80, 10, 16, 16, C::kButton},
            {"Label_gems_num", Kind::Label, "Image_gems", 8, 8, 0, 0, white, "-"},
            {"Button_accept", Kind::Button, "normal_cell", 500, 30, 80, 40, C::kButton, "", false},
            {"Button_refuse", Kind::Button, "Button_accept", 130, 20, 80, 40, C::kButton},
            {"time", Kind::Label, "normal_cell", 680, 50, 0, 0, white, "-"},
            {"bg_menu", Kind::Image, "", 500, 300, 180, 170, C::kMenu},
            {"more", Kind::Button, "bg_menu", 90, 140, 160, 30, C::kButton},
            {"visitor", Kind::Button, "bg_menu", 90, 100, 160, 30, C::kButton},
            {"look_guild", Kind::Button, "bg_menu", 90, 60, 160, 30, C::kButton},
            {"Image_104", Kind::Image, "bg_menu", 90, 20, 160, 20, C::kCover},
            {"Image_105", Kind::Image, "bg_menu", 90, 20, 160, 20, C::kTab},
        };
        r.insert(r.end(), mail.begin(), mail.end());
        return r;
    }();
    return rows;
}

// A key given with a format comes out as the key, a space and the filled format:
// TID_INVITE_JOIN_GUILD with Ivy and Owls reads "TID_INVITE_JOIN_GUILD Ivy Owls". A key given
// alone comes out as itself. An expected string thus shows both which text was chosen and what was
// put into it.
LanguageTexts mailTexts() {
    return skyfort::test::identityTexts(
        {{"TID_TIME_FRONT", "%s"},      {"TID_PLAYER_NAME", "%s"},        {"TID_OCCUPY_PERCENT", "%d"},
         {"TID_DESTROYED", "%d"},       {"TID_DESTROY_PERCENT", "%d"},    {"TID_FIRE_YOU_GUILD", "%s %s"},
         {"TID_REFUSE_YOU_JION", "%s %s"}, {"TID_INVITE_JOIN_GUILD", "%s %s"}, {"TID_MAIL"},
         {"TID_BATTLE_MAIL"},           {"TID_DEFENSE_MAIL"},             {"TID_NORAML_MAIL"},
         {"TID_REPLAY"},                {"TID_SHARE_VIDEO"},              {"TID_SORRY_REPLAY"},
         {"TID_REVENGE"},               {"TID_DISPATCH"},                 {"TID_BTN_ACCEPT"},
         {"TID_BTN_NOACCEPT"},          {"TID_PLUNDER"},                  {"TID_BATTLE_FIGHT"},
         {"TID_DE"},                    {"TID_DEFENSES"},                 {"TID_DE_PLUNDER"},
         {"TID_FIGHTED"},               {"TID_YOU_WIN"},                  {"TID_YOU_FAILED"},
         {"TID_OCCUPY_VICTORY"},        {"TID_OCCUPY_FAIL"},              {"TID_DEFEND_SUCCESS"},
         {"TID_DEFEND_LOSE"},           {"TID_LOSS_THING"},               {"TID_GAIN"},
         {"TID_MAIL_ENERMY"},           {"TID_CANNOT_REVENGE"},           {"TID_CANNOT_REVENGE_BIG"},
         {"TID_SEARCH_NO_TROOP"},       {"TID_SUPERMWOM"},                {"TID_ATTACKER_ARMY_LOSE"},
         {"TID_ACHIEVEMENT_HAD_ACCEPTED"}, {"TID_ACHIEVEMENT_ACCEPT_FAILED"}});
}

// The script functions whose calls are kept. Many tests compare the full list of calls in order,
// so a path added here can make such a comparison fail wherever the screen calls it.
constexpr const char* kMailRecorded[] = {
    "MailMgr.getBattleMailList",  "MailMgr.getDefenseMailList",     "MailMgr.getNormalMailList",
    "MailMgr.getBattleMailNextList", "MailMgr.getDefenseMailNextList", "MailMgr.getNormalMailNextList",
    "MailMgr.visitBattleMail",    "MailMgr.visitDefenseMail",       "MailMgr.visitNormalMail",
    "MailMgr.visitNewMailNum",    "MailMgr.visitBattleMailDetail",  "MailMgr.visitDefenseMailDetail",
    "MailMgr.getUserGd",          "MailMgr.getNewMailNum",          "MailMgr.battleReplay",
    "MailMgr.defenseReplay",      "MailMgr.shareVideo",             "MailMgr.acceptReward",
    "MailMgr.replayVideo",        "UserManage.getMeId",             "GuildManage.getMeGuildId",
    "GuildManage.handleInviteJoin", "TroopMgr.isEmpty",             "BattleSearch.revenge",
    "LuaEntry.buildHomeload",     "TroopMgr.restoreSoliders",       "OtherPlayerInfo.getOtherPlayerInfo",
    "GuildManage.loadGuildDetails"};

// Three battle headers (won plunder, lost war, won fight), another page to come.
constexpr const char* kMailBattleHeaders =
    "function(v) "
    "v:onReceiveMailBaseInfo(100, 0, 0, 0, 0, true, 'Ann', '') "
    "v:onReceiveMailBaseInfo(101, 0, 0, 0, 1, false, 'Bo', 'Cy') "
    "v:onReceiveMailBaseInfo(102, 0, 0, 0, 2, true, 'Di', '') "
    "v:onReceiveIsNext(true) end";

// Each detail names its opponent after its position.
constexpr const char* kMailDetailFill =
    "function(v, pos) "
    "v:onReceiveEnermyInfo(pos, 500 + pos, 'Foe' .. pos, '+12') "
    "v:onReceiveResult(1, 50, 2, 12, 100, 200) "
    "v:onReceiveOperateState(0, true, true, 0, 1, 7) end";

// Plays the scripts for one mail screen. screen_ is set by open(), so the helpers that use it need
// open() or openAnswered() first. Unless a test registers something else, the battle list has
// three headers, the opponents' guild is 4021 and the player's id is 9.
class MailTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Layouts and texts are written before startScreens(), so that they are in place when the
        // screens start. The scripts' answers are registered after it.
        writeScreen("MailState.ejson", mailLayout(), MailColours::kCover);
        writeScreen("GuildViewState.ejson", skyfort::test::guildViewLayout(),
                    skyfort::test::GuildViewColours::kCover);
        LanguageTexts texts = skyfort::test::shellTexts();
        for (const LanguageTexts& more : {skyfort::test::playerTexts(), mailTexts()}) {
            texts.insert(texts.end(), more.begin(), more.end());
        }
        writeLanguage(texts);
        startScreens();
        for (const char* path : kMailRecorded) record({path});
        answer("MailMgr.visitBattleMail", kMailBattleHeaders);
        answer("MailMgr.visitBattleMailDetail", kMailDetailFill);
        answer("MailMgr.visitDefenseMailDetail", kMailDetailFill);
        answer("MailMgr.getUserGd", "4021");
        answer("UserManage.getMeId", "9");
        pushHomeBottom();
    }

    MailState* open() {
        // A missing screen is reported with EXPECT, since gtest's ASSERT macros cannot be used in
        // a function that returns a value. The caller carries on with null, so openAnswered()
        // checks for it.
        screen_ = openPopup<MailState>("MailState");
        EXPECT_NE(screen_, nullptr);
        return screen_;
    }
    // Event 20 for the list, dispatched, and a frame so that the list lays its cells out.
    void arrive(int32_t which, int32_t extra = 0) {
        // For a list, which is the tab's number: 0 battle, 1 defence, 2 normal mail. The badge
        // counts come with the same event code and kCountsLoaded in its place.
        post(USER_EVT_LOAD_MAIL_OK, which, extra);
        drainEvents();
        step();
    }
    // Opened with the battle list answered: no overlay left over the screen.
    MailState* openAnswered() {
        if (!open()) return nullptr;
        arrive(0);
        // The three scripted headers do not fill the list, so the answer has already led to a
        // request for the next page. That call and the earlier ones are dropped here, and the test
        // starts with an empty record.
        calls();
        return screen_;
    }
    // A tab pressed and its list answered.
    void showTab(int tab) {
        // The tab's number is also the event's list number, so one value serves for the press and
        // for its answer.
        screen_->pressTab(tab);
        arrive(tab);
    }
    // Searches from the screen's root, so it suits names that occur once. For a name that several
    // cells share, use find() on the cell itself.
    Widget* widget(const char* name) const { return find(screen_->root(), name); }
    wren::ui::ListView* list(int tab) const { return screen_->list(tab); }
    Widget* item(int tab, int index) const { return list(tab)->getItem(index); }
    // The tags give the shape of a list: a header has its mail's id and an unfolded detail has -1.
    // {100, -1, 101, 102} is thus three headers with the first one open.
    std::vector<int> tags(int tab) const {
        std::vector<int> out;
        for (Widget* w : list(tab)->getItems()) out.push_back(w->getTag());
        return out;
    }
    // The number of overlays still waiting. Without a prompt it is -1, so that a check for 0 fails
    // instead of passing by accident.
    int busy() const {
        auto* prompt = dynamic_cast<SystemPromptState*>(AppGame::instance()->systemPrompt());
        return prompt ? prompt->busyCount() : -1;
    }
    // The calls since the last read, the visitor argument (an address) left out.
    std::vector<std::string> plainCalls() {
        // The address differs from run to run and would spoil exact comparisons. "f(userdata: 0x1,
        // 3)" is cut from "userdata" up to the comma, which leaves "f(, 3)", and then loses the ",
        // " to become "f(3)". A visitor on its own ends at the bracket and leaves "f()".
        std::vector<std::string> out;
        for (std::string call : calls()) {
            const size_t at = call.find("userdata: ");
            if (at != std::string::npos) {
                const size_t end = call.find_first_of(",)", at);
                call.erase(at, end - at);
                if (call.compare(at, 2, ", ") == 0) call.erase(at, 2);
            }
            out.push_back(call);
        }
        return out;
    }
    std::string tipText() const {
        // The latest tip, or an empty string when there has been none, so a test can compare it
        // without checking first.
        const auto lines = tipLines();
        return lines.empty() ? std::string() : lines.back().text;
    }
    // The three report tabs' defence list with one detail open, its header at 0.
    void openDefenceDetail(const std::string& operate) {
        // Both answers must be registered before the tab is shown and the header tapped, because
        // those two steps trigger the visits. The caller's Lua text runs after the opponent, id
        // 777, has been received. The header is then item 0 and its detail item 1.
        answer("MailMgr.visitDefenseMail",
               "function(v) v:onReceiveMailBaseInfo(200, 1, 0, 0, 1, false, 'Ed', 'Fi') v:onReceiveIsNext(false) end");
        answer("MailMgr.visitDefenseMailDetail",
               "function(v, pos) v:onReceiveEnermyInfo(200, 777, 'Ed', '-9') " + operate + " end");
        showTab(MailState::kDefenseTab);
        tap(item(1, 0));
        step();
    }

    // Closed, and its slide over.
    void closeScreen(const char* name) {
        // Closing slides the screen out over several frames, so the 60 steps are needed before the
        // next screen is opened or tapped.
        AppGame::instance()->closeState(AppGame::instance()->findState(name));
        drainEvents();
        step(60);
    }

    MailState* screen_ = nullptr;
};

// Takes one screen through opening, the first answer, the counts, a change of tab, a late answer
// and closing. A step starts from what the one before it left, and reading the calls empties them,
// so the order of the checks matters.
TEST_F(MailTest, OpeningSelectsTheBattleTabAndWaitsForItsList) {
    open();
    ASSERT_NE(screen_, nullptr);
    for (const char* badge : {"battle_new", "defense_new", "normal_new"}) {
        EXPECT_FALSE(widget(badge)->isVisible()) << badge;
    }
    Widget* battle = widget("btn_battle");
    EXPECT_FALSE(battle->isVisible());
    EXPECT_FALSE(battle->isEnabled());
    EXPECT_TRUE(find(widget("bt_layer_battle"), "image_click")->isVisible());
    EXPECT_FALSE(find(widget("bt_layer_defense"), "image_click")->isVisible());
    EXPECT_EQ(screen_->currentTab(), MailState::kBattleTab);
    // Opening sends the request and nothing more. The list is read by a visit, and that waits for
    // the load event.
    EXPECT_EQ(plainCalls(), std::vector<std::string>{"MailMgr.getBattleMailList()"});
    EXPECT_EQ(busy(), 1);
    EXPECT_FALSE(list(0)->isVisible()) << "until the scripts say where the list ends";
    EXPECT_EQ(skyfort::test::widgetText(widget("btn_defense")), "TID_DEFENSE_MAIL");

    arrive(0);
    // A first page shorter than the list reaches its bottom at once: the next is asked for.
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.visitBattleMail()", "MailMgr.getBattleMailNextList()"));
    EXPECT_EQ(busy(), 0);
    EXPECT_TRUE(list(0)->isVisible());
    EXPECT_EQ(tags(0), (std::vector<int>{100, 101, 102}));

    // The counts: another screen's answer, which closes no overlay of this one.
    answer("MailMgr.visitNewMailNum", "function(v) v:onReceiveNewMailNum(0, 3, 12) end");
    // Raises an overlay as another requester would. The answer to a list request takes one overlay
    // away, but the counts must not, so the number stays at 1 until closePrompt().
    AppGame::instance()->systemPrompt()->openNetBusy();
    arrive(MailState::kCountsLoaded);
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.visitNewMailNum()"));
    EXPECT_EQ(busy(), 1) << "the other requester's overlay stays";
    AppGame::instance()->systemPrompt()->closePrompt();
    drainEvents();
    // The scripted counts 0, 3 and 12 belong to the battle, defence and normal tabs. A count of 0
    // leaves its badge hidden.
    EXPECT_FALSE(widget("battle_new")->isVisible());
    EXPECT_TRUE(widget("defense_new")->isVisible());
    EXPECT_EQ(skyfort::test::widgetText(find(widget("defense_new"), "num")), "3");
    EXPECT_EQ(skyfort::test::widgetText(find(widget("normal_new"), "num")), "12");

    // Another tab: its list is emptied before the request, its badge hidden.
    tap(widget("btn_defense"));
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.getDefenseMailList()"));
    EXPECT_FALSE(widget("defense_new")->isVisible());
    EXPECT_TRUE(widget("btn_battle")->isVisible());
    EXPECT_FALSE(find(widget("bt_layer_battle"), "image_click")->isVisible());
    EXPECT_EQ(widget("btn_defense")->getLocalZOrder(), MailState::kFirstTabZOrder + 2);
    EXPECT_FALSE(list(0)->isVisible());
    EXPECT_EQ(busy(), 1);

    // A defence list answer while the normal tab is current: only the overlay closes.
    // The overlay takes the touches while it waits: the tab is pressed as its button would.
    screen_->pressTab(MailState::kNormalTab);
    calls();
    // Two requests are now unanswered, defence and normal mail, and both have their overlay.
    EXPECT_EQ(busy(), 2);
    // The event is handed to the screen directly, because a posted one would not give back the
    // handler's result. The list number 1 is the defence tab, which is no longer current: nothing
    // is visited, but that request's overlay goes and the count falls from 2 to 1.
    kestrel::XEvent event;
    event.m_type = kestrel::EVT_USER;
    event.m_data.m_user = {USER_EVT_LOAD_MAIL_OK, 1, 0, 0};
    EXPECT_FALSE(screen_->onUserEvent(&event));
    EXPECT_THAT(plainCalls(), IsEmpty());
    EXPECT_EQ(busy(), 1) << "the defence request's overlay";
    arrive(2);
    EXPECT_EQ(busy(), 0);

    // Closing asks for the counts and slides out.
    calls();
    KeyBackController::instance()->back();
    drainEvents();
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.getNewMailNum()"));
    // The counts are asked for when closing begins; the screen becomes inactive after the slide,
    // so it needs these frames.
    step(60);
    EXPECT_FALSE(screen_->isActive());
}

// Twelve headers are taller than the list, so in contrast to the three-header page the next one is
// not requested until the list is scrolled to its bottom.
TEST_F(MailTest, PagingAsksOncePerPage) {
    // A page longer than the list.
    answer("MailMgr.visitBattleMail",
           "function(v) for i = 1, 12 do v:onReceiveMailBaseInfo(99 + i, 0, 0, 0, 0, true, 'A', '') end "
           "v:onReceiveIsNext(true) end");
    open();
    arrive(0);
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.getBattleMailList()", "MailMgr.visitBattleMail()"));
    EXPECT_EQ(list(0)->getTag(), 1);
    const auto reachBottom = [&] {
        // The distance is far more than the content's height, so the list ends at its bottom
        // wherever it started. The frame lets it take note of that.
        list(0)->scrollBy(0, 10000);
        step();
    };
    reachBottom();
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.getBattleMailNextList()"));
    // Before the answer: no second request, no page twice.
    list(0)->jumpToTop();
    step();
    reachBottom();
    EXPECT_THAT(plainCalls(), IsEmpty());
    // The last page.
    screen_->onReceiveMailBaseInfo(112, 0, 0, 0, 0, true, "Gil", "");
    // This page is delivered by direct calls to the methods that the scripts' visit would use.
    // False marks it as the last one, so reaching the bottom again asks for nothing. The earlier
    // 12 headers and this one make 13.
    screen_->onReceiveIsNext(false);
    step();
    list(0)->jumpToTop();
    step();
    reachBottom();
    EXPECT_THAT(plainCalls(), IsEmpty());
    ASSERT_EQ(tags(0).size(), 13u);
    EXPECT_EQ(tags(0).back(), 112);
}

// A detail is a list item of its own, put in behind its header, and one is open at a time. The
// position sent to the scripts counts the headers from 1 and ignores the open detail, whereas
// tapIndex counts the list's items from 0 and includes it.
TEST_F(MailTest, HeadersExpandCollapseAndOpenTheMenu) {
    open();
    arrive(0);
    calls();
    struct Case {
        const char* what;
        int tapIndex;
        std::vector<int> tags;
        std::vector<std::string> calls;
        bool menu;
    } cases[] = {
        {"the first header opens its detail", 0, {100, -1, 101, 102},
         {"MailMgr.visitBattleMailDetail(1)"}, false},
        {"tapped again it collapses", 0, {100, 101, 102}, {}, false},
        {"the second header", 1, {100, 101, -1, 102}, {"MailMgr.visitBattleMailDetail(2)"}, false},
        {"the first again: the open detail goes first", 0, {100, -1, 101, 102},
         {"MailMgr.visitBattleMailDetail(1)"}, false},
        {"the third: its place counted after the removal", 3, {100, 101, 102, -1},
         {"MailMgr.visitBattleMailDetail(3)"}, false},
        // Its tap has already made it the selected cell: the menu toggles.
        {"the detail shows the menu", 3, {100, 101, 102, -1}, {"MailMgr.getUserGd(0, 3)"}, true},
        {"and hides it", 3, {100, 101, 102, -1}, {"MailMgr.getUserGd(0, 3)"}, false},
    };
    // The cases run in sequence on one list. Before the third header is tapped the list is {100,
    // -1, 101, 102}, so the header is item 3. Removing the open detail moves it to 2, and its own
    // detail goes in at 3; an index kept from before the removal would be one too high.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tap(item(0, c.tapIndex));
        step();
        EXPECT_EQ(tags(0), c.tags);
        EXPECT_EQ(plainCalls(), c.calls);
        EXPECT_EQ(screen_->playerMenu()->isVisible(), c.menu);
    }
    Widget* detail = item(0, 3);
    // The scripted detail derives its values from the position: for 3 the name is "Foe3" and the
    // player's id is 500 + 3 = 503, which the name label carries as its tag.
    EXPECT_EQ(skyfort::test::widgetText(find(detail, "name")), "Foe3");
    EXPECT_EQ(find(detail, "name")->getTag(), 503);
    EXPECT_EQ(find(detail, "btn_replay")->getTag(), 3) << "armed with the report's index during the visit";

    // A tap on a visible button of the detail leaves the menu alone.
    tap(detail);
    step();
    ASSERT_TRUE(screen_->playerMenu()->isVisible());
    calls();
    tap(find(detail, "btn_replay"));
    EXPECT_TRUE(screen_->playerMenu()->isVisible());
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.battleReplay(3)"));
    tap(find(detail, "btn_share_video"));
    EXPECT_TRUE(screen_->playerMenu()->isVisible());
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.shareVideo(3)"));
    // The screen remembers the button pressed last, here the one for sharing and no longer the one
    // for the replay.
    EXPECT_EQ(screen_->actionButton(), find(detail, "btn_share_video"));
}

// Covers what the menu shows for different guild ids and where its three buttons lead. The visit
// to the base comes last, because it takes the mail screen away.
TEST_F(MailTest, TheMenuButtonsOpenTheProfileTheBaseAndTheGuild) {
    openAnswered();
    tap(item(0, 0));
    step();
    Widget* menu = screen_->playerMenu();
    struct Case {
        const char* what;
        const char* gd;
        bool guildShown;
    } guilds[] = {{"a guild", "4021", true}, {"no guild", "1", false}, {"id 0", "0", false}};
    // Guild ids 1 and 0 both count as no guild. The button then loses its visibility and its
    // touch, and "Image_104" takes the place of "Image_105".
    for (const Case& c : guilds) {
        SCOPED_TRACE(c.what);
        answer("MailMgr.getUserGd", c.gd);
        // A tap on the detail toggles the menu, so it is hidden first to make sure that the tap
        // shows it. Item 1 is the first report's detail, whose player is 500 + 1 = 501.
        menu->setVisible(false);
        tap(item(0, 1));
        step();
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(find(menu, "look_guild")->isVisible(), c.guildShown);
        EXPECT_EQ(find(menu, "look_guild")->isTouchEnabled(), c.guildShown);
        EXPECT_EQ(find(menu, "Image_105")->isVisible(), c.guildShown);
        EXPECT_EQ(find(menu, "Image_104")->isVisible(), !c.guildShown);
        EXPECT_EQ(menu->getTag(), 501);
    }
    menu->setVisible(true);
    calls();
    tap(find(menu, "more"));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_THAT(plainCalls(), Contains("OtherPlayerInfo.getOtherPlayerInfo(501)"));
    auto* profile = dynamic_cast<OtherPlayerInfo*>(AppGame::instance()->findState("OtherPlayerInfo"));
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->openFlag());
    closeScreen("OtherPlayerInfo");

    // The opponent's guild is looked up in the other race: a player of race 2 views race 1, and
    // one of race 1 views race 2.
    for (int race : {2, 1}) {
        SCOPED_TRACE(race);
        GameWorld::instance().setRace(race);
        menu->setVisible(true);
        Widget* guild = find(menu, "look_guild");
        // The last guild case had id 0 and left this button hidden and untouchable. Tag,
        // visibility and touch are set by hand to get a button for guild 4021 that can be pressed.
        guild->setTag(4021);
        guild->setVisible(true);
        guild->setTouchEnabled(true);
        tap(guild);
        auto* view = dynamic_cast<GuildViewState*>(AppGame::instance()->findState("GuildViewState"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->viewedRace(), race == 2 ? 1 : 2);
        closeScreen("GuildViewState");
    }
    GameWorld::instance().setRace(1);

    menu->setVisible(true);
    tap(find(menu, "visitor"));
    // The mode changes during the tap itself. The mail screen stops listening once the events are
    // drained, and the visited base has the id that the menu carried, 501.
    EXPECT_EQ(GameController::instance().getGameMode(), 1);
    drainEvents();
    EXPECT_FALSE(screen_->isListening());
    auto* base = LookPlayerState::find();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->playerId(), 501);
}

// The Lua expression "t == 1 and 9 or 40 + t" gives type 1 the sender 9, which is the player
// himself, and the other types 40 plus their number. Of the eight types listed, only type 3 opens
// the menu, and the menu's tag is then its sender, 43.
TEST_F(MailTest, NormalMailOpensTheMenuOnlyForOtherPlayersMessages) {
    answer("MailMgr.visitNormalMail",
           "function(v) "
           "for i, t in ipairs({0, 1, 2, 3, 6, 7, 8, 9}) do "
           "  v:onReceiveNormalMail(i, t, t == 1 and 9 or 40 + t, 'Sam', 4021, 'Hawks', 2, 'hello', 0, 0) end "
           "v:onReceiveIsNext(false) end");
    openAnswered();
    showTab(MailState::kNormalTab);
    ASSERT_EQ(list(2)->getItems().size(), 8u);
    struct Case {
        int index;
        int type;
        bool menu;
    } cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, true},
                 {4, 6, false}, {5, 7, false}, {6, 8, false}, {7, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Hides what an earlier case may have opened, so that a visible menu is due to this tap.
        screen_->playerMenu()->setVisible(false);
        tap(item(2, c.index));
        step();
        EXPECT_EQ(screen_->playerMenu()->isVisible(), c.menu) << "type 1 is the player's own";
        if (c.menu) {
            EXPECT_EQ(screen_->playerMenu()->getTag(), 43);
        }
    }
}

// Looks first at how a title is split into names and fixed texts, then at a real header. Kinds 1
// and 2 share the defence wording, kind 0 has the battle wording, and a fight kind without a
// title, such as 3 or -1, yields no pieces.
TEST_F(MailTest, TitlesNameThePlayersInWhite) {
    using P = MailState::TitlePiece;
    struct Case {
        int kind, fightKind;
        std::vector<P> pieces;
    } cases[] = {
        {0, 0, {{false, "TID_PLUNDER"}, {true, "A"}}},
        {0, 1, {{false, "TID_BATTLE_FIGHT"}, {true, "A"}, {false, "TID_DE"}, {true, "B"}}},
        {0, 2, {{false, "TID_BATTLE_FIGHT"}, {true, "A"}}},
        {0, 3, {}},
        {1, 0, {{false, "TID_DEFENSES"}, {true, "A"}, {false, "TID_DE_PLUNDER"}}},
        {1, 1, {{true, "A"}, {false, "TID_DE"}, {true, "B"}, {false, "TID_FIGHTED"}}},
        {2, 2, {{true, "A"}, {false, "TID_FIGHTED"}}},
        {1, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.fightKind));
        const auto pieces = MailState::titlePieces(c.kind, c.fightKind, "A", "B");
        // Stops the test when the sizes differ, since the loop below uses one list's index on
        // both.
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].name, c.pieces[i].name);
            EXPECT_EQ(pieces[i].text, c.pieces[i].text);
        }
    }
    // In a header: the name through its format, cut at 127 bytes on a character
    // boundary, a format in it taken literally; the colours as the pieces say.
    openAnswered();
    // The scripted defence list is empty, so the header delivered by hand further down is item 0.
    answer("MailMgr.visitDefenseMail", "function(v) v:onReceiveIsNext(false) end");
    showTab(MailState::kDefenseTab);
    // Begins with format directives, which would be carried out if the name were ever used as a
    // format itself. The two-byte letters after the first 4 bytes bring it to 140 bytes, well past
    // the point where the text is cut.
    std::string longName = "%s%n";
    while (longName.size() < 140) longName += "\xc3\xa9";
    screen_->onReceiveMailBaseInfo(7, 1, 0, 0, 1, false, longName.c_str(), "Bo");
    step();
    Widget* header = item(1, 0);
    // The coloured title is a RichText among the header's children, so it is found by its type;
    // the name "title" belongs to the plain label of the layout.
    wren::ui::RichText* title = nullptr;
    for (wren::Node* n : header->getChildren()) {
        if (auto* t = dynamic_cast<wren::ui::RichText*>(n)) title = t;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->getContentSize().width, MailState::kTitleWidth);
    // The pieces may wrap into several labels: the texts of each colour, joined.
    std::string white, orange;
    // The colour tells the kind of piece: names are white and the words around them orange.
    // Another colour fails the check, so no label is overlooked.
    for (wren::Node* n : title->getContainer()->getChildren()) {
        auto* label = dynamic_cast<wren::Label*>(n);
        if (!label) continue;
        if (label->getColor() == wren::Color3B(255, 255, 255)) {
            white += label->getString();
        } else {
            EXPECT_EQ(label->getColor(), wren::Color3B(203, 131, 30)) << label->getString();
            orange += label->getString();
        }
    }
    // Spaces are taken out of both sides, so it does not matter how they are treated where a line
    // wraps.
    auto withoutSpaces = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    // 20 bytes, then two-byte letters: at 127 bytes one would be split, so 126 stay.
    std::string firstName = "TID_PLAYER_NAME " + longName;
    firstName.resize(126);
    EXPECT_EQ(withoutSpaces(white), withoutSpaces(firstName + "TID_PLAYER_NAME Bo"));
    EXPECT_EQ(orange, "TID_DETID_FIGHTED");
}

// The defence cases vary onReceiveOperateState: 1 as its first argument blocks revenge, 0 as its
// fifth leaves none to take, and a defence that was held offers sharing in place of revenge. Two
// stars read as a failure in an occupation's detail but as a win in a single report.
TEST_F(MailTest, ReportsShowTheirResultsAndButtons) {
    openAnswered();
    struct Case {
        const char* what;
        int tab;
        const char* operate;  // the detail's state, or a single report's result
        bool single;
        bool revengeShown;
        std::string cannot;   // "" when hidden
        std::string result;
        bool shareShown;
    } cases[] = {
        {"a lost defence, revenge allowed", 1, "v:onReceiveOperateState(0, true, false, 0, 2, 5)", false, true, "", "",
         false},
        {"a held defence", 1, "v:onReceiveOperateState(0, true, true, 1, 2, 5)", false, false, "", "", true},
        {"blocked with revenges left", 1, "v:onReceiveOperateState(1, true, false, 0, 2, 5)", false, false,
         "TID_CANNOT_REVENGE_BIG", "", false},
        {"no revenges left", 1, "v:onReceiveOperateState(0, true, false, 0, 0, 5)", false, false,
         "TID_CANNOT_REVENGE", "", false},
        {"an occupation with 2 stars", 0, "v:onReceiveResult(1, 60, 2, 5, 0, 0)", false, false, "", "TID_OCCUPY_FAIL",
         false},
        {"a single report with 2 stars, no replay", 0,
         "v:onReceiveWarMailResult(5, 10, 20, 2, 60, 0, false, false, 0, 0)", true, false, "", "TID_YOU_WIN", false},
    };
    answer("GuildManage.getMeGuildId", "4021");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = c.tab == 1 ? "v:onReceiveMailBaseInfo(9, 1, 0, 0, 0, false, 'X', '')"
                                            : "v:onReceiveMailBaseInfo(9, 0, 0, 0, 0, false, 'X', '')";
        const char* visit = c.tab == 1 ? "MailMgr.visitDefenseMail" : "MailMgr.visitBattleMail";
        // A single report is made complete by the list's visit, which first creates it and then
        // passes its result. A header gets its contents from a second script function, called when
        // it is tapped.
        if (c.single) {
            answer(visit, std::string("function(v) v:onReceiveWarMailBase(9, ") + std::to_string(c.tab) +
                              ", 300, 'Zed', 14, 0) " + c.operate + " v:onReceiveIsNext(false) end");
        } else {
            answer(visit, "function(v) " + base + " v:onReceiveIsNext(false) end");
            answer(c.tab == 1 ? "MailMgr.visitDefenseMailDetail" : "MailMgr.visitBattleMailDetail",
                   std::string("function(v, pos) ") + c.operate + " end");
        }
        // Goes to the other tab and back, so that the list is requested and visited again with the
        // answer just registered.
        showTab(c.tab == 1 ? MailState::kBattleTab : MailState::kDefenseTab);
        showTab(c.tab);
        if (!c.single) {
            tap(item(c.tab, 0));
            step();
        }
        // A single report is the list's item 0. A detail is item 1, behind the header that was
        // tapped.
        Widget* cell = c.single ? item(c.tab, 0) : item(c.tab, 1);
        ASSERT_NE(cell, nullptr);
        if (c.tab == 1) {
            EXPECT_EQ(find(cell, "btn_revenge")->isVisible(), c.revengeShown);
            EXPECT_EQ(find(cell, "btn_revenge")->isTouchEnabled(), c.revengeShown);
        }
        Widget* cannot = find(cell, "Label_cannot_revenge");
        EXPECT_EQ(cannot->isVisible(), !c.cannot.empty());
        if (!c.cannot.empty()) {
            EXPECT_EQ(skyfort::test::widgetText(cannot), c.cannot);
        }
        if (!c.result.empty()) {
            Widget* line = c.single ? find(cell, "result") : find(cell, "label_result");
            EXPECT_EQ(skyfort::test::widgetText(line), c.result);
        }
        EXPECT_EQ(find(cell, "btn_share_video")->isVisible(), c.shareShown);
    }
}

// The losses in a defence report are the attackers' units, so their icons come from the other
// race: with the world at race 1, the defence tab loads the atlas of race 2 and the battle tab
// that of race 1.
TEST_F(MailTest, ADefenceReportListsTheAttackersUnitsOfTheOtherRace) {
    for (int race : {1, 2}) {
        // One plain image serves both races, and the single sprite covers it entirely. Both atlas
        // files are needed, because the two cases load a different one.
        writeBundle("datafiles/test/unit_icons.png", kestrel::test::solidPng(64, 64, 0, 0, 255));
        writeBundle(SceneIconMan::atlasFile(race),
                    "<TextureAtlas imagePath='datafiles/test/unit_icons.png' width='64' height='64'>"
                    "<i n='Unit' x='0' y='0' w='64' h='64'/></TextureAtlas>");
    }
    GameWorld::instance().setRace(1);
    openAnswered();
    struct Case {
        int tab;
        int32_t race;
    } cases[] = {{1, 2}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // The script sends one kind of unit and two guild entries. The guild entry with 0 as its
        // last value adds no row and the one with 3 does, which makes two rows, the unit being the
        // first.
        answer(c.tab == 1 ? "MailMgr.visitDefenseMail" : "MailMgr.visitBattleMail",
               "function(v) v:onReceiveWarMailBase(1, " + std::to_string(c.tab) +
                   ", 300, 'Zed', 14, 0) v:onReceiveWarMailSoldier(7, 12, 2) v:onReceiveWarMailGuild(0, '', 0, 0) "
                   "v:onReceiveWarMailGuild(0, '', 0, 3) v:onReceiveIsNext(false) end");
        showTab(c.tab == 1 ? MailState::kBattleTab : MailState::kDefenseTab);
        showTab(c.tab);
        EXPECT_EQ(SceneIconMan::instance()->atlasRace(), c.race);
        auto* army = dynamic_cast<wren::ui::ListView*>(find(item(c.tab, 0), "army_list"));
        ASSERT_NE(army, nullptr);
        ASSERT_EQ(army->getItems().size(), 2u) << "a guild icon of 0 adds nothing";
        Widget* unit = army->getItem(0);
        EXPECT_EQ(unit->getName(), "cloneCell");
        EXPECT_EQ(skyfort::test::widgetText(find(unit, "num")), "X12");
        // The grade is shown one higher than it is received: 2 becomes "3". The label is hidden in
        // the layout, so the screen must also make it visible.
        EXPECT_EQ(skyfort::test::widgetText(find(unit, "grade")), "3");
        EXPECT_TRUE(find(unit, "grade")->isVisible());
        EXPECT_FALSE(find(unit, "name")->isVisible());
    }
    // The atlas is this run's: a later run of the game in the process reads its own.
    AppGame::instance()->destroy();
    EXPECT_EQ(SceneIconMan::instance()->atlasRace(), 0);
    EXPECT_EQ(SceneIconMan::instance()->iconCount(), 0u);
}

// Here the prepared replay fails to start, because replayVideo answers false. The screen must then
// lead the player home: build the home base, restore the troops, return to game mode 0 and close.
TEST_F(MailTest, ReplayAndTheReturnHome) {
    openAnswered();
    openDefenceDetail("v:onReceiveOperateState(0, true, false, 0, 1, 5)");
    calls();
    tap(find(item(1, 1), "btn_replay"));
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.defenseReplay(200)"));

    kestrel::XEvent other;
    other.m_type = kestrel::EVT_USER;
    other.m_data.m_user = {USER_EVT_VIDEO_PREPARE_OK, 1, 0, 0};
    // The same event code with 1 instead of 2 is not meant for this screen: it is not consumed and
    // raises no curtain.
    EXPECT_FALSE(screen_->onUserEvent(&other));
    EXPECT_FALSE(WaittingState::instance()->isShown());

    answer("MailMgr.replayVideo", "false");
    kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem();
    ASSERT_NE(time, nullptr);
    // Takes the fight's timer out beforehand, so that finding it later proves that the return home
    // has registered it again.
    time->removeTimer(&FightModel::instance());
    post(USER_EVT_VIDEO_PREPARE_OK, 2);
    drainEvents();
    EXPECT_TRUE(WaittingState::instance()->isShown());
    EXPECT_EQ(WaittingState::instance()->type(), MailState::kReplayCurtain);
    EXPECT_FALSE(screen_->isListening());
    // The scripts are called while the curtain runs, so time has to pass before the calls are
    // read.
    stepSeconds(3);
    EXPECT_THAT(plainCalls(), testing::IsSupersetOf({"MailMgr.replayVideo()", "LuaEntry.buildHomeload()",
                                                    "TroopMgr.restoreSoliders()"}));
    EXPECT_EQ(GameController::instance().getGameMode(), 0);
    EXPECT_NE(time->find(&FightModel::instance()), nullptr);
    // Takes the timer away once more, so that it does not keep running after the test.
    time->removeTimer(&FightModel::instance());
    EXPECT_FALSE(screen_->isActive());
}

// The checks have an order: an awaited defence stops the revenge before the scripts are asked
// anything, then empty troops stop it, and only then is the search sent with the opponent and the
// report.
TEST_F(MailTest, RevengeTakesThePressedReport) {
    struct Case {
        const char* what;
        bool waitDefense;
        const char* empty;
        std::vector<std::string> calls;
        std::string tip;
    } cases[] = {
        {"a defence is awaited", true, "false", {}, "TID_FIGHT"},
        {"no troops", false, "true", {"TroopMgr.isEmpty()"}, "TID_SEARCH_NO_TROOP"},
        {"the search", false, "false", {"TroopMgr.isEmpty()", "BattleSearch.revenge(777, 200)"}, ""},
    };
    openAnswered();
    // The first report's detail, then a single report created after it.
    openDefenceDetail("v:onReceiveOperateState(0, true, false, 0, 2, 5)");
    // A later report from another opponent, 888, joins the list after the detail. The revenge must
    // still name 777 and report 200, the cell whose button is pressed, and not the values received
    // last.
    screen_->onReceiveWarMailBase(201, 1, 888, "Late", 3, 0);
    step();
    Widget* revenge = find(item(1, 1), "btn_revenge");
    ASSERT_TRUE(revenge->isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer("TroopMgr.isEmpty", c.empty);
        BattleCenter* battle = GameWorld::instance().battleCenter();
        ASSERT_NE(battle, nullptr);
        // Set for this case and put back at the end of the loop, because the battle centre is
        // shared through the world and would keep the value.
        battle->setWaitDefense(c.waitDefense ? 1 : 0);
        const size_t tips = tipLines().size();
        calls();
        tap(revenge);
        EXPECT_EQ(plainCalls(), c.calls);
        if (c.tip.empty()) {
            EXPECT_EQ(tipLines().size(), tips);
        } else {
            EXPECT_EQ(tipText(), c.tip);
        }
        battle->setWaitDefense(0);
    }
    // The search itself starts with this event: the game goes to mode 9 under the search curtain,
    // and the mail screen closes behind it.
    post(USER_EVT_GOTO_SEARCH);
    drainEvents();
    EXPECT_EQ(GameController::instance().getGameMode(), 9);
    EXPECT_EQ(WaittingState::instance()->type(), MailState::kSearchCurtain);
    drainEvents();
    step(60);
    EXPECT_FALSE(screen_->isActive());
    // The curtain is shared and would otherwise still be up after the test.
    WaittingState::instance()->hide();
}

// Lists the mail types, then follows one reward from claim to refusal, grant and a cleared list,
// and ends with an invitation. Seven mails are sent but six are listed, so from the fourth item on
// the index and the mail's id drift apart: item 3 is mail 5.
TEST_F(MailTest, NormalMailTypesRewardsAndInvitations) {
    answer("MailMgr.visitNormalMail",
           "function(v) "
           "v:onReceiveNormalMail(1, 0, 0, '', 1, '', 0, 'system news', 0, 0) "
           "v:onReceiveNormalMail(2, 2, 0, '', 1, '', 0, 'more news', 1, 0) "
           "v:onReceiveNormalMail(3, 3, 41, 'Sam', 4021, 'Hawks', 2, 'x', 0, 0) "
           "v:onReceiveNormalMail(4, 5, 42, 'Ivy', 1, '', 0, 'x', 0, 0) "
           "v:onReceiveNormalMail(5, 5, 43, 'Ivy', 4022, 'Owls', 3, 'x', 2, 0) "
           "v:onReceiveNormalMail(6, 6, 0, '', 1, '', 0, 'six', 0, 0) "
           "v:onReceiveNormalMail(7, 9, 44, 'Rex', 1, '', 0, 'ignored', 0, 0) "
           "v:onReceiveIsNext(false) end");
    openAnswered();
    showTab(MailState::kNormalTab);
    struct Case {
        int index;
        int tag;
        bool sender;
        std::string content;
        bool system;
        bool reward;
    } cases[] = {
        {0, 1, false, "system news", true, false},
        {1, 2, false, "more news", true, true},
        {2, 3, true, "TID_FIRE_YOU_GUILD Sam Hawks", false, false},
        {3, 5, true, "TID_INVITE_JOIN_GUILD Ivy Owls", false, false},
        {4, 6, false, "six", false, false},
        {5, 7, true, "TID_ATTACKER_ARMY_LOSE", false, false},
    };
    ASSERT_EQ(list(2)->getItems().size(), 6u) << "the invitation from guild 1 is not listed";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Widget* cell = item(2, c.index);
        EXPECT_EQ(cell->getTag(), c.tag);
        EXPECT_EQ(find(cell, "Panel_sender_info")->isVisible(), c.sender);
        EXPECT_EQ(skyfort::test::widgetText(find(cell, "content")), c.content);
        EXPECT_EQ(find(cell, "sys_name")->isVisible(), c.system);
        if (c.system) {
            EXPECT_EQ(skyfort::test::widgetText(find(cell, "sys_name")), "TID_SUPERMWOM");
        }
        EXPECT_EQ(find(cell, "reward")->isVisible(), c.reward);
    }
    Widget* reward = find(item(2, 1), "reward");
    // A reward button shows 0 for the three amounts until its resources are received.
    for (const char* amount : {"Label_crystal_num", "Label_spring_num", "Label_gems_num"}) {
        EXPECT_EQ(skyfort::test::widgetText(find(reward, amount)), "0");
    }
    // Amounts arrive one by one, with a resource id and the mail they belong to, here 2. The hash
    // of "magicspring" leads to the spring label, and id 7 ends in the gems label. The crystal
    // label must stay at 0.
    screen_->onReceiveNormalMailRes(kestrel::HashString("magicspring").id(), 250, 2);
    screen_->onReceiveNormalMailRes(7, 30, 2);
    EXPECT_EQ(skyfort::test::widgetText(find(reward, "Label_spring_num")), "250");
    EXPECT_EQ(skyfort::test::widgetText(find(reward, "Label_gems_num")), "30");
    EXPECT_EQ(skyfort::test::widgetText(find(reward, "Label_crystal_num")), "0");
    EXPECT_FALSE(find(item(2, 3), "reward")->isVisible()) << "already claimed";

    // A claim the scripts refuse at once keeps its button.
    answer("MailMgr.acceptReward", "0");
    calls();
    tap(reward);
    EXPECT_THAT(plainCalls(), ElementsAre("MailMgr.acceptReward(2)"));
    EXPECT_TRUE(reward->isVisible());
    EXPECT_EQ(tipText(), "TID_ACHIEVEMENT_ACCEPT_FAILED");
    EXPECT_EQ(screen_->pendingRewardButton(), nullptr);
    // A claim sent, then refused: the pending button comes back.
    answer("MailMgr.acceptReward", "1");
    tap(reward);
    // A claim that was sent hides its button, and the screen remembers it, because the result
    // event carries no mail id to find it by.
    EXPECT_FALSE(reward->isVisible());
    EXPECT_EQ(screen_->pendingRewardButton(), reward);
    post(USER_EVT_MAIL_REWARD, 0);
    drainEvents();
    EXPECT_TRUE(reward->isVisible());
    EXPECT_TRUE(reward->isTouchEnabled());
    EXPECT_EQ(reward->getColor(), wren::Color3B(255, 255, 255));
    EXPECT_EQ(screen_->pendingRewardButton(), nullptr);
    // Sent and granted: not consumed, the button's title says so.
    tap(reward);
    // Built by hand to see the handler's result. False lets other listeners have the event as
    // well.
    kestrel::XEvent granted;
    granted.m_type = kestrel::EVT_USER;
    granted.m_data.m_user = {USER_EVT_MAIL_REWARD, 1, 0, 0};
    EXPECT_FALSE(screen_->onUserEvent(&granted));
    EXPECT_EQ(tipText(), "TID_ACHIEVEMENT_HAD_ACCEPTED");
    EXPECT_EQ(skyfort::test::widgetText(reward), "TID_ACHIEVEMENT_HAD_ACCEPTED");

    // A pending claim whose list is emptied is forgotten with it.
    reward->setVisible(true);
    reward->setTouchEnabled(true);
    tap(reward);
    ASSERT_EQ(screen_->pendingRewardButton(), reward);
    // Pressing the current tab again empties its list and the button with it, so reward must not
    // be used after this line. The screen drops both of its pointers for the same reason; keeping
    // them would leave them pointing to a removed button.
    screen_->pressTab(MailState::kNormalTab);
    EXPECT_EQ(screen_->pendingRewardButton(), nullptr);
    EXPECT_EQ(screen_->actionButton(), nullptr);
    // The result now arrives with no claim pending, and the screen has to cope without a button to
    // change.
    EXPECT_FALSE(screen_->onUserEvent(&granted));

    // The invitation's buttons.
    arrive(2);
    // The list was filled again by arrive(2), so the buttons are looked up anew. Item 3 is the
    // invitation from guild 4022.
    Widget* accept = find(item(2, 3), "Button_accept");
    ASSERT_TRUE(accept->isVisible());
    calls();
    tap(find(accept, "Button_refuse"));
    tap(accept);
    std::vector<std::string> answers;
    // Keeps the guild calls alone, so that other recorded calls made by the taps do not disturb
    // the comparison.
    for (const std::string& call : plainCalls()) {
        if (call.rfind("GuildManage.", 0) == 0) answers.push_back(call);
    }
    // The last argument is the answer, and it runs against intuition: the refusal, tapped first,
    // sends 1 and the acceptance sends 0.
    EXPECT_THAT(answers, ElementsAre("GuildManage.handleInviteJoin(4022, 5, 1)",
                                          "GuildManage.handleInviteJoin(4022, 5, 0)"));
}

}  // namespace
