// The players' screens' part of the start-up sample (included by shell_sample.cpp, whose
// layout helpers it uses): the profile layout with its VIP page, the VIP file of five
// levels (their texts are in sample_texts.tsv). The profile scene's test
// (tests/src/scenes/screens/ProfileScene_test.cpp) looks for the VIP bar's place and colours.

// The VIP levels: thresholds 100, 500, 2000, 5000 and 10000 points, each with a few
// privilege lines (their numbers go where the translated text holds "%d").
inline const char* vipSample() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<vip>
	<privilege gems="100" dollars="0.99" texture="vip_1">
		<say content="TID_VIP_SAY_BUILDER" num="1"/>
		<say content="TID_VIP_SAY_SPEED" num="5"/>
	</privilege>
	<privilege gems="500" dollars="4.99" texture="vip_2">
		<say content="TID_VIP_SAY_BUILDER" num="1"/>
		<say content="TID_VIP_SAY_SPEED" num="10"/>
		<say content="TID_VIP_SAY_CHAT"/>
	</privilege>
	<privilege gems="2000" dollars="19.99" texture="vip_3">
		<say content="TID_VIP_SAY_BUILDER" num="2"/>
		<say content="TID_VIP_SAY_SPEED" num="15"/>
		<say content="TID_VIP_SAY_CHAT"/>
	</privilege>
	<privilege gems="5000" dollars="49.99" texture="vip_4">
		<say content="TID_VIP_SAY_BUILDER" num="2"/>
		<say content="TID_VIP_SAY_SPEED" num="20"/>
		<say content="TID_VIP_SAY_ENERGY" num="3"/>
	</privilege>
	<privilege gems="10000" dollars="99.99" texture="vip_5">
		<say content="TID_VIP_SAY_BUILDER" num="3"/>
		<say content="TID_VIP_SAY_SPEED" num="25"/>
		<say content="TID_VIP_SAY_ENERGY" num="5"/>
	</privilege>
</vip>
)";
}

// The profile's VIP group: the bar (green over the group's grey groove) between the
// current and the next level, at the right of the player's panel, below its name line.
struct ProfileSample {
    static constexpr float kBarWidth = 240, kBarHeight = 30, kLevelWidth = 70;
    static constexpr float kGroupWidth = kBarWidth + 2 * kLevelWidth;
    // The group's lower-left corner in the player's panel (900 x 220).
    static constexpr float kGroupX = 890 - kGroupWidth, kGroupY = 60;
};

std::string profileLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    const float px = w / 2 - 450;
    auto line = [](const char* name, const char* value, float y) {
        // The children of an image stand relative to its middle.
        return image(name, "dlg_grey.png", 460, y, 360, 34, 0.5f, 0.5f, {text(value, 0, 0, "", 20)});
    };
    // The group holds both levels' texts beside the bar.
    auto loading = [](float x, float y) {
        using P = ProfileSample;
        const float middle = P::kLevelWidth + P::kBarWidth / 2;
        return panel("bg_loading", x, y, P::kGroupWidth, P::kBarHeight,
                     {text("vip_cur", P::kLevelWidth / 2, 15, "", 20),
                      text("vip_next", P::kGroupWidth - P::kLevelWidth / 2, 15, "", 20),
                      widget("LoadingBar", place("loading", middle, 15, P::kBarWidth, P::kBarHeight) +
                                               ", \"scale9Enable\": true, \"textureData\": " +
                                               frameImage("dlg_green.png", kDialogSheet) +
                                               ", \"direction\": 0, \"percent\": 0"),
                      text("num", middle, 15, "", 20)},
                     70, 70, 70);
    };
    std::vector<std::string> cells;
    for (int i = 1; i <= 5; ++i) {
        const std::string head = "Image_head" + number(i);
        const std::string cell = "Image_bg" + number(i);
        cells.push_back(image(cell.c_str(), "dlg_grey.png", 70.0f + 120 * (i - 1), 60, 100, 100, 0.5f, 0.5f,
                              {image(head.c_str(), "dlg_gem.png", 50, 50, 80, 80)}));
    }
    std::vector<std::string> tabs;
    for (int i = 1; i <= 5; ++i) {
        const std::string layer = "bt_layer_vip_" + number(i);
        const std::string title = "VIP " + number(i);
        tabs.push_back(panel(layer.c_str(), 20, 330.0f - 60 * i, 160, 50,
                             {widget("Button", place("bt_vip", 80, 25, 150, 44) +
                                                   ", \"touchAble\": true, \"ignoreSize\": false, \"tag\": " +
                                                   number(i) + ", \"normalData\": " +
                                                   frameImage("dlg_grey.png", kDialogSheet) + ", \"text\": \"" +
                                                   title + "\", \"fontSize\": 22"),
                              // The chosen level's mark: a bar under its tab, clear of the title.
                              image("image_press", "dlg_gem.png", 80, 1, 150, 2)}));
    }
    const std::vector<std::string> children = {
        widget("Panel", place("MainPanel", 0, 0, w, h) +
                            ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 10, \"bgColorG\": 10, "
                            "\"bgColorB\": 20, \"bgColorOpacity\": 200"),
        // The title bar first (its title is the screen's): the close button stands over
        // its end.
        panel("Player_Bg", px, h - 100, 900, 40, {text("title", 450, 20, "", 26)}, 40, 60, 160),
        button("Button_Close", "dlg_red.png", w - 60, h - 50, 50, 50, "X"),
        button("Button_Back", "dlg_grey.png", 60, h - 50, 50, 50, "<"),
        // The VIP mark over the title bar's right end, clear of the close button.
        image("Image_Vip_Lv", "vip_on.png", px + 820, h - 80, 34, 34),
        widget("Panel", place("Image_Player_Bg", px, h - 330, 900, 220) +
                            ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 50, \"bgColorG\": 90, "
                            "\"bgColorB\": 110, \"bgColorOpacity\": 255",
               {text("Label_User_Name", 260, 190, "", 26), image("Image_Guild_Flag", "dlg_green.png", 440, 190, 30, 30),
                text("Label_Guild_Name", 540, 190, "", 22), text("Label_Pt", 680, 190, "", 22),
                image("Image_Player_Head", "dlg_gem.png", 80, 150, 100, 100),
                image("Image_Vip", "dlg_gem.png", 180, 150, 40, 40),
                text("Label_Attack", 300, 130, "", 20), text("Label_Attack_Num", 460, 130, "", 20),
                text("Label_Defend", 300, 100, "", 20), text("Label_Defend_Num", 460, 100, "", 20),
                text("Label_Recent_Prevent", 300, 70, "", 20), text("Label_Prevent_Num", 460, 70, "", 20),
                text("Label_Recent_Get", 300, 40, "", 20), text("Label_Get_Num", 460, 40, "", 20),
                loading(ProfileSample::kGroupX, ProfileSample::kGroupY)}),
        widget("Panel", place("InfoPage", px, 20, 900, 260) +
                            ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 40, \"bgColorG\": 70, "
                            "\"bgColorB\": 90, \"bgColorOpacity\": 255",
               {text("Label_Lv", 120, 230, "", 20), line("Image_Line_One", "Label_Lv_Num", 230),
                text("Label_Camp", 120, 190, "", 20), line("Image_Line_Two", "Label_Camp_Name", 190),
                text("Label_User_Id", 120, 150, "", 20), line("Image_Line_There", "Label_User_Id_Num", 150),
                text("Label_Invite", 120, 110, "", 20), line("Image_Line_Four", "Label_Invite_Num", 110),
                text("Label_Enter_Invite", 120, 50, "", 20),
                image("Image_Invite_Bg", "dlg_field.png", 460, 50, 360, 40, 0.5f, 0.5f,
                      {widget("TextField", place("Text_Invite", 0, 0, 340, 34) +
                                               ", \"text\": \"\", \"fontSize\": 20, \"touchAble\": true, "
                                               "\"maxLengthEnable\": true, \"maxLength\": 16")}),
                button("Button_Sure_Invite", "dlg_green.png", 760, 50, 140, 44, "")}),
        widget("Panel", place("Image_Choice_Icon_Bg", px, 20, 900, 480) +
                            ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 40, \"bgColorG\": 70, "
                            "\"bgColorB\": 90, \"bgColorOpacity\": 255",
               {widget("ListView", place("List_Head_Icon", 20, 20, 620, 440) + ", \"direction\": 1, \"colorType\": 0"),
                image("Image_Cur_Icon", "dlg_gem.png", 770, 320, 120, 120),
                button("Button_Sure_Icon", "dlg_green.png", 770, 120, 140, 50, ""),
                panel("Panel_Cell", 0, 0, 620, 120, cells)}),
        widget("Panel", place("VipPage", px, 20, 900, h - 130) +
                            ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 60, \"bgColorG\": 40, "
                            "\"bgColorB\": 80, \"bgColorOpacity\": 255",
               {text("title", 450, h - 160, "", 28), button("recharge", "dlg_green.png", 760, h - 210, 160, 50, ""),
                button("VipReturn", "dlg_grey.png", 40, h - 165, 50, 40, "<"),
                // No close button of its own: the screen's, above it, closes every popup as
                // the page's would, and a second one would only stand beside it.
                image("Image_Vip", "dlg_gem.png", 80, h - 215, 60, 60), text("tips", 450, h - 270, "", 20),
                panel("bg_vip", 10, 10, 880, 340,
                      [&] {
                          // The tip over the list of privileges, clear of it.
                          std::vector<std::string> page = {text("tip", 440, 325, "", 24), text("say", 500, 200, "", 22)};
                          page.insert(page.end(), tabs.begin(), tabs.end());
                          return page;
                      }(),
                      50, 35, 70),
                widget("ListView", place("List_Vip_Privilege", 220, 20, 640, 285) + ", \"direction\": 1, \"colorType\": 0"),
                loading(260 - ProfileSample::kLevelWidth, h - 230)}),
    };
    return layout(d, "\"colorType\": 0, \"backGroundImageData\": null", children);
}

// A plain label-and-value line inside a panel.
std::string sampleLabel(const char* name, float x, float y, int size = 20) { return text(name, x, y, "", size); }

// A bar of a flat frame: stretched plainly, without the nine pieces a scale-9 bar makes.
std::string sampleBar(const char* name, float x, float y, float w, float h, const char* frame) {
    return widget("LoadingBar", place(name, x, y, w, h) + ", \"ignoreSize\": false, \"textureData\": " +
                                    frameImage(frame, kDialogSheet) + ", \"direction\": 0, \"percent\": 0");
}

std::string touchPanel(const char* name, float x, float y, float w, float h, int r, int g, int b,
                       const std::vector<std::string>& children, int opacity = 255) {
    return widget("Panel", place(name, x, y, w, h) + ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": " +
                               number(r) + ", \"bgColorG\": " + number(g) + ", \"bgColorB\": " + number(b) +
                               ", \"bgColorOpacity\": " + number(opacity),
                  children);
}

// Another player's profile: the information panel on the left, the achievements on
// the right.
std::string otherProfileLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    const float px = w / 2 - 460;
    const std::vector<std::string> cell = {
        sampleLabel("Label_Achievement_Name", 110, 62), sampleLabel("Label_Achievement_Condition", 300, 62, 18),
        sampleBar("Loading_Achievement_Bg", 250, 22, 300, 14, "dlg_grey.png"),
        sampleBar("Loading_Achievement", 250, 22, 300, 14, "dlg_green.png"), sampleLabel("Label_Loading", 250, 22, 16),
        image("flag", "dlg_gem.png", 420, 50, 40, 40)};
    return layout(
        d, "\"colorType\": 0, \"backGroundImageData\": null",
        {touchPanel("OtherPlayer_Panel", 0, 0, w, h, 10, 10, 20, {}, 200),
         panel("Image_Bg", px, h - 80, 920, 50, {text("Label_Title", 460, 25, "", 28)}, 40, 60, 160),
         button("Button_Exit", "dlg_red.png", w - 60, h - 50, 50, 50, "X"),
         button("Button_Back", "dlg_grey.png", 60, h - 50, 50, 50, "<"),
         image("Image_Player_Head", "dlg_gem.png", px + 60, h - 140, 80, 80),
         // The guild post and its mark before it (both go with the guild).
         sampleLabel("Label_Pt", px + 400, h - 120), image("Label_pt", "dlg_green.png", px + 330, h - 120, 16, 16),
         touchPanel("Image_Playerinfo_Bg", px, 60, 440, h - 240, 50, 90, 110,
                    {sampleLabel("Label_User_Name", 220, h - 280, 24), sampleLabel("Label_Lv", 60, h - 280),
                     sampleLabel("Label_Camp", 80, h - 320), sampleLabel("Label_Camp_Name", 260, h - 320),
                     sampleLabel("Label_User", 80, h - 350), sampleLabel("Label_User_Id", 260, h - 350),
                     image("Image_Guild_Name", "dlg_green.png", 60, h - 390, 30, 30),
                     sampleLabel("Label_Guild_Name", 220, h - 390),
                     // The trophies' plaque with their count on it (relative to its middle).
                     image("Image_Ring", "dlg_gem.png", 100, h - 430, 110, 30, 0.5f, 0.5f,
                           {sampleLabel("Label_Ring", 0, 0)}),
                     sampleLabel("Label_Attack_Win", 120, 150), sampleLabel("Label_Attack_Num", 340, 150),
                     sampleLabel("Label_Defend_Win", 120, 120), sampleLabel("Label_Defend_Num", 340, 120),
                     sampleLabel("Label_Recent_Prevent", 120, 90), sampleLabel("Label_Prevent_Num", 340, 90),
                     sampleLabel("Label_Recent_Get", 120, 60), sampleLabel("Label_Get_Num", 340, 60),
                     sampleLabel("Label_Invite", 120, 25), sampleLabel("Label_Invite_Num", 340, 25)}),
         button("Button_Check_Guild", "dlg_green.png", px + 220, 30, 180, 44, ""),
         widget("ListView", place("List_Achievement", px + 460, 60, 460, h - 160) +
                                ", \"direction\": 1, \"colorType\": 0"),
         panel("Image_Achievement_Cell", px + 460, 60, 460, 84, cell, 60, 70, 90)});
}

// The base view and the remains screen: the owner's panel at the top left, the world
// map's buttons at the bottom right, the remains buttons beside them; the base shows
// through.
std::string visitLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    return layout(
        d, "\"colorType\": 0, \"backGroundImageData\": null",
        {panel("Panel_Player_Info", 10, h - 250, 440, 240,
               {homeImage("Image_Info", "home_head.png", 30, 210, 40, 40), sampleLabel("Label_Name", 170, 210, 24),
                sampleLabel("Label_Lv", 330, 210), image("Image_Guild_Icon", "dlg_green.png", 60, 170, 30, 30),
                sampleLabel("Label_Guild_Name", 180, 170), image("Image_Ring_Bg", "dlg_gem.png", 60, 130, 30, 30),
                sampleLabel("Label_Ring_Num", 180, 130),
                button("Button_Go_Home", "dlg_green.png", 370, 40, 120, 50, "", {sampleLabel("Label_Go_Home", 0, 0)}),
                sampleLabel("Label_Magic_Spring", 100, 90, 16), sampleLabel("Label_Cur_Spring_Num", 250, 90, 16),
                sampleBar("ProgressBar_Spring", 150, 72, 200, 12, "dlg_shield.png"),
                sampleLabel("Label_Crystal", 100, 50, 16), sampleLabel("Label_Cur_Num", 250, 50, 16),
                sampleBar("ProgressBar_Cry", 150, 32, 200, 12, "dlg_gem.png")},
               40, 60, 90, 200),
         // A button's words stand relative to its middle.
         button("Button_Return", "dlg_grey.png", w - 115, 60, 200, 60, "", {sampleLabel("name", 0, 0, 20)}),
         button("Button_Attack", "dlg_red.png", w - 115, 150, 200, 70, "",
                {sampleLabel("name", 0, 12, 22), sampleLabel("label", 0, -17, 16)}),
         button("Pick_All", "dlg_pick_all.png", w - 320, 60, 180, 60, ""),
         widget("Button", place("Button_accept_ring", w - 320, 150, 180, 60) +
                              ", \"touchAble\": true, \"visible\": false, \"ignoreSize\": false, \"normalData\": " +
                              frameImage("dlg_green.png", kDialogSheet) + ", \"text\": \"\", \"fontSize\": 24")});
}

// The achievements: a window with the list and its two row templates.
std::string achievementLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    const float px = w / 2 - 460;
    const std::vector<std::string> cell = {
        sampleLabel("name", 150, 70, 22), sampleLabel("condition", 380, 70, 18),
        image("Achieve_finish", "have_Achievement.png", 728, 45, 60, 44), button("btn_accept", "dlg_green.png", 825, 45, 110, 50, ""),
        // Hidden in the template: a row whose reward waits takes it so, and shows the
        // accept button instead of its progress.
        // The reward wraps within its box, clear of the progress bar at its left.
        hidden(sampleLabel("schedule", 360, 20, 16)), image("award_bg", "dlg_grey.png", 590, 45, 200, 40),
        widget("Label", place("award", 590, 45, 0, 0) + ", \"areaWidth\": 190, \"areaHeight\": 38, \"hAlignment\": 1, "
                                                      "\"vAlignment\": 1, \"text\": \"\", \"fontSize\": 14"),
        image("bg_loading", "dlg_grey.png", 360, 38, 220, 14), sampleBar("loading", 360, 38, 220, 14, "dlg_green.png")};
    const std::vector<std::string> vipCell = {
        image("Image_vip_lv", "dlg_gem.png", 60, 45, 60, 60), sampleLabel("Label_package", 220, 70, 22),
        sampleLabel("label_shiled", 200, 30, 18), sampleLabel("shiled_num", 330, 30, 18),
        sampleLabel("crystal", 480, 30, 18), sampleLabel("magicspring", 600, 30, 18),
        button("btn_vip_accept", "dlg_green.png", 820, 45, 120, 50, "")};
    return layout(d, "\"colorType\": 0, \"backGroundImageData\": null",
                  {touchPanel("main_cover", 0, 0, w, h, 10, 10, 20, {}, 200), text("title", w / 2, h - 40, "", 30),
                   button("exit", "dlg_red.png", w - 60, h - 50, 50, 50, "X"),
                   button("return", "dlg_grey.png", 60, h - 50, 50, 50, "<"),
                   touchPanel("window", px, 20, 920, h - 100, 60, 50, 40,
                              {widget("ListView", place("list", 10, 10, 900, h - 120) +
                                                      ", \"direction\": 1, \"colorType\": 0"),
                               panel("cell", 0, 0, 900, 90, cell, 80, 70, 50),
                               panel("vip_cell", 0, 0, 900, 90, vipCell, 90, 60, 90)})});
}

// The guild view: the guild's values at the top of the window, the member table below,
// the member menu floating.
std::string guildViewLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    const float px = w / 2 - 480;
    const std::vector<std::string> cell = {
        image("bg_cell_select_left", "dlg_gem.png", 10, 35, 12, 60), image("grade_icon", "dlg_green.png", 50, 35, 40, 40),
        sampleLabel("grade", 50, 35), sampleLabel("name", 180, 35, 22), sampleLabel("career", 330, 35),
        sampleLabel("label_donate", 450, 55, 14), sampleLabel("donate_num", 450, 20),
        sampleLabel("label_accept", 560, 55, 14), sampleLabel("accept_num", 560, 20),
        sampleLabel("label_grade", 670, 55, 14), sampleLabel("grade_num", 670, 20),
        sampleLabel("label_ring", 790, 55, 14), sampleLabel("ring_num", 790, 20)};
    return layout(
        d, "\"colorType\": 0, \"backGroundImageData\": null",
        {touchPanel("main_cover", 0, 0, w, h, 10, 10, 20, {}, 200), text("title", w / 2, h - 40, "", 30),
         button("exit", "dlg_red.png", w - 60, h - 50, 50, 50, "X"),
         button("return", "dlg_grey.png", 60, h - 50, 50, 50, "<"),
         touchPanel("window", px, 20, 960, h - 100, 50, 80, 50,
                    {image("guild_icon", "dlg_green.png", 50, h - 150, 50, 50), sampleLabel("guild_name", 200, h - 140, 26),
                     sampleLabel("label_ring", 380, h - 140, 16), sampleLabel("ring_um", 460, h - 140),
                     sampleLabel("label_guild_member", 560, h - 140, 16), sampleLabel("member_num", 650, h - 140),
                     sampleLabel("label_need_ring", 380, h - 175, 16), sampleLabel("need_ring_num", 460, h - 175),
                     sampleLabel("label_guild_type", 560, h - 175, 16), sampleLabel("guild_type", 650, h - 175),
                     sampleLabel("ad", 300, h - 210, 18), button("btn", "dlg_green.png", 850, h - 160, 160, 50, ""),
                     panel("table_size", 10, 10, 940, h - 250, {}, 40, 60, 40),
                     panel("cell", 0, 0, 940, 70, cell, 60, 90, 60)}),
         image("Image_Menu", "dlg_grey.png", w / 2, h / 2, 170, 120, 0.5f, 0.5f,
               {button("Button_Details", "dlg_green.png", 85, 85, 150, 44, ""),
                button("Button_Visit", "dlg_green.png", 85, 35, 150, 44, ""),
                image("Image_Aroow", "dlg_gem.png", -8, 60, 16, 16)})});
}

// The model a building with remains carries (type 7 of the sample remains list).
inline const char* remainsNodeSample() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Resources left on a building after a battle. -->
<node t="scene2d.sprite" id="remains" layer="6">
	<sprite v0="-0.15, 0" v1="-0.15, 0.25" v2="0.15, 0.25" v3="0.15, 0" />
</node>
)";
}
