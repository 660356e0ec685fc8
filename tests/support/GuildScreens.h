/*
 * Builds fixture layouts for the guild windows as lists of rows, each naming a widget, its kind,
 * its parent, its place and its colour, and the language entries that go with them. The functions
 * share one palette and a few size constants, so a test can work out from the same numbers where
 * something is drawn and in what colour. Each call returns a fresh list that the caller may extend
 * before handing it on; nothing is kept between calls. The castle's layout is the largest: a fixed
 * table first, then loops that add the numbered widgets.
 */
#pragma once

// The guild castle's and the reinforcement request's panels of the operation bar's
// layout, and the guild mail editor, for the screen harness: every widget the windows
// look up, by its exact name (misspellings kept), each kind in a flat colour of its
// own. And the text ids they show.

#include <string>

#include "tests/support/ScreenHarness.h"

namespace skyfort::test {

// The colour tells the kind or role of a widget, not which one it is: every kButton widget looks
// alike, and kIcon also fills frames such as bg_input. To identify one widget by its pixels, a
// test needs its position too.
struct GuildColours {
    // kPanel and kPage are close, 10, 20 and 20 apart in red, green and blue. A pixel comparison
    // that allows a difference of 20 per channel cannot tell a page from the panel behind it.
    static constexpr Rgb kPanel{50, 60, 120};
    static constexpr Rgb kPage{60, 80, 140};
    static constexpr Rgb kButton{40, 160, 90};
    static constexpr Rgb kClose{200, 40, 40};
    static constexpr Rgb kIcon{230, 200, 40};
    static constexpr Rgb kCell{120, 90, 40};
    static constexpr Rgb kMenu{90, 40, 120};
    static constexpr Rgb kMenuEntry{150, 110, 200};
    static constexpr Rgb kField{30, 30, 30};
    static constexpr Rgb kText{255, 255, 255};
};

// The castle panel is 800 by 500, so 168 + 400 = 568 and 70 + 250 = 320, the middle of a 1136 by
// 640 design. Changing the panel's size means changing both offsets to keep it centred.
inline constexpr float kGuildPanelX = 168.0f;
inline constexpr float kGuildPanelY = 70.0f;
// The member rows and the table they scroll in: five rows show at once.
inline constexpr float kGuildRowWidth = 400.0f;
// The cell of the guild search and join page uses this height and the row width as well, so a
// change here moves both lists.
inline constexpr float kGuildRowHeight = 60.0f;
// Five rows come from 300 / 60. Change this together with kGuildRowHeight, or a row is cut at the
// table's edge and tests that count visible rows no longer fit.
inline constexpr float kGuildTableHeight = 300.0f;
// The menu's entries: Image_Bg_k stands at y 400 - 50 k, 40 high.
inline constexpr float kMenuEntryHeight = 40.0f;
// The y of entry 0; later entries go down from here, so entry 3 stands at 400 - 150 = 250.
inline constexpr float kMenuTopY = 400.0f;
// The step must stay above kMenuEntryHeight: 50 - 40 leaves a gap of 10 between entries, without
// which neighbours would touch or overlap.
inline constexpr float kMenuStep = 50.0f;
// The request and announcement fields are this wide.
inline constexpr float kWrapFieldWidth = 200.0f;

// The castle's panel named `panel`.
inline FixtureLayout guildCastleRows(const std::string& panel) {
    using K = FixtureWidget::Kind;
    using C = GuildColours;
    const Rgb t = C::kText;
    // Parents are given by name, and some names occur twice: there is a cell under Panel_my_guild
    // and another under Panel_join_guild. Each cell's children follow it before the next cell
    // appears, and new rows must keep that grouping, since the name alone does not say which cell
    // is meant. Labels start with a dash, so a dash still on screen marks a text nobody has set.
    // The pages are all 800 by 400 at the same origin and lie over each other; the tab strip and
    // title strip, 50 each, fill the rest of the 500.
    FixtureLayout r = {
        {panel, K::Panel, "", kGuildPanelX, kGuildPanelY, 800, 500, C::kPanel, "", false},
        {"window", K::Panel, panel, 0, 450, 800, 50, C::kPanel},
        {"title", K::Label, "window", 400, 25, 0, 0, t, "-"},
        {"close", K::Button, panel, 760, 470, 60, 50, C::kClose, "", true, 0.5f, 0.5f, false, false, -1},
        {"Button_back", K::Button, panel, 40, 470, 60, 50, C::kButton},
        {"bg_btn", K::Panel, panel, 0, 400, 800, 50, C::kPanel},
        {"Image_btn_selected", K::Image, "bg_btn", 100, 5, 100, 10, C::kIcon},
        {"Panel_my_guild", K::Panel, panel, 0, 0, 800, 400, C::kPage},
        {"guild_name", K::Label, "Panel_my_guild", 150, 370, 0, 0, t, "-"},
        {"ring_um", K::Label, "Panel_my_guild", 150, 340, 0, 0, t, "-"},
        {"member_num", K::Label, "Panel_my_guild", 150, 310, 0, 0, t, "-"},
        {"need_ring_num", K::Label, "Panel_my_guild", 150, 280, 0, 0, t, "-"},
        {"guild_type", K::Label, "Panel_my_guild", 150, 250, 0, 0, t, "-"},
        {"ad", K::Label, "Panel_my_guild", 150, 220, 0, 0, t, "-"},
        {"guild_icon", K::Image, "Panel_my_guild", 60, 370, 40, 40, C::kIcon},
        {"label_ring", K::Label, "Panel_my_guild", 60, 340, 0, 0, t, "-"},
        {"label_guild_member", K::Label, "Panel_my_guild", 60, 310, 0, 0, t, "-"},
        {"label_need_ring", K::Label, "Panel_my_guild", 60, 280, 0, 0, t, "-"},
        {"label_guild_type", K::Label, "Panel_my_guild", 60, 250, 0, 0, t, "-"},
        {"btn_exit_guild", K::Button, "Panel_my_guild", 60, 40, 100, 50, C::kButton},
        {"btn_send_mail", K::Button, "Panel_my_guild", 170, 40, 100, 50, C::kButton},
        {"btn_edit_guild", K::Button, "Panel_my_guild", 280, 40, 100, 50, C::kButton},
        {"Panel_Fire", K::Panel, "Panel_my_guild", 300, 150, 300, 120, C::kMenu},
        {"Label_fire_name", K::Label, "Panel_Fire", 150, 90, 0, 0, t, "-"},
        {"Button_Ensure", K::Button, "Panel_Fire", 80, 30, 100, 50, C::kButton},
        {"Button_Cancle", K::Button, "Panel_Fire", 220, 30, 100, 50, C::kClose},
        {"table_size", K::Panel, "Panel_my_guild", 380, 80, kGuildRowWidth, kGuildTableHeight, C::kPage},
        {"cell", K::Panel, "Panel_my_guild", 0, 0, kGuildRowWidth, kGuildRowHeight, C::kCell},
        {"grade_icon", K::Image, "cell", 25, 30, 30, 30, C::kIcon},
        {"grade", K::Label, "cell", 25, 30, 0, 0, t, "-"},
        {"cell_mark", K::Image, "cell", 5, 30, 10, 60, C::kText},
        {"name", K::Label, "cell", 100, 45, 0, 0, t, "-"},
        {"career", K::Label, "cell", 100, 15, 0, 0, t, "-"},
        {"donate_num", K::Label, "cell", 200, 45, 0, 0, t, "-"},
        {"accept_num", K::Label, "cell", 200, 15, 0, 0, t, "-"},
        {"grade_num", K::Label, "cell", 300, 45, 0, 0, t, "-"},
        {"ring_num", K::Label, "cell", 300, 15, 0, 0, t, "-"},
        {"label_reinforce", K::Label, "cell", 250, 45, 0, 0, t, "-"},
        {"label_donate", K::Label, "cell", 170, 45, 0, 0, t, "-"},
        {"label_accept", K::Label, "cell", 170, 15, 0, 0, t, "-"},
        {"label_grade", K::Label, "cell", 270, 45, 0, 0, t, "-"},
        {"label_ring", K::Label, "cell", 270, 15, 0, 0, t, "-"},
        {"Image_Menu", K::Image, panel, 500, 200, 200, 440, C::kMenu},
        {"Panel_create_guild", K::Panel, panel, 0, 0, 800, 400, C::kPage},
        {"guild_name", K::Field, "Panel_create_guild", 300, 350, 200, 30, C::kField, ""},
        {"input_guild_ad", K::Field, "Panel_create_guild", 300, 100, kWrapFieldWidth, 80, C::kField, ""},
        {"type_name", K::Label, "Panel_create_guild", 300, 250, 0, 0, t, "-"},
        {"ring_num", K::Label, "Panel_create_guild", 300, 200, 0, 0, t, "-"},
        {"guild_icon", K::Image, "Panel_create_guild", 300, 300, 40, 40, C::kIcon},
        {"btn_browse", K::Button, "Panel_create_guild", 420, 300, 100, 50, C::kButton},
        {"btn_type_left", K::Button, "Panel_create_guild", 200, 250, 60, 40, C::kButton},
        {"btn_type_right", K::Button, "Panel_create_guild", 400, 250, 60, 40, C::kButton},
        {"btn_ring_left", K::Button, "Panel_create_guild", 200, 200, 60, 40, C::kButton},
        {"btn_ring_right", K::Button, "Panel_create_guild", 400, 200, 60, 40, C::kButton},
        {"btn_start_guild", K::Button, "Panel_create_guild", 650, 40, 120, 50, C::kButton},
        {"num", K::Label, "btn_start_guild", 60, 10, 0, 0, t, "-"},
        {"bg_input", K::Image, "Panel_create_guild", 300, 350, 210, 36, C::kIcon},
        {"label_guild_name", K::Label, "Panel_create_guild", 100, 350, 0, 0, t, "-"},
        {"label_guild_icon", K::Label, "Panel_create_guild", 100, 300, 0, 0, t, "-"},
        {"label_type", K::Label, "Panel_create_guild", 100, 250, 0, 0, t, "-"},
        {"label_ring", K::Label, "Panel_create_guild", 100, 200, 0, 0, t, "-"},
        {"label_guild_ad", K::Label, "Panel_create_guild", 100, 100, 0, 0, t, "-"},
        {"Panel_join_guild", K::Panel, panel, 0, 0, 800, 400, C::kPage},
        {"cell", K::Panel, "Panel_join_guild", 0, 0, kGuildRowWidth, kGuildRowHeight, C::kCell},
        {"guild_icon", K::Image, "cell", 25, 30, 30, 30, C::kIcon},
        {"name", K::Label, "cell", 100, 45, 0, 0, t, "-"},
        {"member_num", K::Label, "cell", 200, 45, 0, 0, t, "-"},
        {"ring", K::Label, "cell", 300, 45, 0, 0, t, "-"},
        {"type", K::Label, "cell", 100, 15, 0, 0, t, "-"},
        {"label_member", K::Label, "cell", 170, 45, 0, 0, t, "-"},
        {"label_ring", K::Label, "cell", 270, 45, 0, 0, t, "-"},
        {"tips", K::Label, "cell", 300, 15, 0, 0, t, "-"},
        {"Panel_Choice_Flag", K::Panel, panel, 0, 0, 800, 400, C::kPage},
        {"Image_List_Bg", K::Image, "Panel_Choice_Flag", 300, 200, 560, 360, C::kPanel},
        {"List_Flag", K::List, "Image_List_Bg", 0, 0, 560, 360, C::kPanel},
        {"Button_Ensure", K::Button, "Panel_Choice_Flag", 700, 40, 100, 50, C::kButton},
        {"Panel_List_Cell", K::Panel, "Panel_Choice_Flag", 0, 0, 560, 80, C::kCell},
        {"Image_Choiced", K::Image, "Panel_Choice_Flag", 700, 250, 120, 120, C::kIcon},
        {"Image_Cur_Flag", K::Image, "Image_Choiced", 60, 60, 100, 100, C::kIcon},
        {"Panel_search_guild", K::Panel, panel, 0, 0, 800, 400, C::kPage},
        {"input", K::Field, "Panel_search_guild", 300, 350, 200, 30, C::kField, ""},
        {"Label_Hint", K::Label, "Panel_search_guild", 100, 350, 0, 0, t, "-"},
        {"Label_Hint_Input", K::Label, "Panel_search_guild", 300, 320, 0, 0, t, "-"},
        {"search", K::Button, "Panel_search_guild", 500, 350, 100, 50, C::kButton},
    };
    // Each pair is a tab's button and its caption. The order here sets the order on the strip,
    // since the index becomes the x position.
    const char* const tabs[][2] = {{"btn_join_guild", "Label_join_guild"},
                                   {"btn_create_guild", "Label_create_guild"},
                                   {"btn_my_guild", "Label_my_guild"},
                                   {"btn_search_guild", "Label_search_guild"}};
    // The tabs stand at x 50, 150, 250 and 350; at 100 wide they meet without overlapping. The
    // bound is the number of pairs above, so a new pair needs it raised too.
    for (int i = 0; i < 4; ++i) {
        r.push_back({tabs[i][0], K::Button, "bg_btn", 50.0f + 100.0f * i, 25, 100, 50, C::kButton});
        // The caption is a sibling of its button, not a child, and is placed at the same point, so
        // moving one requires moving the other.
        r.push_back({tabs[i][1], K::Label, "bg_btn", 50.0f + 100.0f * i, 25, 0, 0, t, "-"});
    }
    // Entries run from 0 to 7, which puts the last one at y 400 - 350 = 50, still inside the 440
    // high menu.
    for (int k = 0; k < 8; ++k) {
        const std::string n = std::to_string(k);
        const float y = kMenuTopY - kMenuStep * float(k);
        r.push_back({"Image_Bg_" + n, K::Image, "Image_Menu", 100, y, 180, kMenuEntryHeight, C::kMenuEntry});
        // The button is 160 by 36 on a 180 by 40 background at the same point, which leaves a rim
        // of the background's colour visible around it.
        r.push_back({"Button_Menu_" + n, K::Button, "Image_Menu", 100, y, 160, 36, C::kButton});
        // Unlike the tab captions this label is a child of its button, so 80, 18 is the middle of
        // the button's own 160 by 36.
        r.push_back({"Label_Menu_" + n, K::Label, "Button_Menu_" + n, 80, 18, 0, 0, t, "-"});
    }
    // Seven flags fill one row of the list: x goes from 40 to 520 in steps of 80 across a 560 wide
    // cell, and the 70 wide boxes leave 10 between them.
    for (int k = 0; k < 7; ++k) {
        const std::string n = std::to_string(k);
        // The menu already has widgets named Image_Bg_0 to Image_Bg_7, so these names repeat under
        // another parent. A lookup for a flag's box has to start from Panel_List_Cell to be
        // unambiguous.
        r.push_back({"Image_Bg_" + n, K::Image, "Panel_List_Cell", 40.0f + 80.0f * k, 40, 70, 70, C::kMenuEntry});
        // Pushed straight after its own box, because the parent name also fits a menu entry. The
        // point 35, 35 is the middle of the 70 by 70 box.
        r.push_back({"Image_Flag_" + n, K::Image, "Image_Bg_" + n, 35, 35, 50, 50, C::kIcon});
    }
    return r;
}

// The reinforcement request's panel named `panel`; OK carries the tag -3, cancel and
// close the close tag.
inline FixtureLayout reinforceRows(const std::string& panel) {
    using K = FixtureWidget::Kind;
    using C = GuildColours;
    // The 400 by 300 panel is centred like the castle's: 368 + 200 = 568 and 170 + 150 = 320.
    // Cancel and close share both tag and colour, so only name and position tell them apart, while
    // OK differs in all of them.
    return {
        {panel, K::Panel, "", 368, 170, 400, 300, C::kPanel, "", false},
        {"title", K::Label, panel, 200, 270, 0, 0, C::kText, "-"},
        {"input", K::Field, panel, 200, 170, kWrapFieldWidth, 80, C::kField, ""},
        {"OK", K::Button, panel, 100, 40, 100, 50, C::kButton, "", true, 0.5f, 0.5f, false, false, -3},
        {"cancel", K::Button, panel, 300, 40, 100, 50, C::kClose, "", true, 0.5f, 0.5f, false, false, -1},
        {"close", K::Button, panel, 370, 270, 50, 50, C::kClose, "", true, 0.5f, 0.5f, false, false, -1},
    };
}

// "SendGuildMail.ejson".
inline FixtureLayout guildMailRows() {
    using K = FixtureWidget::Kind;
    using C = GuildColours;
    // Also centred, with 268 + 300 = 568 and 120 + 200 = 320. These rows set no tags, unlike the
    // reinforcement panel's, so the buttons are told apart by name; Button_Cancle and Button_Close
    // share the close colour.
    return {
        {"mail", K::Panel, "", 268, 120, 600, 400, C::kPanel},
        {"Label_Titile", K::Label, "mail", 300, 370, 0, 0, C::kText, "-"},
        {"Text_Mail_Content", K::Field, "mail", 300, 220, kWrapFieldWidth, 200, C::kField, ""},
        {"Button_Send", K::Button, "mail", 450, 40, 100, 50, C::kButton},
        {"Button_Cancle", K::Button, "mail", 150, 40, 100, 50, C::kClose},
        {"Button_Close", K::Button, "mail", 570, 370, 50, 50, C::kClose},
    };
}

// An id that a window starts to show has to be added here as well, or these texts have no entry
// for it.
inline LanguageTexts guildTexts() {
    // TID_SURE_FIRE is the one row with a text of its own. Used as a format, %s yields just the
    // inserted argument, so a test can compare the message with that argument directly.
    LanguageTexts texts = identityTexts({
        {"TID_FIGHT"}, {"TID_BTN_GUILD"}, {"TID_JOIN_GUILD"}, {"TID_CREATE_GUILD"}, {"TID_MY_GUILD"},
        {"TID_SEARCH_GUILD"}, {"TID_TOTAL_RING"}, {"TID_GUILD_MEMBER"}, {"TID_NEED_RING"}, {"TID_GUILD_TYPE"},
        {"TID_REINFORCE"}, {"TID_DONATE"}, {"TID_ACCEPT_SOLIDER"}, {"TID_PERSON_LEVEL"}, {"TID_RINGEX"},
        {"TID_MEMBER"}, {"TID_PT_ELDER"}, {"TID_VICE_CHAIRMAN"}, {"TID_CHAIRMAN"}, {"TID_CLICK_DETAILS"},
        {"TID_GUILD_JOIN_TYPE0"}, {"TID_GUILD_JOIN_TYPE1"}, {"TID_GUILD_JOIN_TYPE2"}, {"TID_THE_CHAIRMAN_BUSY"},
        {"TID_YOU_HAD_FIRED_GUILD"}, {"TID_SEARCH_GUILD_SORRY"}, {"TID_EXIT_GUILD_FAILD"}, {"TID_EXIT_GUILD_OK"},
        {"TID_INPUT_GUILD_NAME_PLEASE"}, {"TID_GUILD_NAME"}, {"TID_INPUT_SEARCH_GUILDNAME"},
        {"TID_SURE_FIRE", "%s"}, {"TID_BTN_OK"}, {"TID_BTN_CANCEL"}, {"TID_EXIT_GUILD"}, {"TID_SEND_MAIL"},
        {"TID_EDIT_GUILD"}, {"TID_CANNOT_EXIT"}, {"TID_GUILD_ICON"}, {"TID_TYPE"}, {"TID_GUILD_AD"},
        {"TID_INPUT_GUILD_BU_PLEASE"}, {"TID_BROWSE_GUILD_ICON"}, {"TID_GUILD_NAME_TOOSHORT"},
        {"TID_CREATE_GUILD_FAILED"}, {"TID_CREATE_GUILD_OK"}, {"TID_GUILD_FLAG"}, {"TID_SAVE_EDIT"},
        {"TID_EDIT_GUILD_FAILED"}, {"TID_EDIT_GUILD_OK"}, {"TID_REINFORCE_GUILD"}, {"TID_I_NEED_REINFORCE"},
        {"TID_SEND_GUILD_MAIL"}, {"TID_MAIN_CANCEL"}, {"TID_SEND"}, {"TID_MAIL_CONTENT_ISNULL"},
    });
    // These ids count from 1 to 8, while the menu's widgets count from 0 to 7.
    for (int k = 1; k <= 8; ++k) {
        const std::string id = "TID_MENU_" + std::to_string(k);
        // The text is the id itself, so what a label shows names the id it was given: TID_MENU_3
        // reads "TID_MENU_3". The list does not drop repeats, so an id already present would
        // appear twice.
        texts.emplace_back(id, id);
    }
    return texts;
}

}  // namespace skyfort::test
