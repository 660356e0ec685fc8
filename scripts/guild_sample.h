// The guild windows' sample layouts, written by shell_sample.cpp (which includes this
// after its widget helpers): the guild castle's and the reinforcement request's panels
// of the operation bar's layout and the guild mail editor (their texts are in
// sample_texts.tsv). Flat frames: flags from the lists' sheet, rank icons and menu
// backgrounds from the dialogs' sheet, the rank marks a white frame of the home sheet
// tinted by the window.
#pragma once

#include <string>
#include <vector>

// An image of a frame of any sheet.
std::string sheetImage(const char* name, const char* frame, const char* sheet, float x, float y, float w, float h,
                       const std::vector<std::string>& children = {}) {
    // Unlike the helpers that name only a frame, this one also passes the sheet, so a panel can
    // mix frames of several sheets. No nine-slice keys are written, so the frame is stretched
    // whole to w by h; "ignoreSize" false makes that size hold instead of the picture's own.
    return widget("ImageView",
                  place(name, x, y, w, h) + ", \"ignoreSize\": false, \"fileNameData\": " + frameImage(frame, sheet),
                  children);
}

// A text field that keeps its box: a multi-line field breaks its lines in it.
std::string field(const char* name, float x, float y, float w, float h) {
    // Text and placeholder both start empty, so the field shows nothing until the window fills it
    // or the player types; without "touchAble" a tap would not open it for typing.
    return widget("TextField", place(name, x, y, w, h) +
                                   ", \"ignoreSize\": false, \"text\": \"\", \"placeHolder\": \"\", \"fontSize\": 20, "
                                   "\"touchAble\": true");
}

// The member menu's entry height and the rise from one entry to the next.
constexpr float kMenuEntry = 64;
// 64 - 30 = 34 points. The entries' buttons are 26 high, so neighbours one step apart keep 8
// points between them although their 64-point backgrounds overlap.
constexpr float kMenuStep = kMenuEntry - 30;
// An image's children stand relative to its middle.
constexpr float kMenuBottom = -96;

// Builds the castle window from the inside out: a widget takes its children as finished strings,
// so the cells, menu, flag row, tabs and create page are made first and then nested in the final
// list of rows. Positions inside a panel count from its lower left corner, those inside an image
// or button from its middle. Names such as "cell", "name", "guild_icon", "Button_Ensure" and
// "Image_Bg_0" occur under more than one parent, so a lookup has to start from the right page or
// cell.
std::string guildCastlePanel(const Design& d) {
    const float w = 800, h = 500;
    // One member's row, 490 by 60 like the panel "cell" that holds it. The grade stands on the
    // same point as its icon and comes after it, so that the number lies over the picture. The
    // 56-point mark leaves 2 points free above and below.
    const std::vector<std::string> memberCell = {
        sheetImage("cell_mark", "home_white.png", kHomeSheet, 6, 30, 12, 56),
        image("grade_icon", "dlg_gem.png", 40, 30, 36, 36), text("grade", 40, 30, "", 22),
        text("name", 120, 40, "", 22), text("career", 120, 14, "", 16),
        // The troops' labels clear of the career and of their counts.
        text("label_reinforce", 225, 50, "", 14), text("label_donate", 225, 30, "", 14),
        text("donate_num", 305, 30, "", 16), text("label_accept", 225, 10, "", 14),
        text("accept_num", 305, 10, "", 16), text("label_grade", 360, 40, "", 14),
        text("grade_num", 360, 18, "", 18), text("label_ring", 435, 40, "", 14), text("ring_num", 435, 18, "", 18)};
    // Laid out for the same 490 by 60 cell size as a member's row, with the name at 40 and the
    // second line at 14 in both.
    const std::vector<std::string> guildCell = {
        sheetImage("guild_icon", "guild_icon_0.png", kListSheet, 40, 30, 40, 40), text("name", 140, 40, "", 22),
        text("type", 140, 14, "", 16), text("label_member", 260, 40, "", 14), text("member_num", 260, 16, "", 18),
        text("label_ring", 350, 40, "", 14), text("ring", 350, 16, "", 18), text("tips", 430, 16, "", 14)};
    // The menu's entries stack upwards, each kMenuStep above the one before and
    // overlapping it by 30 points (the window's slot rule): view and visit first, the
    // entries a post allows placed above them.
    std::vector<std::string> menu;
    for (int k = 0; k < 8; ++k) {
        const std::string n = std::to_string(k);
        // Entry 0 lands at -96 and entry 1 at -96 + 34 = -62. Entries 2 to 7 take entry 1's place
        // here and would lie on top of one another if shown together unmoved.
        const float y = kMenuBottom + kMenuStep * static_cast<float>(k < 2 ? k : 1);
        // Background and button are siblings, not parent and child, so whatever moves or hides an
        // entry has to do it to both.
        menu.push_back(image(("Image_Bg_" + n).c_str(), "dlg_slot.png", 0, y, 180, kMenuEntry));
        // The caption is the button's child at 0, 0, so it stays in the button's middle wherever
        // the entry is moved.
        menu.push_back(button(("Button_Menu_" + n).c_str(), "dlg_green.png", 0, y, 160, 26, "",
                              {text(("Label_Menu_" + n).c_str(), 0, 0, "", 16)}));
    }
    std::vector<std::string> flagRow;
    for (int k = 0; k < 7; ++k) {
        const std::string n = std::to_string(k);
        // Seven flags 76 apart run from x = 40 to 496. At 68 wide they cover 6 to 530, which fits
        // the 540-wide row with 8 points between neighbours; an eighth would not fit.
        flagRow.push_back(image(("Image_Bg_" + n).c_str(), "dlg_grey.png", 40 + 76.0f * k, 36, 68, 68, 0.5f, 0.5f,
                                {sheetImage(("Image_Flag_" + n).c_str(), "guild_icon_0.png", kListSheet, 0, 0, 52, 52)}));
    }
    // The strip starts at x = 0 and is 160 wide, the span of the first tab. One tab further right
    // is another 160.
    std::vector<std::string> tabs = {image("Image_btn_selected", "dlg_gem.png", 0, 4, 160, 8, 0.0f, 0.5f)};
    // Each pair is a tab's button and its caption; the order here is the order from left to right.
    const char* const tabNames[][2] = {{"btn_join_guild", "Label_join_guild"},
                                       {"btn_create_guild", "Label_create_guild"},
                                       {"btn_my_guild", "Label_my_guild"},
                                       {"btn_search_guild", "Label_search_guild"}};
    // The count is written out, so a fifth pair needs it raised too. That tab would stand at 80 +
    // 640 = 720 and end at 800, just filling the bar.
    for (int i = 0; i < 4; ++i) {
        tabs.push_back(button(tabNames[i][0], "dlg_grey.png", 80 + 160.0f * i, 26, 160, 44, ""));
        // Above the tabs, which come forward as they are pressed.
        tabs.push_back(widget("Label", place(tabNames[i][1], 80 + 160.0f * i, 26, 0, 0) +
                                           ", \"text\": \"\", \"fontSize\": 20, \"ZOrder\": 1000"));
    }
    const std::vector<std::string> createPage = {
        text("label_guild_name", 100, 350, "", 18), image("bg_input", "dlg_grey.png", 330, 350, 300, 36),
        field("guild_name", 190, 335, 280, 30), text("label_guild_icon", 100, 300, "", 18),
        sheetImage("guild_icon", "guild_icon_0.png", kListSheet, 250, 300, 40, 40),
        button("btn_browse", "dlg_grey.png", 400, 300, 160, 40, ""), text("label_type", 100, 250, "", 18),
        button("btn_type_left", "dlg_grey.png", 220, 250, 40, 40, "<"), text("type_name", 330, 250, "", 18),
        button("btn_type_right", "dlg_grey.png", 440, 250, 40, 40, ">"), text("label_ring", 100, 200, "", 18),
        button("btn_ring_left", "dlg_grey.png", 220, 200, 40, 40, "<"), text("ring_num", 330, 200, "", 18),
        button("btn_ring_right", "dlg_grey.png", 440, 200, 40, 40, ">"), text("label_guild_ad", 100, 150, "", 18),
        field("input_guild_ad", 190, 60, 300, 100),
        button("btn_start_guild", "dlg_green.png", 660, 60, 200, 60, "", {text("num", 0, -20, "", 18)})};
    // The heights add up to the window's: pages 390, tab bar 50 and title 60 make 500. The four
    // guild pages and the flag chooser share the same 800 by 390 area, and only Panel_my_guild
    // starts shown, so switching pages means hiding one and showing another. The cells are hidden
    // patterns, and the member cell is as wide as the 490-point table_size area. Panel_Fire is
    // centred in its page: (800 - 320) / 2 = 240 and (390 - 150) / 2 = 120.
    const std::vector<std::string> rows = {
        panel("window", 0, h - 60, w, 60, {text("title", w / 2, 30, "", 28)}, 36, 44, 96),
        tagged(button("close", "dlg_red.png", w - 40, h - 30, 50, 50, "X"), -1),
        hidden(button("Button_back", "dlg_grey.png", 40, h - 30, 50, 50, "<")),
        panel("bg_btn", 0, 390, w, 50, tabs, 30, 36, 70),
        panel("Panel_my_guild", 0, 0, w, 390,
              {sheetImage("guild_icon", "guild_icon_0.png", kListSheet, 50, 350, 50, 50),
               text("guild_name", 160, 350, "", 26), text("label_ring", 75, 300, "", 16), text("ring_um", 190, 300, "", 18),
               text("label_guild_member", 75, 270, "", 16), text("member_num", 190, 270, "", 18),
               text("label_need_ring", 75, 240, "", 16), text("need_ring_num", 190, 240, "", 18),
               text("label_guild_type", 75, 210, "", 16), text("guild_type", 190, 210, "", 18),
               text("ad", 140, 170, "", 16), button("btn_exit_guild", "dlg_red.png", 70, 40, 120, 50, ""),
               button("btn_send_mail", "dlg_green.png", 200, 40, 120, 50, ""),
               button("btn_edit_guild", "dlg_green.png", 200, 100, 120, 50, ""),
               panel("table_size", 290, 10, 490, 360, {}, 40, 60, 90),
               hidden(panel("cell", 0, 0, 490, 60, memberCell, 70, 90, 130)),
               hidden(panel("Panel_Fire", 240, 120, 320, 150,
                            {text("Label_fire_name", 160, 110, "", 20),
                             button("Button_Ensure", "dlg_green.png", 80, 40, 120, 50, ""),
                             button("Button_Cancle", "dlg_red.png", 240, 40, 120, 50, "")},
                            60, 40, 90))},
              48, 58, 110),
        hidden(image("Image_Menu", "dlg_grey.png", 560, 220, 196, 250, 0.5f, 0.5f, menu)),
        hidden(panel("Panel_create_guild", 0, 0, w, 390, createPage, 48, 58, 110)),
        hidden(panel("Panel_join_guild", 0, 0, w, 390, {hidden(panel("cell", 0, 0, 490, 60, guildCell, 70, 90, 130))},
                     48, 58, 110)),
        hidden(panel("Panel_Choice_Flag", 0, 0, w, 390,
                     {image("Image_List_Bg", "dlg_grey.png", 290, 200, 560, 360, 0.5f, 0.5f,
                            {widget("ListView", place("List_Flag", 0, 0, 560, 360) +
                                                    ", \"direction\": 1, \"colorType\": 0, \"itemMargin\": 4, "
                                                    "\"clipAble\": true, \"touchAble\": true, \"innerWidth\": 560, "
                                                    "\"innerHeight\": 360")}),
                      button("Button_Ensure", "dlg_green.png", 680, 40, 160, 50, ""),
                      hidden(panel("Panel_List_Cell", 0, 0, 540, 76, flagRow)),
                      image("Image_Choiced", "dlg_grey.png", 680, 240, 140, 140, 0.5f, 0.5f,
                            {sheetImage("Image_Cur_Flag", "guild_icon_0.png", kListSheet, 0, 0, 110, 110)})},
                     48, 58, 110)),
        hidden(panel("Panel_search_guild", 0, 0, w, 390,
                     {text("Label_Hint", 100, 350, "", 18), field("input", 190, 335, 280, 30),
                      text("Label_Hint_Input", 330, 310, "", 14), button("search", "dlg_green.png", 560, 350, 140, 44, "")},
                     48, 58, 110)),
    };
    // Centred on the design: a width of 1024 gives x = (1024 - 800) / 2 = 112. A design narrower
    // than 800 gives a negative x, and the window sticks out equally on both sides.
    return hidden(panel("GuildCastlePanel", (d.width - w) / 2.0f, (d.height - h) / 2.0f, w, h, rows, 30, 36, 70));
}

// Gives one hidden panel, centred like the castle's, to be placed among another layout's widgets.
// OK has tag -3, while cancel and close share -1, so code that goes by the tag treats those two
// alike.
std::string reinforcePanel(const Design& d) {
    const float w = 460, h = 300;
    return hidden(panel("ReinforcePanel", (d.width - w) / 2.0f, (d.height - h) / 2.0f, w, h,
                        {text("title", w / 2, h - 30, "", 26), field("input", 30, 110, w - 60, 100),
                         tagged(button("OK", "dlg_green.png", 120, 50, 140, 50, ""), -3),
                         tagged(button("cancel", "dlg_red.png", w - 120, 50, 140, 50, ""), -1),
                         tagged(button("close", "dlg_red.png", w - 30, h - 30, 44, 44, "X"), -1)},
                        36, 44, 96));
}

// Unlike the two panels above, this is a whole layout of its own and starts shown. The cover has
// to stay first in the list: siblings listed later lie on top, so after the editor it would darken
// it and take its touches. It spans the full design, while the editor is centred at 600 by 400.
std::string guildMailLayout(const Design& d) {
    const float w = 600, h = 400;
    // A cover under the editor keeps the touches from the screen below.
    return dialogLayout(d, {widget("Panel", place("cover", 0, 0, float(d.width), float(d.height)) +
                                                ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 0, "
                                                "\"bgColorG\": 0, \"bgColorB\": 0, \"bgColorOpacity\": 120"),
                            panel("mail", (d.width - w) / 2.0f, (d.height - h) / 2.0f, w, h,
                                  // The field stands on its middle: 40 in from the sides, 100 up.
                                  {text("Label_Titile", w / 2, h - 40, "", 28),
                                   field("Text_Mail_Content", w / 2, 210, w - 80, 220),
                                   button("Button_Send", "dlg_green.png", w - 130, 50, 160, 50, ""),
                                   button("Button_Cancle", "dlg_red.png", 130, 50, 160, 50, ""),
                                   button("Button_Close", "dlg_red.png", w - 30, h - 30, 44, 44, "X")},
                                  36, 44, 96)});
}

