// The players' screens' part of the start-up sample (included by shell_sample.cpp, whose
// layout helpers it uses): the profile layout with its VIP page, the VIP file of five
// levels, and the English texts of these screens. The profile scene's test
// (tests/src/app/ProfileScene_test.cpp) looks for the VIP bar's place and colours.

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

const Texts kPlayerTexts = {
    {"TID_VIP", "VIP %d"},
    {"TID_VIP_TITLE", "VIP"},
    {"TID_VIP_PRIVILEGE", "VIP %d privileges"},
    {"TID_VIP_BUY_TIP", "Collect %d points to reach VIP %d"},
    {"TID_RECHARGE", "Recharge"},
    {"TID_VIP_SAY_BUILDER", "%d more builder"},
    {"TID_VIP_SAY_SPEED", "Training speed +%d%%"},
    {"TID_VIP_SAY_CHAT", "A coloured name in the chat"},
    {"TID_VIP_SAY_ENERGY", "%d more energy a day"},
    {"TID_PLAYER_INFO", "Profile"},
    {"TID_EDIT_ICON", "Choose a head"},
    {"TID_ATTACK_WIN", "Attacks won"},
    {"TID_DEFEND_WIN", "Defences won"},
    {"TID_RECENT_PREVENT", "Losses prevented"},
    {"TID_RECENT_GET", "Loot taken"},
    {"TID_PERSON_LEVEL", "Level"},
    {"TID_PERSON_CAMP", "Camp"},
    {"TID_ACCOUNT", "Account"},
    {"TID_PERSON_INVIT_NUM", "Invitation code"},
    {"TID_PERSON_INPUT_INVIT", "A friend's code"},
    {"TID_PERSON_INPUT_INVIT_NUM", "Enter a code"},
    {"TID_MAN_NAME", "Humans"},
    {"TID_ORC_NAME", "Orcs"},
    {"TID_INVITE_CODE_NULL", "Enter an invitation code first"},
    {"TID_USE_INVITE_OK", "Invitation code accepted"},
    {"TID_BTN_OK", "OK"},
};

// The same in Chinese, the language a first start chooses.
const Texts kPlayerTextsChinese = {
    {"TID_VIP", "VIP %d"},
    {"TID_VIP_TITLE", "VIP"},
    {"TID_VIP_PRIVILEGE", "VIP %d 特权"},
    {"TID_VIP_BUY_TIP", "累计 %d 点即可成为 VIP %d"},
    {"TID_RECHARGE", "充值"},
    {"TID_VIP_SAY_BUILDER", "额外 %d 名建筑工人"},
    {"TID_VIP_SAY_SPEED", "训练速度 +%d%%"},
    {"TID_VIP_SAY_CHAT", "聊天中彩色名字"},
    {"TID_VIP_SAY_ENERGY", "每天额外 %d 点体力"},
    {"TID_PLAYER_INFO", "个人信息"},
    {"TID_EDIT_ICON", "选择头像"},
    {"TID_ATTACK_WIN", "进攻胜利"},
    {"TID_DEFEND_WIN", "防守胜利"},
    {"TID_RECENT_PREVENT", "最近防住"},
    {"TID_RECENT_GET", "最近掠夺"},
    {"TID_PERSON_LEVEL", "等级"},
    {"TID_PERSON_CAMP", "阵营"},
    {"TID_ACCOUNT", "账号"},
    {"TID_PERSON_INVIT_NUM", "邀请码"},
    {"TID_PERSON_INPUT_INVIT", "好友的邀请码"},
    {"TID_PERSON_INPUT_INVIT_NUM", "输入邀请码"},
    {"TID_MAN_NAME", "人类"},
    {"TID_ORC_NAME", "兽人"},
    {"TID_INVITE_CODE_NULL", "请先输入邀请码"},
    {"TID_USE_INVITE_OK", "邀请码已使用"},
    {"TID_BTN_OK", "确定"},
};

// The profile's bar colours (the dialogs' sheet): the bar green over its grey groove.
struct ProfileSample {
    static constexpr float kBarX = 700, kBarY = 360, kBarWidth = 300, kBarHeight = 30;
};

std::string profileLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    const float px = w / 2 - 450;
    auto line = [](const char* name, const char* value, float y) {
        return image(name, "dlg_grey.png", 460, y, 360, 34, 0.5f, 0.5f, {text(value, 180, 17, "", 20)});
    };
    auto loading = [](float x, float y) {
        return panel("bg_loading", x, y, ProfileSample::kBarWidth, ProfileSample::kBarHeight,
                     {text("vip_cur", -50, 15, "", 20), text("vip_next", ProfileSample::kBarWidth + 50, 15, "", 20),
                      widget("LoadingBar", place("loading", ProfileSample::kBarWidth / 2, 15, ProfileSample::kBarWidth,
                                                 ProfileSample::kBarHeight) +
                                               ", \"scale9Enable\": true, \"textureData\": " +
                                               frameImage("dlg_green.png", kDialogSheet) +
                                               ", \"direction\": 0, \"percent\": 0"),
                      text("num", ProfileSample::kBarWidth / 2, 15, "", 20)},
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
                              image("image_press", "dlg_gem.png", 80, 25, 150, 44)}));
    }
    const std::vector<std::string> children = {
        widget("Panel", place("MainPanel", 0, 0, w, h) +
                            ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 10, \"bgColorG\": 10, "
                            "\"bgColorB\": 20, \"bgColorOpacity\": 200"),
        text("title", w / 2, h - 40, "", 32),
        button("Button_Close", "dlg_red.png", w - 60, h - 50, 50, 50, "X"),
        button("Button_Back", "dlg_grey.png", 60, h - 50, 50, 50, "<"),
        image("Image_Vip_Lv", "dlg_gem.png", px + 860, h - 130, 50, 50),
        panel("Player_Bg", px, h - 100, 900, 40, {text("title", 450, 20, "", 26)}, 40, 60, 160),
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
                loading(ProfileSample::kBarX - px, ProfileSample::kBarY - (h - 330))}),
        widget("Panel", place("InfoPage", px, 20, 900, 260) +
                            ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 40, \"bgColorG\": 70, "
                            "\"bgColorB\": 90, \"bgColorOpacity\": 255",
               {text("Label_Lv", 120, 230, "", 20), line("Image_Line_One", "Label_Lv_Num", 230),
                text("Label_Camp", 120, 190, "", 20), line("Image_Line_Two", "Label_Camp_Name", 190),
                text("Label_User_Id", 120, 150, "", 20), line("Image_Line_There", "Label_User_Id_Num", 150),
                text("Label_Invite", 120, 110, "", 20), line("Image_Line_Four", "Label_Invite_Num", 110),
                text("Label_Enter_Invite", 120, 50, "", 20),
                image("Image_Invite_Bg", "dlg_grey.png", 460, 50, 360, 40, 0.5f, 0.5f,
                      {widget("TextField", place("Text_Invite", 180, 20, 340, 34) +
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
                button("VipCancelButton", "dlg_red.png", 860, h - 165, 40, 40, "X"),
                image("Image_Vip", "dlg_gem.png", 80, h - 215, 60, 60), text("tips", 450, h - 270, "", 20),
                panel("bg_vip", 10, 10, 880, 340,
                      [&] {
                          std::vector<std::string> page = {text("tip", 440, 320, "", 24), text("say", 500, 200, "", 22)};
                          page.insert(page.end(), tabs.begin(), tabs.end());
                          return page;
                      }(),
                      50, 35, 70),
                widget("ListView", place("List_Vip_Privilege", 220, 20, 640, 300) + ", \"direction\": 1, \"colorType\": 0"),
                loading(260, h - 230)}),
    };
    return layout(d, "\"colorType\": 0, \"backGroundImageData\": null", children);
}
