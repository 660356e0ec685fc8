// The world map's part of the start-up sample (included by shell_sample.cpp, whose
// layout helpers it uses): the world map's layout with its town dialog, whose two
// frames (340 x 220, light rose for an enemy's town, light green for the own) are
// centred on the dialog's point; the campaign popup's layout; the energy button's flame frames and
// the campaign's chapter frames (the texts of both screens are in sample_texts.tsv).
// The world-map scene's test (tests/src/scenes/battle/WorldMapScene_test.cpp) looks for the
// frame's colour at the dialog's place and for the flames on the energy button.

// Eight flame frames, orange getting lighter.
const SheetFrame kEnergyFrames[] = {
    {"1_001.png", 2, 2, 16, 16, 250, 110, 20},   {"1_002.png", 22, 2, 16, 16, 250, 120, 25},
    {"1_003.png", 42, 2, 16, 16, 250, 130, 30},  {"1_004.png", 62, 2, 16, 16, 250, 140, 35},
    {"1_005.png", 82, 2, 16, 16, 250, 150, 40},  {"1_006.png", 102, 2, 16, 16, 250, 160, 45},
    {"1_007.png", 122, 2, 16, 16, 250, 170, 50}, {"1_008.png", 142, 2, 16, 16, 250, 180, 55},
};
constexpr int kEnergySheetWidth = 256;
constexpr int kEnergySheetHeight = 32;

const SheetFrame kCampaignFrames[] = {
    {"bg_single_level.png", 2, 2, 16, 16, 90, 140, 200},
    {"bg_single_level_selected.png", 22, 2, 16, 16, 170, 120, 20},
    {"bg_single_level_locked.png", 42, 2, 16, 16, 90, 90, 90},
    {"bg_cell_9Grids.png", 62, 2, 16, 16, 70, 70, 70},
    {"campaign_row.png", 82, 2, 16, 16, 120, 90, 50},
};
constexpr int kCampaignSheetWidth = 128;
constexpr int kCampaignSheetHeight = 32;
constexpr const char* kCampaignSheet = "datafiles/ui/image/campaign.plist";

std::string worldMapLayout(const Design& d) {
    const float W = static_cast<float>(d.width);
    const float H = static_cast<float>(d.height);
    const auto caption = [](const char* name, float x) { return text(name, x, 12, "", 16); };
    // The town dialog's buttons: a smaller title, and room below it for the cost (the
    // children of a button stand relative to its middle).
    const auto dialogButton = [](const char* name, const char* frame, float x, float y, float w, float h,
                                 const std::vector<std::string>& children = {}) {
        std::string json = button(name, frame, x, y, w, h, "", children);
        const std::string font = "\"fontSize\": 24";
        json.replace(json.find(font), font.size(), "\"fontSize\": 16");
        return json;
    };
    // Each count after the picture of what it counts.
    const std::vector<std::string> entries = {
        panel("bigTown", 0, 150, 180, 40, {image("icon", "map_big_town.png", 22, 20, 28, 28), text("num", 120, 20, "0", 18)}),
        panel("smallTown", 0, 100, 180, 40, {image("icon", "map_village.png", 22, 20, 28, 28), text("num", 120, 20, "0", 18)}),
        panel("crystalTown", 0, 50, 180, 40,
              {image("icon", "map_crystal.png", 22, 20, 28, 28), text("num", 70, 20, "0", 18), text("hour", 140, 20, "", 16)}),
        panel("springTown", 0, 0, 180, 40,
              {image("icon", "map_spring.png", 22, 20, 28, 28), text("num", 70, 20, "0", 18), text("hour", 140, 20, "", 16)}),
    };
    // The dialog's ground is light: the screen writes some of its lines in black, blue
    // or green; the rest stand in dark ink. Each caption starts at the frame's left
    // margin and its value follows it (the screen sets a value's right end behind its
    // caption); the tip below them wraps inside the frame, above the buttons.
    const auto dark = [](const std::string& json) { return inked(json, 30, 30, 40); };
    const auto rowCaption = [&](const char* name, float y) { return dark(leftText(name, -155, y, "", 16)); };
    const auto value = [&](const char* name, float y) {
        return dark(withOptions(text(name, 0, y, "", 16), "\"anchorPointX\": 1, \"anchorPointY\": 0.5, "));
    };
    const auto tip = [&](const char* name) {
        return dark(widget("Label", place(name, 0, -24, 0, 0) +
                                        ", \"areaWidth\": 320, \"areaHeight\": 36, \"hAlignment\": 1, "
                                        "\"vAlignment\": 1, \"text\": \"\", \"fontSize\": 14"));
    };
    const std::vector<std::string> dialog = {
        image("BgDialog", "map_dialog_enemy.png", 0, 0, 340, 220, 0.5f, 0.5f, {panel("black", 0, 0, 4, 4, {})}),
        image("BgDialog1", "map_dialog_own.png", 0, 0, 340, 220, 0.5f, 0.5f, {panel("black", 0, 0, 4, 4, {})}),
        dark(text("title", 0, 86, "", 22)),
        rowCaption("Content1", 58), value("say1", 58), value("say1_EX", 58),
        rowCaption("Content2", 34), value("say2", 34),
        rowCaption("Content3", 10), value("say3", 10),
        tip("Content4"), tip("Content_fix"),
        homeImage("img_crystal", "home_crystal.png", -10, 34, 16, 16),
        homeImage("img_spring", "home_magic.png", -10, 10, 16, 16),
        button("BtnEnter", "dlg_green.png", 0, -76, 100, 36, ""),
        dialogButton("Attack", "dlg_red.png", -110, -76, 92, 56, {text("cast", 0, -19, "", 14)}),
        dialogButton("Change", "dlg_grey.png", 0, -76, 92, 56, {text("cast", 4, -19, "", 14)}),
        dialogButton("Watch", "dlg_grey.png", 110, -76, 92, 56),
        button("Unlock", "dlg_gem.png", 0, -76, 100, 36, ""),
        // The change's price in brackets around its cost, low in its button.
        homeImage("bg_crystal", "home_crystal.png", -14, -95, 12, 12), image("kuohao1", "dlg_grey.png", -26, -95, 3, 12),
        image("kuohao2", "dlg_grey.png", 18, -95, 3, 12),
    };
    const std::vector<std::string> cell = {
        image("type", "dlg_grey.png", 50, 50, 40, 40), text("Num", 80, 70, "", 14), text("level", 12, 70, "", 14),
        image("resIcon", "dlg_gem.png", 20, 12, 14, 14), text("resNum", 60, 12, "", 14),
    };
    return dialogLayout(
        d, {panel("bg_black", 0, 0, 4, 4, {}),
            panel("playerInfo", 10, H - 90, 300, 80,
                  {image("playerHead", "dlg_grey.png", 40, 40, 64, 64), text("level", 150, 60, "", 18),
                   text("PlayerName", 150, 30, "", 18)},
                  20, 30, 50, 200),
            // Each "+" beside what it buys: the gems' beside their count, the energy's in
            // its panel.
            panel("playerRes", W - 330, H - 90, 320, 80,
                  {text("me_crystal", 70, 60, "0", 18), homeImage("bgicon_me_crystal", "home_crystal.png", 20, 60, 20, 20),
                   text("me_magicspring", 240, 60, "0", 18),
                   homeImage("bgicon_me_magicspring", "home_magic.png", 190, 60, 20, 20),
                   homeImage("gems", "home_gem.png", 20, 20, 20, 20), text("gems_num", 70, 20, "0", 18),
                   button("Button_addGems", "dlg_green.png", 126, 20, 30, 30, "+"),
                   homeImage("ring", "home_ring.png", 190, 20, 20, 20), text("ring_num", 240, 20, "0", 18)},
                  20, 30, 50, 200),
            // The energy and its flames between the player's panel and the stores', clear
            // of both on the narrowest screen.
            panel("energy", W / 2 - 165, H - 60, 220, 40,
                  {text("name", 92, 20, "", 20), button("add", "dlg_green.png", 200, 20, 30, 30, "+")}, 20, 30, 50, 200),
            button("btn_Enery", "map_energy.png", W / 2 + 105, H - 40, 80, 60, "", {caption("name", 40)}),
            // At the right, clear of the town dialogs the towns at the map's left open and
            // under the battle log's tab at the right edge.
            panel("ResoureInfoPanl", W - 190, 110, 180, 190, entries, 20, 30, 50, 160),
            panel("track_info", W / 2, H / 2, 220, 110,
                  {text("label_res", 60, 90, "", 16), text("value_res", 160, 90, "", 16),
                   text("label_start", 60, 65, "", 16), text("name_start", 160, 65, "", 16),
                   text("label_end", 60, 40, "", 16), text("name_end", 160, 40, "", 16),
                   text("label_time", 60, 15, "", 16), text("value_rime", 160, 15, "", 16)},
                  20, 30, 50, 200),
            // The row at the bottom left stands above the chat's tab. The screen hides the
            // captions of these buttons and shows their pictures only, each with its
            // symbol.
            button("BtnBackTown", "map_home.png", 70, 90, 120, 60, "", {caption("name", 60)}),
            button("mailButton", "map_mail.png", 200, 90, 90, 60, "", {caption("name", 45)}),
            // The badges' counts stand at their middles, as an image's children do.
            image("bg_new_mail", "dlg_red.png", 235, 115, 22, 22, 0.5f, 0.5f, {text("new_num", 0, 0, "0", 14)}),
            button("vipbtn", "map_vip.png", 300, 90, 90, 60, "", {caption("name", 45)}),
            button("Button_DailyTask", "map_daily.png", 400, 90, 80, 60, "", {image("bg_new", "dlg_red.png", 32, 22, 20, 20, 0.5f, 0.5f, {text("new_num", 0, 0, "0", 12)})}),
            button("BtnOnSingle", "map_campaign.png", W - 240, 50, 140, 70, "", {caption("label", 70)}),
            button("BtnOnLine", "map_plunder.png", W - 85, 50, 140, 70, "", {caption("label", 70)}),
            panel("controlButtonWindow", W / 2 - 100, H / 2, 200, 60,
                  {button("cancel", "dlg_red.png", 45, 30, 70, 44, "X"),
                   button("sure", "dlg_green.png", 155, 30, 70, 44, "√")}),
            panelWith("DefendTableView", W + 200, 120, 400, 320, ", \"touchAble\": true",
                      {panel("bg_panel_9grid", 0, 0, 360, 320, {}, 40, 30, 20, 220), text("title", 180, 300, "", 20),
                       widget("ListView", place("listView", 10, 10, 340, 270) +
                                              ", \"direction\": 1, \"gravity\": 2, \"itemMargin\": 4, \"colorType\": 0")},
                      30, 25, 15, 220),
            panel("tablePanel", 0, 0, 340, 270, {}),
            // Shown only while towers are laid.
            hidden(panel("ReadyTowerTableSize", W - 60, 460, 40, 40, {}, 60, 60, 60, 200)),
            panelWith("templeteReadyItem", 0, 0, 100, 80, ", \"visible\": false", cell, 90, 70, 40, 230),
            panel("TipDialog", 0, 0, 0, 0,
                  {panel("panel", 0, 0, 0, 0, dialog), image("arrow", "dlg_gem.png", 0, 120, 40, 20)})});
}

std::string campaignLayout(const Design& d) {
    const float W = static_cast<float>(d.width);
    const float H = static_cast<float>(d.height);
    const auto frame = [](const char* name, const char* file, float x, float y, float w, float h,
                          const std::vector<std::string>& children) {
        return widget("ImageView",
                      place(name, x, y, w, h) + ", \"ignoreSize\": false, \"anchorPointX\": 0.5, \"anchorPointY\": 0.5"
                      ", \"touchAble\": true, \"fileNameData\": " + frameImage(file, kCampaignSheet),
                      children);
    };
    const float x = W / 2 - 420;
    // A cover under the campaign takes the touches meant for the map below and dims it:
    // its buttons wait until the campaign is closed. The frames' parts stand relative to
    // the frame's centre, as in every widget that is not a panel.
    return dialogLayout(
        d, {widget("Panel", place("cover", 0, 0, W, H) +
                                ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 10, \"bgColorG\": 10, "
                                "\"bgColorB\": 10, \"bgColorOpacity\": 160"),
            panel("bg_top", x, H - 90, 840, 70, {text("label_online", 420, 35, "", 28)}, 40, 40, 70, 240),
            button("btn_close", "dlg_red.png", x + 820, H - 40, 50, 50, "X"),
            text("Label_Level_Name", x + 620, H - 140, "", 22),
            text("Label_level_info", x + 620, H - 180, "", 16),
            widget("ListView", place("ListView_Level", x, H - 190, 420, 90) +
                                   ", \"direction\": 2, \"gravity\": 2, \"itemMargin\": 6, \"colorType\": 1, "
                                   "\"bgColorR\": 30, \"bgColorG\": 30, \"bgColorB\": 50, \"bgColorOpacity\": 220"),
            image("Image_head", "dlg_gem.png", 40, 40, 60, 70),
            frame("Image_Cell", "bg_single_level.png", 50, 40, 100, 70, {text("Label_Level_Num", 0, 0, "", 16)}),
            widget("ListView", place("ListView_chapter", x, 30, 840, H - 230) +
                                   ", \"direction\": 1, \"gravity\": 2, \"itemMargin\": 4, \"colorType\": 1, "
                                   "\"bgColorR\": 30, \"bgColorG\": 30, \"bgColorB\": 50, \"bgColorOpacity\": 220"),
            frame("lv_cell", "campaign_row.png", 420, 30, 820, 60,
                  {text("label_lvNum", -330, 0, "", 18), text("label_lvName", -110, 0, "", 18),
                   image("star_bg", "dlg_grey.png", 190, 0, 90, 24), text("star", 190, 0, "", 18),
                   image("img_lv_lock", "dlg_grey.png", 350, 0, 24, 24)}),
            panelWith("lv_info_cell", 0, 0, 820, 110, "",
                      {button("btn_attack", "dlg_red.png", 720, 55, 140, 56, ""),
                       text("Label_level_info", 300, 95, "", 16),
                       panel("Panel_info", 10, 5, 600, 70,
                             {text("Label_getres", 80, 50, "", 16), text("Label_getattack", 280, 50, "", 16),
                              text("Label_limit", 480, 50, "", 16), text("Label_crystal", 60, 20, "", 16),
                              text("Label_spring", 140, 20, "", 16), text("Label_times", 280, 20, "", 16),
                              text("Label_limitnum", 480, 20, "", 16)})},
                      50, 40, 30, 230)});
}
