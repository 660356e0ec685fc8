/*
 * Builds what the player screens need to run in a test: five layouts as flat tables of widgets,
 * the texts, a generated VIP file, and a test class that puts them in place. A row names its
 * parent as a string, empty at the top level, and in each table a parent stands before its
 * children. PlayerScreenTest::SetUp writes the profile, other-player and achievement layouts, the
 * texts and the VIP file after the base class has set up; the visit and guild view layouts are not
 * written there. Each screen has its own colour struct, so a test can compare a pixel with the
 * constant the layout used.
 */
#pragma once

// The name tables of the players' screens for the screen harness (the profile with its
// VIP page, ...), their text ids and a small VIP file, every widget the code looks up
// by its exact name.

#include <string>
#include <vector>

#include "src/app/AppGame.h"
#include "tests/support/ShellScreens.h"
#include "wren/ui/Button.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace skyfort::test {

// A VIP file of `levels` levels, level i (from 1) needing thresholds[i - 1] gems, with
// the privilege lines of each level given as (content, num or -1).
struct VipLine {
    // Goes into the XML as it is, with no escaping, so it has to be free of quotes, ampersands and
    // angle brackets. The text ids used in SetUp are.
    const char* content;
    // With -1 the num attribute is left out altogether, while 0 is written as num="0"; a line
    // whose number really is -1 cannot be expressed.
    int num = -1;
};
// The outer index of `lines` is the level less one, as for the thresholds. With thresholds {100,
// 500} and one list of lines, the first privilege gets gems 100, texture vip1 and those lines, and
// the second gets gems 500, texture vip2 and no lines. Empty thresholds give a vip element without
// levels.
inline std::string vipFile(const std::vector<int>& thresholds, const std::vector<std::vector<VipLine>>& lines = {}) {
    std::string xml = "<?xml version=\"1.0\"?>\n<vip>\n";
    for (size_t i = 0; i < thresholds.size(); ++i) {
        xml += "  <privilege gems=\"" + std::to_string(thresholds[i]) + "\" dollars=\"9.99\" texture=\"vip" +
               std::to_string(i + 1) + "\">\n";
        // `lines` may be shorter than the thresholds, and is empty by default, so a level past its
        // end has no say elements. Lists beyond the last threshold are never reached.
        if (i < lines.size()) {
            for (const VipLine& line : lines[i]) {
                // The first literal is made a std::string because two plain C strings cannot be
                // joined with +.
                xml += std::string("    <say content=\"") + line.content + "\"";
                if (line.num != -1) xml += " num=\"" + std::to_string(line.num) + "\"";
                xml += "/>\n";
            }
        }
        xml += "  </privilege>\n";
    }
    return xml + "</vip>\n";
}

// The colours tell areas apart rather than single widgets. kButton also paints images such as
// Image_Vip and Image_Guild_Flag, and kPanel paints both InfoPage and the icon chooser, so a pixel
// of either colour does not by itself say which of them is in front.
struct ProfileColours {
    static constexpr Rgb kMain{25, 25, 35};
    static constexpr Rgb kPanel{60, 70, 110};
    // The bar has the size of the bg_loading panel it belongs to, 300 by 40, and its position 150,
    // 20 is the middle of that panel. kBar and kBarBack therefore have to stay different for the
    // filled part to be told from the rest.
    static constexpr Rgb kBar{60, 200, 90};
    static constexpr Rgb kBarBack{40, 40, 40};
    static constexpr Rgb kButton{200, 150, 40};
    static constexpr Rgb kHead{150, 90, 200};
    // VipPage starts at 100, 40 like InfoPage and the icon chooser and overlaps both. A colour of
    // its own lets a pixel there show whether the VIP page is the one in view.
    static constexpr Rgb kVipPage{90, 40, 40};
    static constexpr Rgb kPressed{230, 230, 60};
};

// "PlayerInfoState.ejson": the profile's panels, the icon chooser with a row of five
// cells, and the VIP page with its five tabs.
inline const FixtureLayout& profileLayout() {
    using C = ProfileColours;
    // The lambda below captures this local by reference. That holds because the lambda is called
    // on the spot, while the local is alive, and the rows keep no link to it once they are built.
    const Rgb white{255, 255, 255};
    // Built on the first call and kept for the rest of the program, so the reference returned
    // stays valid and later calls cost nothing. The lambda is there because the numbered rows are
    // added in loops, which a plain initialiser list cannot do.
    static const FixtureLayout rows = [&] {
        FixtureLayout r = {
            {"MainPanel", Kind::Panel, "", 0, 0, 1136, 640, C::kMain},
            {"title", Kind::Label, "", 568, 620, 0, 0, white, "title"},
            {"Button_Close", Kind::Button, "", 1100, 600, 50, 50, C::kButton},
            {"Button_Back", Kind::Button, "", 40, 600, 50, 50, C::kButton},
            {"Image_Vip_Lv", Kind::Image, "", 1000, 600, 40, 40, C::kButton},
            {"Player_Bg", Kind::Panel, "", 100, 560, 936, 30, C::kPanel},
            {"title", Kind::Label, "Player_Bg", 468, 15, 0, 0, white, "title"},
            {"Image_Player_Bg", Kind::Panel, "", 100, 330, 936, 220, C::kPanel},
            {"Label_User_Name", Kind::Label, "Image_Player_Bg", 200, 200, 0, 0, white, "name"},
            {"Image_Guild_Flag", Kind::Image, "Image_Player_Bg", 400, 200, 30, 30, C::kButton},
            {"Label_Guild_Name", Kind::Label, "Image_Player_Bg", 500, 200, 0, 0, white, "guild"},
            {"Label_Pt", Kind::Label, "Image_Player_Bg", 650, 200, 0, 0, white, "post"},
            {"Image_Player_Head", Kind::Image, "Image_Player_Bg", 60, 160, 80, 80, C::kHead},
            {"Image_Vip", Kind::Image, "Image_Player_Bg", 160, 160, 40, 40, C::kButton},
            {"Label_Attack", Kind::Label, "Image_Player_Bg", 300, 150, 0, 0, white, "a"},
            {"Label_Defend", Kind::Label, "Image_Player_Bg", 300, 120, 0, 0, white, "d"},
            {"Label_Recent_Prevent", Kind::Label, "Image_Player_Bg", 300, 90, 0, 0, white, "p"},
            {"Label_Recent_Get", Kind::Label, "Image_Player_Bg", 300, 60, 0, 0, white, "g"},
            {"Label_Attack_Num", Kind::Label, "Image_Player_Bg", 500, 150, 0, 0, white, "0"},
            {"Label_Defend_Num", Kind::Label, "Image_Player_Bg", 500, 120, 0, 0, white, "0"},
            {"Label_Prevent_Num", Kind::Label, "Image_Player_Bg", 500, 90, 0, 0, white, "0"},
            {"Label_Get_Num", Kind::Label, "Image_Player_Bg", 500, 60, 0, 0, white, "0"},
            {"bg_loading", Kind::Panel, "Image_Player_Bg", 600, 20, 300, 40, C::kBarBack},
            {"vip_cur", Kind::Label, "bg_loading", -40, 20, 0, 0, white, "cur"},
            {"vip_next", Kind::Label, "bg_loading", 340, 20, 0, 0, white, "next"},
            {"loading", Kind::Bar, "bg_loading", 150, 20, 300, 40, C::kBar},
            {"num", Kind::Label, "bg_loading", 150, 20, 0, 0, white, "num"},
            {"InfoPage", Kind::Panel, "", 100, 40, 936, 280, C::kPanel},
            {"Image_Line_One", Kind::Image, "InfoPage", 300, 250, 400, 30, C::kPanel},
            {"Label_Lv_Num", Kind::Label, "Image_Line_One", 300, 15, 0, 0, white, "lv"},
            {"Image_Line_Two", Kind::Image, "InfoPage", 300, 210, 400, 30, C::kPanel},
            {"Label_Camp_Name", Kind::Label, "Image_Line_Two", 300, 15, 0, 0, white, "camp"},
            {"Image_Line_There", Kind::Image, "InfoPage", 300, 170, 400, 30, C::kPanel},
            {"Label_User_Id_Num", Kind::Label, "Image_Line_There", 300, 15, 0, 0, white, "id"},
            {"Image_Line_Four", Kind::Image, "InfoPage", 300, 130, 400, 30, C::kPanel},
            {"Label_Invite_Num", Kind::Label, "Image_Line_Four", 300, 15, 0, 0, white, "code"},
            {"Label_Lv", Kind::Label, "InfoPage", 60, 250, 0, 0, white, "l"},
            {"Label_Camp", Kind::Label, "InfoPage", 60, 210, 0, 0, white, "c"},
            {"Label_User_Id", Kind::Label, "InfoPage", 60, 170, 0, 0, white, "u"},
            {"Label_Invite", Kind::Label, "InfoPage", 60, 130, 0, 0, white, "i"},
            {"Label_Enter_Invite", Kind::Label, "InfoPage", 60, 60, 0, 0, white, "e"},
            {"Image_Invite_Bg", Kind::Image, "InfoPage", 400, 60, 300, 40, C::kBarBack},
            {"Text_Invite", Kind::Field, "Image_Invite_Bg", 150, 20, 280, 30, white, ""},
            {"Button_Sure_Invite", Kind::Button, "InfoPage", 700, 60, 120, 40, C::kButton},
            {"Image_Choice_Icon_Bg", Kind::Panel, "", 100, 40, 936, 500, C::kPanel},
            {"List_Head_Icon", Kind::List, "Image_Choice_Icon_Bg", 20, 20, 600, 400},
            {"Image_Cur_Icon", Kind::Image, "Image_Choice_Icon_Bg", 800, 300, 100, 100, C::kHead},
            {"Button_Sure_Icon", Kind::Button, "Image_Choice_Icon_Bg", 800, 100, 120, 50, C::kButton},
            {"Panel_Cell", Kind::Panel, "Image_Choice_Icon_Bg", 0, 0, 600, 110, C::kPanel},
        };
        // The numbers in the names start at 1, not 0: Image_bg1 to Image_bg5, each with its
        // Image_head of the same number. A loop from 0 would shift both the names and the
        // positions.
        for (int i = 1; i <= 5; ++i) {
            const std::string cell = "Image_bg" + std::to_string(i);
            // The x positions are 60, 180, 300, 420 and 540. A step of 120 for cells 100 wide
            // leaves 20 between neighbours, and the five fit the 600 of Panel_Cell.
            r.push_back({cell, Kind::Image, "Panel_Cell", 60.0f + 120 * (i - 1), 55, 100, 100, C::kBarBack});
            // The parent is the cell pushed just before, and 50, 50 is the middle of its 100 by
            // 100.
            r.push_back({"Image_head" + std::to_string(i), Kind::Image, cell, 50, 50, 80, 80, C::kHead});
        }
        // This page uses names the profile already has: title, Image_Vip, bg_loading, vip_cur,
        // vip_next, loading and num. A row's parent is given by name alone, so bg_loading by
        // itself is ambiguous. In both parts its children follow their own bg_loading directly;
        // rows moved away from it would no longer show which one they belong to.
        const FixtureLayout vip = {
            {"VipPage", Kind::Panel, "", 100, 40, 936, 560, C::kVipPage},
            {"title", Kind::Label, "VipPage", 468, 540, 0, 0, white, "title"},
            {"recharge", Kind::Button, "VipPage", 800, 500, 120, 40, C::kButton},
            {"VipReturn", Kind::Button, "VipPage", 40, 520, 50, 40, C::kButton},
            {"VipCancelButton", Kind::Button, "VipPage", 900, 540, 40, 40, C::kButton},
            {"Image_Vip", Kind::Image, "VipPage", 100, 460, 60, 60, C::kButton},
            {"tips", Kind::Label, "VipPage", 468, 420, 600, 30, {220, 220, 120}, "tips"},
            {"List_Vip_Privilege", Kind::List, "VipPage", 300, 20, 600, 300},
            {"bg_vip", Kind::Panel, "VipPage", 20, 20, 900, 380, C::kPanel},
            {"tip", Kind::Label, "bg_vip", 450, 360, 0, 0, white, "tip"},
            {"say", Kind::Label, "bg_vip", 300, 200, 0, 0, {200, 200, 255}, "say"},
            {"bg_loading", Kind::Panel, "VipPage", 300, 460, 300, 40, C::kBarBack},
            {"vip_cur", Kind::Label, "bg_loading", -40, 20, 0, 0, white, "cur"},
            {"vip_next", Kind::Label, "bg_loading", 340, 20, 0, 0, white, "next"},
            {"loading", Kind::Bar, "bg_loading", 150, 20, 300, 40, C::kBar},
            {"num", Kind::Label, "bg_loading", 150, 20, 0, 0, white, "num"},
        };
        // The VIP rows go in before the tab loop because the tabs hang on bg_vip, which is one of
        // them. Appending them later would put children before their parent.
        r.insert(r.end(), vip.begin(), vip.end());
        for (int i = 1; i <= 5; ++i) {
            const std::string layer = "bt_layer_vip_" + std::to_string(i);
            // The y positions go down from the first tab: 260, 200, 140, 80 and 20. With a step of
            // 60 and a height of 50 there are 10 between two tabs, and the last one still lies
            // within bg_vip.
            r.push_back({layer, Kind::Panel, "bg_vip", 20, 320.0f - 60 * i, 200, 50, C::kPanel});
            // Every tab button is called bt_vip, so the name alone finds no particular one. What
            // differs is the layer it sits in, bt_layer_vip_1 to bt_layer_vip_5, and the tag.
            FixtureWidget tab{"bt_vip", Kind::Button, layer, 100, 25, 180, 44, C::kButton};
            // The tag is the level, counted from 1 like the layer's name. It is set on a named
            // widget before the push because the row form used elsewhere in these tables does not
            // give a tag.
            tab.tag = i;
            r.push_back(tab);
            // It has the position and size of the button in the same layer, so where it is drawn
            // it takes the button's place, and kPressed against kButton tells the two states
            // apart.
            r.push_back({"image_press", Kind::Image, layer, 100, 25, 180, 44, C::kPressed, "", false});
        }
        return r;
    }();
    return rows;
}

// As in the profile, kButton paints the head, guild, ring and flag images besides the buttons.
// kPanel paints the title strip, the information panel and the achievement row, and
// Loading_Achievement_Bg as well, so that bar has the same colour as the row it lies on.
struct OtherProfileColours {
    static constexpr Rgb kCover{15, 15, 25};
    static constexpr Rgb kPanel{50, 80, 100};
    static constexpr Rgb kButton{200, 150, 40};
    static constexpr Rgb kBar{60, 200, 90};
};

// "OtherPlayerInfo.ejson": the dimmed cover, the buttons, the information panel with
// the guild line above the trophies, and the achievement row template.
inline const FixtureLayout& otherProfileLayout() {
    using C = OtherProfileColours;
    const Rgb white{255, 255, 255};
    // Label_Pt and Label_pt are two widgets whose names differ only in case, so a lookup that
    // ignored case would mix them up. Image_Achievement_Cell is a panel in spite of its name.
    // Loading_Achievement and Loading_Achievement_Bg cover the same rectangle and differ in colour
    // only, with the text 0/0 of Label_Loading at the same point. The guild line is at y 150 and
    // the ring at 100, y counting upwards.
    static const FixtureLayout rows = {
        {"OtherPlayer_Panel", Kind::Panel, "", 0, 0, 1136, 640, C::kCover},
        {"Button_Exit", Kind::Button, "", 1100, 600, 50, 50, C::kButton},
        {"Button_Back", Kind::Button, "", 40, 600, 50, 50, C::kButton},
        {"Button_Check_Guild", Kind::Button, "", 900, 100, 140, 50, C::kButton},
        {"Image_Player_Head", Kind::Image, "", 150, 500, 80, 80, C::kButton},
        {"Label_Invite_Num", Kind::Label, "", 400, 60, 0, 0, white, "code"},
        {"Label_Pt", Kind::Label, "", 600, 500, 0, 0, white, "post"},
        {"Label_pt", Kind::Label, "", 700, 500, 0, 0, white, "pt"},
        {"Image_Bg", Kind::Panel, "", 100, 580, 936, 40, C::kPanel},
        {"Label_Title", Kind::Label, "Image_Bg", 468, 20, 0, 0, white, "title"},
        {"Image_Playerinfo_Bg", Kind::Panel, "", 100, 300, 500, 260, C::kPanel},
        {"Label_Attack_Win", Kind::Label, "Image_Playerinfo_Bg", 300, 200, 0, 0, white, "a"},
        {"Label_Defend_Win", Kind::Label, "Image_Playerinfo_Bg", 300, 170, 0, 0, white, "d"},
        {"Label_Recent_Prevent", Kind::Label, "Image_Playerinfo_Bg", 300, 140, 0, 0, white, "p"},
        {"Label_Recent_Get", Kind::Label, "Image_Playerinfo_Bg", 300, 110, 0, 0, white, "g"},
        {"Label_Attack_Num", Kind::Label, "Image_Playerinfo_Bg", 450, 200, 0, 0, white, "0"},
        {"Label_Defend_Num", Kind::Label, "Image_Playerinfo_Bg", 450, 170, 0, 0, white, "0"},
        {"Label_Prevent_Num", Kind::Label, "Image_Playerinfo_Bg", 450, 140, 0, 0, white, "0"},
        {"Label_Get_Num", Kind::Label, "Image_Playerinfo_Bg", 450, 110, 0, 0, white, "0"},
        {"Label_Lv", Kind::Label, "Image_Playerinfo_Bg", 60, 240, 0, 0, white, "lv"},
        {"Label_User_Name", Kind::Label, "Image_Playerinfo_Bg", 150, 240, 0, 0, white, "name"},
        {"Label_Camp_Name", Kind::Label, "Image_Playerinfo_Bg", 150, 210, 0, 0, white, "camp"},
        {"Label_User_Id", Kind::Label, "Image_Playerinfo_Bg", 150, 180, 0, 0, white, "id"},
        {"Label_Guild_Name", Kind::Label, "Image_Playerinfo_Bg", 150, 150, 0, 0, white, "guild"},
        {"Image_Guild_Name", Kind::Image, "Image_Playerinfo_Bg", 60, 150, 30, 30, C::kButton},
        {"Image_Ring", Kind::Image, "Image_Playerinfo_Bg", 60, 100, 30, 30, C::kButton},
        {"Label_Ring", Kind::Label, "Image_Ring", 60, 15, 0, 0, white, "ring"},
        {"Label_Camp", Kind::Label, "Image_Playerinfo_Bg", 100, 60, 0, 0, white, "c"},
        {"Label_User", Kind::Label, "Image_Playerinfo_Bg", 100, 40, 0, 0, white, "u"},
        {"Label_Invite", Kind::Label, "Image_Playerinfo_Bg", 100, 20, 0, 0, white, "i"},
        {"List_Achievement", Kind::List, "", 620, 150, 500, 400},
        {"Image_Achievement_Cell", Kind::Panel, "", 620, 40, 500, 80, C::kPanel},
        {"Label_Achievement_Name", Kind::Label, "Image_Achievement_Cell", 100, 60, 0, 0, white, "n"},
        {"Label_Achievement_Condition", Kind::Label, "Image_Achievement_Cell", 300, 60, 0, 0, white, "c"},
        {"Label_Loading", Kind::Label, "Image_Achievement_Cell", 250, 20, 0, 0, white, "0/0"},
        {"flag", Kind::Image, "Image_Achievement_Cell", 460, 40, 30, 30, C::kButton, "", false},
        {"Loading_Achievement", Kind::Bar, "Image_Achievement_Cell", 250, 20, 300, 20, C::kBar},
        {"Loading_Achievement_Bg", Kind::Bar, "Image_Achievement_Cell", 250, 20, 300, 20, C::kPanel},
    };
    return rows;
}

// There is no cover colour here, unlike in the other structs, since this layout has no panel that
// fills the screen.
struct VisitColours {
    static constexpr Rgb kPanel{40, 60, 90};
    static constexpr Rgb kButton{200, 150, 40};
    // The two store bars are the same size, 200 by 10, and stand one above the other. With a
    // colour each, a pixel shows which store it belongs to; with one colour, swapped bars would
    // look right.
    static constexpr Rgb kSpring{90, 60, 200};
    static constexpr Rgb kCrystal{200, 60, 160};
};

// "LookPlayerState.ejson", the base view's and the remains screen's: the owner's
// panel with the guild line above the trophies and the two stores, the world map's
// buttons, "Pick_All" and the confirmation button. The root is not coloured: the base
// shows through.
inline const FixtureLayout& visitLayout() {
    using C = VisitColours;
    const Rgb white{255, 255, 255};
    // Two labels are called name, one in Button_Return and one in Button_Attack, so they have to
    // be looked up from their button and not from the root. Each store takes 40 of height: the
    // spring has its texts at y 80 and its bar at 65, the crystal its texts at 40 and its bar at
    // 25. The three buttons at y 60 stand at x 600, 800 and 1000, and being 160 wide they do not
    // touch.
    static const FixtureLayout rows = {
        {"Panel_Player_Info", Kind::Panel, "", 10, 400, 420, 230, C::kPanel},
        {"Image_Info", Kind::Image, "Panel_Player_Info", 30, 200, 40, 40, C::kButton},
        {"Label_Name", Kind::Label, "Panel_Player_Info", 150, 200, 0, 0, white, "name"},
        {"Label_Lv", Kind::Label, "Panel_Player_Info", 300, 200, 0, 0, white, "lv"},
        {"Label_Guild_Name", Kind::Label, "Panel_Player_Info", 150, 160, 0, 0, white, "guild"},
        {"Image_Guild_Icon", Kind::Image, "Panel_Player_Info", 60, 160, 30, 30, C::kButton},
        {"Image_Ring_Bg", Kind::Image, "Panel_Player_Info", 60, 120, 30, 30, C::kButton},
        {"Label_Ring_Num", Kind::Label, "Panel_Player_Info", 150, 120, 0, 0, white, "ring"},
        {"Button_Go_Home", Kind::Button, "Panel_Player_Info", 360, 40, 100, 50, C::kButton},
        {"Label_Go_Home", Kind::Label, "Button_Go_Home", 50, 25, 0, 0, white, "home"},
        {"Label_Magic_Spring", Kind::Label, "Panel_Player_Info", 100, 80, 0, 0, white, "spring"},
        {"Label_Cur_Spring_Num", Kind::Label, "Panel_Player_Info", 250, 80, 0, 0, white, "0"},
        {"ProgressBar_Spring", Kind::Bar, "Panel_Player_Info", 150, 65, 200, 10, C::kSpring},
        {"Label_Crystal", Kind::Label, "Panel_Player_Info", 100, 40, 0, 0, white, "crystal"},
        {"Label_Cur_Num", Kind::Label, "Panel_Player_Info", 250, 40, 0, 0, white, "0"},
        {"ProgressBar_Cry", Kind::Bar, "Panel_Player_Info", 150, 25, 200, 10, C::kCrystal},
        {"Button_Return", Kind::Button, "", 1000, 60, 160, 60, C::kButton},
        {"name", Kind::Label, "Button_Return", 80, 30, 0, 0, white, "return"},
        {"Button_Attack", Kind::Button, "", 1000, 160, 160, 60, C::kButton},
        {"name", Kind::Label, "Button_Attack", 80, 40, 0, 0, white, "attack"},
        {"label", Kind::Label, "Button_Attack", 80, 15, 0, 0, white, "cost"},
        {"Pick_All", Kind::Button, "", 800, 60, 160, 60, C::kButton},
        {"Button_accept_ring", Kind::Button, "", 600, 60, 160, 60, C::kButton, "", false},
    };
    return rows;
}

// kCover also paints bg_loading, the strip under the bar of a row, so the unfilled part of a bar
// has the colour of the cover and not that of the window.
struct AchievementColours {
    static constexpr Rgb kCover{20, 20, 20};
    static constexpr Rgb kWindow{70, 60, 40};
    static constexpr Rgb kButton{200, 150, 40};
    static constexpr Rgb kBar{60, 200, 90};
};

// "AchievementState.ejson": the cover, the buttons, and the window with the list and
// the two row templates.
inline const FixtureLayout& achievementLayout() {
    using C = AchievementColours;
    const Rgb white{255, 255, 255};
    // The templates cell and vip_cell lie on the same spot of the window, both 880 by 100, so they
    // cover each other for as long as both are shown. A list of 896 by 500 takes a row's width
    // with 16 to spare and five rows in height. The texts tmpl are markers: a label in a row that
    // still reads tmpl has not been filled in.
    static const FixtureLayout rows = {
        {"main_cover", Kind::Panel, "", 0, 0, 1136, 640, C::kCover},
        {"title", Kind::Label, "", 568, 620, 0, 0, white, "title"},
        {"exit", Kind::Button, "", 1100, 600, 50, 50, C::kButton},
        {"return", Kind::Button, "", 40, 600, 50, 50, C::kButton},
        {"window", Kind::Panel, "", 100, 40, 936, 540, C::kWindow},
        {"list", Kind::List, "window", 20, 20, 896, 500},
        {"cell", Kind::Panel, "window", 0, 0, 880, 100, C::kWindow},
        {"name", Kind::Label, "cell", 100, 80, 0, 0, white, "tmpl"},
        {"condition", Kind::Label, "cell", 300, 80, 0, 0, white, "tmpl"},
        {"Achieve_finish", Kind::Image, "cell", 700, 50, 60, 60, C::kButton},
        {"btn_accept", Kind::Button, "cell", 800, 50, 100, 50, C::kButton},
        {"schedule", Kind::Label, "cell", 300, 20, 0, 0, white, "tmpl"},
        {"award_bg", Kind::Image, "cell", 550, 50, 160, 40, C::kButton},
        {"award", Kind::Label, "cell", 550, 50, 0, 0, white, "tmpl"},
        {"bg_loading", Kind::Image, "cell", 300, 40, 200, 16, C::kCover},
        {"loading", Kind::Bar, "cell", 300, 40, 200, 16, C::kBar},
        {"vip_cell", Kind::Panel, "window", 0, 0, 880, 100, C::kWindow},
        {"Image_vip_lv", Kind::Image, "vip_cell", 60, 50, 60, 60, C::kButton},
        {"Label_package", Kind::Label, "vip_cell", 200, 80, 0, 0, white, "pkg"},
        {"label_shiled", Kind::Label, "vip_cell", 200, 40, 0, 0, white, "shield"},
        {"shiled_num", Kind::Label, "vip_cell", 350, 40, 0, 0, white, "0"},
        {"crystal", Kind::Label, "vip_cell", 500, 40, 0, 0, white, "0"},
        {"magicspring", Kind::Label, "vip_cell", 600, 40, 0, 0, white, "0"},
        {"btn_vip_accept", Kind::Button, "vip_cell", 800, 50, 100, 50, C::kButton},
    };
    return rows;
}

// kCover paints the member menu as well as the cover, and kWindow the row template and the table's
// place as well as the window. A pixel of either does not tell these apart.
struct GuildViewColours {
    static constexpr Rgb kCover{15, 20, 15};
    static constexpr Rgb kWindow{50, 80, 50};
    static constexpr Rgb kButton{200, 150, 40};
    // Used for bg_cell_select_left alone, so finding this colour means that a row's selection mark
    // is drawn.
    static constexpr Rgb kMark{240, 240, 90};
};

// "GuildViewState.ejson": the cover, the buttons, the member menu, and the window with
// the guild's values, the action button, the table's place and the row template.
inline const FixtureLayout& guildViewLayout() {
    using C = GuildViewColours;
    const Rgb white{255, 255, 255};
    // Names are matched exactly, so odd spellings such as ring_um in the window, ring_num in the
    // row and Image_Aroow must stay as they are. label_ring occurs twice, in the window and in the
    // row, and has to be looked up from the right parent. At 80 a row, the 440 of table_size holds
    // five rows and half of a sixth. The menu hangs on the root and not on the window, so its
    // position is not relative to the window.
    static const FixtureLayout rows = {
        {"main_cover", Kind::Panel, "", 0, 0, 1136, 640, C::kCover},
        {"title", Kind::Label, "", 568, 620, 0, 0, white, "title"},
        {"exit", Kind::Button, "", 1100, 600, 50, 50, C::kButton},
        {"return", Kind::Button, "", 40, 600, 50, 50, C::kButton},
        {"window", Kind::Panel, "", 60, 20, 1016, 560, C::kWindow},
        {"guild_name", Kind::Label, "window", 150, 530, 0, 0, white, "name"},
        {"guild_icon", Kind::Image, "window", 40, 530, 40, 40, C::kButton},
        {"label_ring", Kind::Label, "window", 300, 530, 0, 0, white, "r"},
        {"ring_um", Kind::Label, "window", 400, 530, 0, 0, white, "0"},
        {"label_guild_member", Kind::Label, "window", 500, 530, 0, 0, white, "m"},
        {"member_num", Kind::Label, "window", 600, 530, 0, 0, white, "0"},
        {"label_need_ring", Kind::Label, "window", 700, 530, 0, 0, white, "n"},
        {"need_ring_num", Kind::Label, "window", 800, 530, 0, 0, white, "0"},
        {"label_guild_type", Kind::Label, "window", 300, 490, 0, 0, white, "t"},
        {"guild_type", Kind::Label, "window", 400, 490, 0, 0, white, "tmpl"},
        {"ad", Kind::Label, "window", 600, 490, 0, 0, white, "ad"},
        {"btn", Kind::Button, "window", 900, 490, 160, 50, C::kButton, "tmpl"},
        {"table_size", Kind::Panel, "window", 20, 20, 976, 440, C::kWindow},
        {"cell", Kind::Panel, "window", 0, 0, 976, 80, C::kWindow},
        {"bg_cell_select_left", Kind::Image, "cell", 20, 40, 20, 60, C::kMark},
        {"grade_icon", Kind::Image, "cell", 60, 40, 40, 40, C::kButton},
        {"grade", Kind::Label, "cell", 60, 40, 0, 0, white, "0"},
        {"name", Kind::Label, "cell", 200, 40, 0, 0, white, "name"},
        {"career", Kind::Label, "cell", 350, 40, 0, 0, white, "post"},
        {"label_donate", Kind::Label, "cell", 450, 60, 0, 0, white, "d"},
        {"donate_num", Kind::Label, "cell", 450, 20, 0, 0, white, "0"},
        {"label_accept", Kind::Label, "cell", 550, 60, 0, 0, white, "a"},
        {"accept_num", Kind::Label, "cell", 550, 20, 0, 0, white, "0"},
        {"label_grade", Kind::Label, "cell", 650, 60, 0, 0, white, "g"},
        {"grade_num", Kind::Label, "cell", 650, 20, 0, 0, white, "0"},
        {"label_ring", Kind::Label, "cell", 750, 60, 0, 0, white, "r"},
        {"ring_num", Kind::Label, "cell", 750, 20, 0, 0, white, "0"},
        {"Image_Menu", Kind::Image, "", 500, 300, 160, 120, C::kCover},
        {"Button_Details", Kind::Button, "Image_Menu", 80, 90, 140, 40, C::kButton},
        {"Button_Visit", Kind::Button, "Image_Menu", 80, 30, 140, 40, C::kButton},
        {"Image_Aroow", Kind::Image, "Image_Menu", -10, 60, 20, 20, C::kButton},
    };
    return rows;
}

inline LanguageTexts playerTexts() {
    // The second string of an entry is a printf-style format, and its placeholders must agree in
    // number and type with what the screen passes. VIP_LINE_PERCENT with 20 reads +20%, the
    // doubled percent sign giving one, and TID_VIP_BUY_TIP with 400 and 2 reads 400,2. Keeping the
    // numbers in the texts lets a test read them back from a label. The three VIP_LINE ids are the
    // ones SetUp puts into the VIP file, so a rename has to be made in both places.
    return identityTexts({{"TID_VIP", "%d"},
                          {"TID_VIP_PRIVILEGE", "%d"},
                          {"TID_VIP_BUY_TIP", "%d,%d"},
                          {"TID_VIP_TITLE"},
                          {"TID_RECHARGE"},
                          {"TID_PLAYER_INFO"},
                          {"TID_EDIT_ICON"},
                          {"TID_ATTACK_WIN"},
                          {"TID_DEFEND_WIN"},
                          {"TID_RECENT_PREVENT"},
                          {"TID_RECENT_GET"},
                          {"TID_PERSON_LEVEL"},
                          {"TID_PERSON_CAMP"},
                          {"TID_ACCOUNT"},
                          {"TID_PERSON_INVIT_NUM"},
                          {"TID_PERSON_INPUT_INVIT"},
                          {"TID_PERSON_INPUT_INVIT_NUM"},
                          {"TID_MAN_NAME"},
                          {"TID_ORC_NAME"},
                          {"TID_INVITE_CODE_NULL"},
                          {"TID_USE_INVITE_OK"},
                          {"VIP_LINE_PERCENT", "+%d%%"},
                          {"VIP_LINE_MORE", "%d more"},
                          {"VIP_LINE_PLAIN"},
                          {"TID_OTHER_PLAYERINFO"},
                          {"TID_DONATE"},
                          {"TID_ACCEPT_SOLIDER"},
                          {"TID_LOOK_GUILD"},
                          {"TID_GO_HOME"},
                          {"TID_GO_LAND"},
                          {"TID_ATTACK_SINGLEBATTLE"},
                          {"TID_COST_STRENGTH", "%d"},
                          {"TID_MAX_STORE_FMT", "%d"},
                          {"TID_FIGHT"},
                          {"TID_ACHIEVEMENT"},
                          {"TID_ACHIEVEMENT_ACCEPT"},
                          {"TID_ACHIEVEMENT_AWARD", "%d %d"},
                          {"TID_SHILEDEX"},
                          {"TID_GIFT_PACKAGE"},
                          {"TID_NOTHING"},
                          {"TID_IS_VIP"},
                          {"TID_TOTAL_RING"},
                          {"TID_GUILD_MEMBER"},
                          {"TID_NEED_RING"},
                          {"TID_GUILD_TYPE"},
                          {"TID_DETAILS_MORE"},
                          {"TID_VISIT_PLAYER"},
                          {"TID_RINGEX"},
                          {"TID_THE_CHAIRMAN_BUSY"},
                          {"TID_EXIT_GUILD"},
                          {"TID_JOIN_GUILD"},
                          {"TID_BTN_APPLY_JOIN_GUILD"},
                          {"TID_RING_NOT_ENOUGH"},
                          {"TID_NOT_HAVA_GUILD_CASTLE"},
                          {"TID_JOIN_GUILD_OK"},
                          {"TID_JOIN_GUILD_FAILED"},
                          {"TID_JOIN_GUILD_MEMBER_TOO"},
                          {"TID_JOIN_GUILD_APPLY_TOO"},
                          {"TID_GUILD_WAIT_PASS"},
                          {"TID_EXIT_GUILD_OK"},
                          {"TID_EXIT_GUILD_FAILD"}});
}

// The home screen at the bottom of the back-key stack: popping to the bottom leaves it.
struct HomeAtBottom : KeyBackListener {
    // Only counts, so a test can see whether a back key got past the popups down to the home
    // screen.
    void onKeyBack() override { ++backs; }
    // Starts at 0 for every test, as GoogleTest makes a new fixture object for each.
    int backs = 0;
};

// The players' screens' layouts, texts and VIP file, before the start-up.
class PlayerScreenTest : public ShellScreenTest {
public:
    // To be called before a popup is opened, as a listener added later would not be at the bottom.
    // The controller is given the address of a member, which is why TearDown takes it out again.
    void pushHomeBottom() { KeyBackController::instance()->addListener(&home_); }
    void TearDown() override {
        // Removed before the base class tears down and before the fixture, with home_ in it, is
        // destroyed; otherwise the controller would keep a pointer to a dead object. This runs for
        // tests that never called pushHomeBottom too.
        KeyBackController::instance()->removeListener(&home_);
        ShellScreenTest::TearDown();
    }
    HomeAtBottom home_;

    void SetUp() override {
        ShellScreenTest::SetUp();
        // A skip or a fatal failure in the base's SetUp returns from that function only, so it has
        // to be asked for here. Without the check the files would be written on top of a set-up
        // that did not finish.
        if (IsSkipped() || HasFatalFailure()) return;
        // The colour passed with each layout is the one of its full-size first panel, so the two
        // agree wherever that panel does not cover.
        writeScreen("PlayerInfoState.ejson", profileLayout(), ProfileColours::kMain);
        writeScreen("OtherPlayerInfo.ejson", otherProfileLayout(), OtherProfileColours::kCover);
        writeScreen("AchievementState.ejson", achievementLayout(), AchievementColours::kCover);
        // The shell's texts and these go out in a single writeLanguage call, the shell's first.
        LanguageTexts texts = shellTexts();
        // Kept in a variable because begin and end must come from the same list; two calls of
        // playerTexts() would give iterators into two different ones.
        const LanguageTexts mine = playerTexts();
        texts.insert(texts.end(), mine.begin(), mine.end());
        writeLanguage(texts);
        // Five thresholds for the five tabs of the VIP page, in rising order. Level 1 has two
        // lines, one with the number 20 and one without a number, level 2 has one with the number
        // 2, and levels 3 to 5 have none, so the file covers filled and empty levels alike.
        writeBundle("datafiles/vip/vip.xml", vipFile({100, 500, 2000, 5000, 10000},
                                                     {{{"VIP_LINE_PERCENT", 20}, {"VIP_LINE_PLAIN"}},
                                                      {{"VIP_LINE_MORE", 2}}}));
    }

    // The engine layer's listeners once removed ones are gone (a dispatch round).
    static size_t userListeners() {
        // Removed listeners leave the count only after a dispatch round, so counting without this
        // would still include them. To see whether a screen left a listener behind, compare the
        // count before it opened with the count after it closed.
        drainEvents();
        kestrel::KestrelPrivate* layer = kestrel::Kestrel::privateInstance();
        // Without an engine layer the answer is 0, the same as for a layer with no listeners.
        return layer ? layer->listenerCount() : 0;
    }
    // The named popup, opened at once.
    template <typename State>
    State* openPopup(const char* name) {
        AppGame::instance()->openState(name, STATE_ACTION_NONE);
        // Null both when no state of that name is found and when the state is of another type than
        // State, so check the result before using it.
        return dynamic_cast<State*>(AppGame::instance()->findState(name));
    }
    // Below `from` (the state's tree when null), the widget itself first.
    static wren::ui::Widget* find(wren::ui::Widget* from, const char* name) {
        return wren::ui::findWidgetByName(from, name);
    }
    static std::string textOf(wren::ui::Widget* w) {
        if (auto* label = dynamic_cast<wren::ui::Text*>(w)) return label->getString();
        if (auto* button = dynamic_cast<wren::ui::Button*>(w)) return button->getTitleText();
        // A null widget ends here too, since dynamic_cast of null gives null. The marker keeps a
        // missing widget, or one that is neither label nor button, apart from a label whose text
        // is empty.
        return "(none)";
    }
};

}  // namespace skyfort::test
