/*
 * Builds tables of widget rows and text ids for three groups of screens. A row names its parent by
 * string, with "" for a top-level widget, and its position counts from that parent. Tables that
 * depend on a panel name are built anew and returned by value; the two fixed layouts are built on
 * first use and shared as const references. Each text function hands its ids to identityTexts, and
 * a test pairs such a set with the layout of the same screen.
 */
#pragma once

// The name tables of the building windows (panels of the operation bar's layout), the
// defence schedule and the opponent search for the screen harness: every widget the
// code looks up, by its exact name (misspellings kept), each kind in a flat colour of
// its own; buttons 100 x 50. And the text ids they show, with the printf slots their
// users fill.

#include <string>

#include "tests/support/ScreenHarness.h"

namespace skyfort::test {

// ---- the building windows --------------------------------------------------------------

struct WindowColours {
    // The panel and body shades differ by only 10 in each channel, while close, button and icon
    // lie far apart. A check that must tell two widgets apart by colour should rely on the latter.
    static constexpr Rgb kPanel{60, 70, 150};
    static constexpr Rgb kBody{70, 80, 160};
    static constexpr Rgb kButton{40, 160, 90};
    static constexpr Rgb kClose{200, 40, 40};
    static constexpr Rgb kIcon{230, 200, 40};
    static constexpr Rgb kBar{240, 240, 240};
    static constexpr Rgb kCell{120, 90, 40};
    static constexpr Rgb kCover{10, 10, 10};
    static constexpr Rgb kText{255, 255, 255};
};

// The information window's panel: its place in the bar's layout is its rest position.
inline constexpr float kInfoPanelX = 168.0f;
// Together with x this centres the 800 x 500 panel on the 1136 x 640 area of coverRow: (1136 -
// 800) / 2 = 168 and (640 - 500) / 2 = 70. Change a size and its position has to follow.
inline constexpr float kInfoPanelY = 70.0f;
inline constexpr float kInfoPanelWidth = 800.0f;
inline constexpr float kInfoPanelHeight = 500.0f;
// The unit table's cell.
inline constexpr float kCellWidth = 80.0f;
// A cell fits the 500 x 100 "tempTableSize" area in height, and six side by side take 480 of its
// width.
inline constexpr float kCellHeight = 90.0f;

// The panel named `panel`, with every widget of the information window.
inline FixtureLayout infoWindowRows(const std::string& panel) {
    using K = FixtureWidget::Kind;
    using C = WindowColours;
    const Rgb t = C::kText;
    // Names are not unique here: "info", "upgradeTime", "label_time", "time", "text" and
    // "level"-style labels belong to their parent, and "upgradeTime" is itself a parent twice.
    // Each child therefore comes after the parent it means and before another row takes that name;
    // keep this order when adding rows. The defence and army blocks share one box (250, 200, 300 x
    // 200), which "DropSetPanel" partly covers too, so both carry false where the panel row does.
    FixtureLayout rows = {
        {panel, K::Panel, "", kInfoPanelX, kInfoPanelY, kInfoPanelWidth, kInfoPanelHeight, C::kPanel, "", false},
        {"InfoWindow", K::Panel, panel, 10, 10, 780, 480, C::kBody},
        {"window", K::Panel, panel, 0, 440, 800, 60, C::kPanel},
        {"name", K::Label, "window", 400, 30, 0, 0, t, "name"},
        {"close", K::Button, "window", 750, 30, 100, 50, C::kClose, "", true, 0.5f, 0.5f, false, false, -1},
        {"back", K::Button, "window", 50, 30, 100, 50, C::kButton, "", false, 0.5f, 0.5f, false, false, -2},
        {"BuildIcon_bg", K::Image, panel, 120, 340, 160, 160, C::kIcon},
        {"BuildIcon", K::Image, "BuildIcon_bg", 80, 80, 140, 140, C::kIcon},
        {"upgradeInfo", K::Panel, panel, 20, 200, 200, 60, C::kBody},
        {"upgradeTime", K::Panel, "upgradeInfo", 0, 30, 200, 30, C::kBody},
        {"label_time", K::Label, "upgradeTime", 100, 15, 0, 0, t, "-"},
        {"time", K::Label, "upgradeInfo", 100, 10, 0, 0, t, "-"},
        {"upgrade", K::Button, panel, 650, 60, 100, 50, C::kButton},
        {"hintTownhall", K::Label, "upgrade", 50, 80, 0, 0, t, "-"},
        {"label_warn", K::Label, "upgrade", 50, 110, 0, 0, t, "-"},
        {"resNum", K::Label, "upgrade", 60, 25, 0, 0, t, "0"},
        {"resIcon", K::Image, "upgrade", 20, 25, 20, 20, C::kIcon},
        {"ItemTableView", K::Panel, panel, 250, 20, 520, 160, C::kBody},
        {"titleName", K::Label, "ItemTableView", 260, 145, 0, 0, t, "-"},
        {"desc", K::Label, "ItemTableView", 260, 10, 0, 0, t, "-"},
        {"tempTableSize", K::Panel, "ItemTableView", 10, 30, 500, 100, C::kBody},
        {"templeteItem", K::Panel, "ItemTableView", 0, 0, kCellWidth, kCellHeight, C::kCell},
        {"Image_head", K::Image, "templeteItem", 40, 50, 50, 50, C::kIcon},
        {"bg_lv", K::Image, "templeteItem", 15, 80, 20, 20, C::kIcon},
        {"level", K::Label, "templeteItem", 15, 80, 0, 0, t, "1"},
        {"num", K::Label, "templeteItem", 40, 10, 0, 0, t, "X0"},
        {"DropSetPanel", K::Panel, panel, 250, 200, 300, 100, C::kBody},
        {"btnSub", K::Button, "DropSetPanel", 50, 25, 100, 50, C::kButton},
        {"btnAdd", K::Button, "DropSetPanel", 250, 25, 100, 50, C::kButton},
        {"textTitle", K::Label, "DropSetPanel", 150, 90, 0, 0, t, "-"},
        {"textInfo", K::Label, "DropSetPanel", 150, 70, 0, 0, t, "-"},
        {"textRenkou", K::Label, "DropSetPanel", 150, 25, 0, 0, t, "-"},
        {"infoDesc", K::Panel, panel, 250, 20, 520, 60, C::kBody},
        {"text", K::Label, "infoDesc", 260, 30, 0, 0, t, "-"},
        {"defense_attributes", K::Panel, panel, 250, 200, 300, 200, C::kBody, "", false},
        {"info", K::Label, "defense_attributes", 150, 10, 0, 0, t, "-"},
        {"army_attributs", K::Panel, panel, 250, 200, 300, 200, C::kBody, "", false},
        {"ArmyIcon", K::Image, "army_attributs", 40, 160, 60, 60, C::kIcon},
        {"info", K::Label, "army_attributs", 150, 10, 0, 0, t, "-"},
        {"upgradeTime", K::Panel, "army_attributs", 0, 170, 300, 30, C::kBody},
        {"label_time", K::Label, "upgradeTime", 60, 15, 0, 0, t, "-"},
        {"time", K::Label, "upgradeTime", 200, 15, 0, 0, t, "-"},
    };
    // Three attribute rows going down from the top, at y = 380, 340 and 300. Each has its own
    // "text", "valueBar" and "nextValueBar", so these are told apart only by the row they hang
    // under. The second bar sits 10 lower than the first, exactly one bar height, so the two touch
    // without overlapping.
    for (int i = 1; i <= 3; ++i) {
        const std::string row = "attribute" + std::to_string(i);
        const float y = 420.0f - 40.0f * float(i);
        rows.push_back({row, K::Image, panel, 260, y, 30, 30, C::kIcon});
        rows.push_back({"text", K::Label, row, 150, 15, 0, 0, t, "-"});
        rows.push_back({"valueBar", K::Bar, row, 150, 0, 200, 10, C::kBar});
        rows.push_back({"nextValueBar", K::Bar, row, 150, -10, 200, 10, C::kBar});
    }
    // Rows at y = 160, 120, 80 and 40 inside the 200 high block, which leaves the bottom strip to
    // its "info" label at y = 10.
    for (int i = 1; i <= 4; ++i) {
        const std::string row = "attr" + std::to_string(i);
        rows.push_back({row, K::Panel, "defense_attributes", 0, 200 - 40.0f * float(i), 300, 30, C::kBody});
        rows.push_back({"key", K::Label, row, 60, 15, 0, 0, t, "-"});
        rows.push_back({"value", K::Label, row, 200, 15, 0, 0, t, "-"});
    }
    // Six rows, 25 apart, from y = 145 down to 20. Being 20 high, the first ends at 165, just
    // under the "upgradeTime" strip at 170, and the last stays above the "info" label at 10.
    for (int i = 1; i <= 6; ++i) {
        const std::string row = "attr" + std::to_string(i);
        // "attr1" to "attr4" already exist under "defense_attributes". The labels below name only
        // the row as their parent, so they are added straight after it, while it is the latest row
        // of that name.
        rows.push_back({row, K::Panel, "army_attributs", 0, 170 - 25.0f * float(i), 300, 20, C::kBody});
        rows.push_back({"label_attr", K::Label, row, 60, 10, 0, 0, t, "-"});
        rows.push_back({"label_attr_con", K::Label, row, 200, 10, 0, 0, t, "-"});
    }
    return rows;
}

// A window that shows its panel only: a close and a back button.
inline FixtureLayout plainWindowRows(const std::string& panel) {
    using K = FixtureWidget::Kind;
    using C = WindowColours;
    // Without the "window" title strip the buttons hang on the panel itself. Their y of 470 equals
    // the strip's 440 plus the 30 used in infoWindowRows, so close and back sit at the same screen
    // position in both layouts and a tap position works for either.
    return {
        {panel, K::Panel, "", kInfoPanelX, kInfoPanelY, kInfoPanelWidth, kInfoPanelHeight, C::kBody, "", false},
        {"close", K::Button, panel, 750, 470, 100, 50, C::kClose, "", true, 0.5f, 0.5f, false, false, -1},
        {"back", K::Button, panel, 50, 470, 100, 50, C::kButton, "", false, 0.5f, 0.5f, false, false, -2},
    };
}

// The cover behind an open window, a tap on it closes the window.
inline FixtureWidget coverRow() {
    // Covers the whole 1136 x 640 area and ends in the same -1 as the close buttons; the back
    // buttons end in -2.
    return {"MainCover", FixtureWidget::Kind::Panel, "", 0, 0, 1136, 640, WindowColours::kCover, "", false,
            0.5f, 0.5f, false, false, -1};
}

// The texts the windows show: identity texts with their slots.
inline LanguageTexts windowTexts() {
    // Slots must match in type and order what the code under test passes: "%s %d" takes a string
    // and then an integer, and the "%g" entries take a floating-point value. The two town hall
    // entries carry plain words instead of slots.
    return identityTexts({
        {"TID_FIGHT"},
        {"TID_LEVEL_MAX"},
        {"TID_ATTENTION_PLEASE"},
        {"TID_SHOP_BUILDING_TIPS", "%d"},
        {"TID_SHOP_ORC_BUILDING_TIPS", "%d"},
        {"TID_UPGRADE_TIME_LABEL"},
        {"TID_BUILDING_UPGRADE_SHOW", "%d"},
        {"TID_OBJ_GRADE_SHOW", "%s %d"},
        {"TID_FEITINGINFO1"},
        {"TID_FEITINGINFO2"},
        {"TID_XXRENKOU", "%d"},
        {"TID_ALL_TROOPS"},
        {"TID_READY_SPELL"},
        {"TID_GUILD_ARMY"},
        {"TID_UNLOCK_BUILDINGS"},
        {"TID_UNLOCK_TROOPS"},
        {"TID_UNLOCK_SPELL"},
        {"TID_UNLOCK_TOWERS"},
        {"TID_NEW"},
        {"TID_RESTED_ALL_TIPS"},
        {"TID_LIFE_VALUE_FMT", "%d"},
        {"TID_LIFE_VALUE_ADD_FMT", "%d %d"},
        {"TID_MAX_STORE_FMT_EX", "%d %d"},
        {"TID_MAX_STORE_ADD_FMT", "%d %d"},
        {"TID_TOTAL_TROOPS_FMT", "%d %d"},
        {"TID_TOTAL_TROOPS_ADD_FMT", "%d %d"},
        {"TID_PER_DAMAGE_VALUE_FMT", "%d"},
        {"TID_PER_DAMAGE_ADD_VALUE_FMT", "%d %d"},
        {"TID_SLOW_SPEED_FMT", "%g"},
        {"TID_SLOW_SPEED_ADD_FMT", "%g %g"},
        {"TID_CELL", "%g"},
        {"TID_RANG"},
        {"TID_ATTACK_RADIUS"},
        {"TID_TRI_RADIUS"},
        {"TID_DAMAGE_TYPE"},
        {"TID_ONE_TAGER"},
        {"TID_TAGER"},
        {"TID_TAGER1"},
        {"TID_TOWN_HALL", "hall"},
        {"TID_TOWN_HALL_INFO", "the hall"},
    });
}

// ---- the defence schedule ----------------------------------------------------------------

struct ScheduleColours {
    static constexpr Rgb kPanel{200, 120, 40};
    // The details panel is clearly bluer than the orange summary panel, so a sampled colour shows
    // which of the two lies at a point.
    static constexpr Rgb kDetails{40, 60, 120};
    static constexpr Rgb kCell{90, 90, 130};
    static constexpr Rgb kList{30, 40, 80};
    static constexpr Rgb kButton{40, 160, 90};
    static constexpr Rgb kDigit{250, 250, 250};
};

// "DefendTimeState.ejson": the summary panel at the left edge and the details panel
// with its list, close button and the hidden cell.
inline const FixtureLayout& scheduleLayout() {
    using K = FixtureWidget::Kind;
    using C = ScheduleColours;
    const Rgb t{255, 255, 255};
    // The lambda runs once, on the first call, and later calls return the same table. It captures
    // t by reference, which holds because it is called at once, while t is still alive.
    static const FixtureLayout rows = [&] {
        FixtureLayout r = {
            {"defense_time", K::Panel, "", 0, 400, 200, 80, C::kPanel},
            {"tip", K::Label, "defense_time", 100, 65, 0, 0, t, "-"},
            {"countdown", K::Label, "defense_time", 100, 40, 0, 0, t, "-"},
            {"num", K::Label, "defense_time", 180, 40, 0, 0, t, "-"},
            {"defense_count_time", K::Button, "defense_time", 100, 15, 100, 50, C::kButton},
            {"defense_time_details", K::Panel, "", 268, 120, 600, 400, C::kDetails},
            {"title", K::Label, "defense_time_details", 300, 380, 0, 0, t, "-"},
            {"btn_close", K::Button, "defense_time_details", 560, 370, 100, 50, C::kButton},
            {"list", K::List, "defense_time_details", 20, 20, 560, 330, C::kList},
            {"cell", K::Panel, "defense_time_details", 20, 20, 560, 100, C::kCell},
            {"label_effective_time", K::Label, "cell", 280, 85, 0, 0, t, "-"},
            {"label_player", K::Label, "cell", 60, 60, 0, 0, t, "-"},
            {"name", K::Label, "cell", 200, 60, 0, 0, t, "-"},
            {"label_say_war", K::Label, "cell", 300, 60, 0, 0, t, "-"},
            {"btn_now_defense", K::Button, "cell", 400, 25, 100, 50, C::kButton},
            {"btn_delay_defense", K::Button, "cell", 510, 25, 100, 50, C::kButton},
            {"coutdown", K::Panel, "cell", 20, 5, 180, 30, C::kCell},
        };
        const char* const digits[] = {"H1", "H2", "M1", "M2", "S1", "S2"};
        // Centres run from x = 15 to 165 in steps of 30, so six images 20 wide span 5 to 175 of
        // the 180 wide "coutdown" panel. The array order is the order from left to right.
        for (int i = 0; i < 6; ++i) r.push_back({digits[i], K::Image, "coutdown", 15.0f + 30.0f * i, 15, 20, 26, C::kDigit});
        return r;
    }();
    return rows;
}

inline LanguageTexts scheduleTexts() {
    // None of these ids takes a slot. The spelling is the lookup key, so "PALYER" has to stay as
    // it is.
    return identityTexts({{"TID_DEFEND_ATTACK"},
                          {"TID_HOME_BTN_DEFENSE_NOW"},
                          {"TID_HOME_BTN_DEFENSE_LATER"},
                          {"TID_DEFENSE_PALYER"},
                          {"TID_DEFENSE_TO_ME"},
                          {"TID_TIME_LOST"}});
}

// ---- the opponent search -----------------------------------------------------------------

struct SearchColours {
    // The two mode panels get different colours, so a sample tells the upper from the lower.
    static constexpr Rgb kTop{120, 40, 40};
    static constexpr Rgb kDown{40, 80, 120};
    static constexpr Rgb kButton{40, 160, 90};
    static constexpr Rgb kKnob{230, 200, 40};
};

// "BigMapMatchState.ejson": the fight mode above, the common mode below, the switch.
inline const FixtureLayout& searchLayout() {
    using K = FixtureWidget::Kind;
    using C = SearchColours;
    const Rgb t{255, 255, 255};
    // Built once, as in scheduleLayout. The two 800 x 280 panels stand at y = 330 and 30, leaving
    // a gap of 20 between them. Their search buttons have children of the same names, each group
    // listed after its own button.
    static const FixtureLayout rows = [&] {
        FixtureLayout r = {
            {"btn_close", K::Button, "", 1080, 600, 100, 50, C::kButton},
            {"bg_top", K::Panel, "", 168, 330, 800, 280, C::kTop},
            {"top_title", K::Label, "bg_top", 400, 260, 0, 0, t, "-"},
            {"bg_unlock_notice", K::Image, "bg_top", 400, 150, 300, 40, C::kKnob},
            {"label_unlock_notice", K::Label, "bg_top", 400, 150, 0, 0, t, "-"},
            {"btn_search_sizhan", K::Button, "bg_top", 650, 60, 100, 50, C::kButton},
            {"label_btn_search", K::Label, "btn_search_sizhan", 50, 35, 0, 0, t, "-"},
            {"label_costNum", K::Label, "btn_search_sizhan", 50, 10, 0, 0, t, "-"},
            {"tili_icon", K::Image, "btn_search_sizhan", 10, 10, 16, 16, C::kKnob},
            {"Image_lock", K::Image, "btn_search_sizhan", 90, 40, 16, 16, C::kKnob},
            {"img_active", K::Image, "bg_top", 100, 220, 40, 40, C::kKnob},
            {"label_open", K::Label, "bg_top", 60, 220, 0, 0, t, "on"},
            {"label_close", K::Label, "bg_top", 160, 220, 0, 0, t, "off"},
            {"bg_down", K::Panel, "", 168, 30, 800, 280, C::kDown},
            {"down_title", K::Label, "bg_down", 400, 260, 0, 0, t, "-"},
            {"btn_search_normal", K::Button, "bg_down", 650, 60, 100, 50, C::kButton},
            {"label_btn_search", K::Label, "btn_search_normal", 50, 35, 0, 0, t, "-"},
            {"label_costNum", K::Label, "btn_search_normal", 50, 10, 0, 0, t, "-"},
            {"tili_icon", K::Image, "btn_search_normal", 10, 10, 16, 16, C::kKnob},
        };
        for (const char* notice : {"bg_search_notice", "bg_down_search_notice"}) {
            // The parent follows from the notice name and then also picks the colour, so a notice
            // panel blends into the mode panel it lies on.
            const std::string parent = std::string(notice) == "bg_search_notice" ? "bg_top" : "bg_down";
            r.push_back({notice, K::Panel, parent, 20, 20, 400, 200, parent == "bg_top" ? C::kTop : C::kDown});
            r.push_back({"notice_title", K::Label, notice, 200, 180, 0, 0, t, "-"});
            for (int i = 1; i <= 3; ++i) {
                // The lines stand at y = 110, 70 and 30, below the title at 180. Both notices use
                // the names "notice1" to "notice3", so a lookup has to start from the notice
                // panel.
                r.push_back({"notice" + std::to_string(i), K::Label, notice, 200, 150.0f - 40.0f * i, 0, 0, t, "-"});
            }
        }
        return r;
    }();
    return rows;
}

inline LanguageTexts searchTexts() {
    // Only the deblocking prompt takes an argument, a string; the numbered ids form two groups of
    // three, as many as the lines of each notice.
    return identityTexts({{"TID_FIGHT_MODE"},
                          {"TID_COMMON_MODE"},
                          {"TID_PROMPT"},
                          {"TID_CONDITION_INFO_1"},
                          {"TID_CONDITION_INFO_2"},
                          {"TID_CONDITION_INFO_3"},
                          {"TID_ORDINARY_INFO_1"},
                          {"TID_ORDINARY_INFO_2"},
                          {"TID_ORDINARY_INFO_3"},
                          {"TID_CONDITION_SEARCH"},
                          {"TID_ORDINARY_SEARCH"},
                          {"TID_DEBLOCKING_PROMPT", "%s"},
                          {"TID_TOWN_HALL_NAME"},
                          {"TID_DARK_TEMPLE_NAME"}});
}

}  // namespace skyfort::test
