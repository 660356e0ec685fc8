// Writes the game start-up's sample data into the given data folder (the folder that
// holds datafiles/): the loading screen's sprite sheet (datafiles/ui/image/
// LoadingBarState0.plist and .png), the dialogs' sheet of flat-coloured frames
// (datafiles/ui/image/dialogs.plist and .png), the shell widgets' sheet (troop cell,
// selection mark, guild icons: datafiles/ui/image/lists.plist and .png) with the layout
// that shows them (datafiles/ui/sample/shell_lists.ejson), the language texts "ENG"
// and "ZHO" (datafiles/language/*.mlt, every text of the game from the table named on
// the command line, scripts/sample_texts.tsv) and one layout per screen state, the
// system prompt, the message box and the transition curtain in the layout folder of
// each design resolution of datafiles/ui/gui.cfg; with the players' screens' layouts
// and VIP file (player_views_sample.h); the home screen and the battle log with every
// widget they look up, from the home sheet datafiles/ui/image/home.plist; the side
// panels that open beside the home screen as small windows. Built and run by
// make-shell-sample.sh.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sample_lettering.h"
#include "sample_resources.h"
#include "sample_sheet.h"
#include "sample_stars.h"
#include "sample_texts.h"

namespace {

// The game start-up test (tests/src/app/Program_test.cpp) looks for these colours.
// Frames stand apart, each ringed by its own colour, so that a stretched frame
// samples nothing of its neighbours at its edges.
const SheetFrame kFrames[] = {
    {"loading_bg.png", 2, 2, 64, 64, 24, 44, 84},
    {"loading_title.png", 70, 2, 256, 64, 230, 180, 40},
    {"loading_barbg.png", 2, 70, 400, 24, 70, 70, 70},
    {"loading_bar.png", 2, 98, 400, 24, 80, 200, 90},
};
constexpr int kRing = 2;
constexpr int kSheetWidth = 512;
constexpr int kSheetHeight = 128;

// The dialogs' frames, stretched to their widgets' sizes (the dialogs scene's test,
// tests/src/scenes/screens/DialogsScene_test.cpp, looks for these colours).
const SheetFrame kDialogFrames[] = {
    {"dlg_green.png", 2, 2, 16, 16, 40, 130, 60},     {"dlg_red.png", 22, 2, 16, 16, 200, 40, 40},
    {"dlg_gem.png", 42, 2, 16, 16, 180, 130, 30},     {"dlg_grey.png", 62, 2, 16, 16, 120, 120, 120},
    {"dlg_door.png", 82, 2, 16, 16, 110, 80, 40},     {"dlg_sword.png", 102, 2, 16, 16, 200, 200, 210},
    {"dlg_hammer.png", 122, 2, 16, 16, 90, 90, 100},  {"dlg_shield.png", 142, 2, 16, 16, 180, 30, 30},
    // The world map's buttons whose captions the screen hides, each the size it is
    // drawn at, with its symbol (kDialogMarks).
    {"map_home.png", 2, 40, 120, 60, 60, 150, 70},      {"map_mail.png", 126, 40, 90, 60, 110, 110, 120},
    {"map_vip.png", 220, 40, 90, 60, 200, 160, 40},     {"map_daily.png", 314, 40, 80, 60, 110, 110, 120},
    {"map_energy.png", 398, 40, 80, 60, 110, 110, 120}, {"map_campaign.png", 2, 104, 140, 70, 180, 150, 40},
    {"map_plunder.png", 146, 104, 140, 70, 190, 50, 50},
    // The operation bar's and the upgrade's buttons, dark enough for a cost in red (too
    // few) as well as in white.
    {"dlg_go.png", 424, 226, 16, 16, 18, 52, 30},       {"dlg_go_gem.png", 444, 226, 16, 16, 60, 44, 8},
    {"dlg_stop.png", 464, 226, 16, 16, 70, 20, 20},
    // A text field's ground, dark enough for its grey hint.
    {"dlg_field.png", 484, 226, 16, 16, 30, 34, 44},
    // A slot's frame, thin sides and top around a clear middle: the guild's member menu
    // stacks its entries' slots over one another, and its captions show through them.
    {"dlg_slot.png", 292, 104, 24, 24, 180, 90, 200},
    // The languages' pictures on the settings (datafiles/script/small_screens.lua): a
    // flag of each one's colours, no word.
    {"lang_eng.png", 426, 104, 80, 34, 40, 70, 150},    {"lang_zho.png", 426, 142, 80, 34, 190, 40, 40},
    // What the world map's left panel counts: big towns, villages, crystal and magic
    // water towns (these two in their resource's picture).
    {"map_big_town.png", 320, 104, 24, 24, 70, 60, 90},  {"map_village.png", 346, 104, 24, 24, 70, 60, 90},
    resourceFrame("map_crystal.png", 372, 104, 24, 24, kCrystalPicture),
    resourceFrame("map_spring.png", 398, 104, 24, 24, kMagicPicture),
    // The world map's town dialogs, light under their dark, blue and green lines: an
    // enemy's town, the player's own.
    {"map_dialog_enemy.png", 322, 134, 16, 16, 240, 200, 190}, {"map_dialog_own.png", 342, 134, 16, 16, 205, 235, 205},
    // The players' heads (datafiles/script/players.lua) and the VIP mark, reached or not.
    {"head_1.png", 2, 180, 56, 56, 230, 190, 150},      {"head_2.png", 62, 180, 56, 56, 200, 150, 110},
    {"head_3.png", 122, 180, 56, 56, 170, 200, 230},    {"head_4.png", 182, 180, 56, 56, 220, 170, 200},
    {"head_5.png", 242, 180, 56, 56, 170, 210, 160},    {"head_6.png", 302, 180, 56, 56, 230, 210, 120},
    {"head_7.png", 362, 180, 56, 56, 200, 200, 205},    {"vip_on.png", 422, 180, 40, 40, 180, 130, 30},
    {"vip_off.png", 466, 180, 40, 40, 110, 110, 120},
    // The bar under the attack's countdown that opens its list.
    {"dlg_strip.png", 184, 2, 200, 20, 180, 130, 30},
    // The remains screen's button that picks them all, a third of the size it is drawn at.
    {"dlg_pick_all.png", 390, 2, 60, 20, 40, 130, 60},
    // The daily tasks' mark of the recommended group, short for the Chinese words and
    // long for the English ones: a star on gold, no word.
    {"dlg_recommend.png", 2, 258, 60, 26, 180, 130, 30}, {"dlg_recommend_long.png", 66, 258, 110, 26, 180, 130, 30},
    // The login reward's day cells: the ground of a day and of the day picked, named as
    // the screen names them when a day is picked.
    {"task_bg_1.png", 180, 258, 16, 16, 120, 120, 120}, {"task_bg_select.png", 200, 258, 16, 16, 70, 110, 150},
    // A cost's resource until the screen names it: crystal, in the home screen's picture.
    resourceFrame("dlg_res_crystal.png", 462, 2, 16, 16, kCrystalPicture),
    // The stamp of a finished achievement, the Chinese game's and the others', the size
    // it is drawn at, with a tick (kDialogMarks): a bare square told the player nothing.
    {"have_Achievement_china.png", 2, 290, 60, 44, 190, 50, 40},
    {"have_Achievement.png", 66, 290, 60, 44, 190, 50, 40},
};
constexpr int kDialogSheetWidth = 512;
constexpr int kDialogSheetHeight = 336;
const std::vector<FrameMark> kDialogMarks = {
    {"map_home.png", "\u2302", {255, 255, 255}},      {"map_mail.png", "\u2709", {255, 255, 255}},
    {"map_vip.png", "\u265B", {60, 30, 0}},           {"map_daily.png", "\u2714", {255, 255, 255}},
    {"map_energy.png", "\u26A1", {255, 240, 150}},    {"map_campaign.png", "\u2691", {60, 30, 0}},
    {"map_plunder.png", "\u2694", {255, 255, 255}},
    {"head_1.png", "\u263A", {60, 40, 30}, 0.8f},    {"head_2.png", "\u263A", {50, 30, 20}, 0.8f},
    {"head_3.png", "\u263A", {30, 40, 70}, 0.8f},    {"head_4.png", "\u263A", {70, 30, 50}, 0.8f},
    {"head_5.png", "\u263A", {30, 60, 30}, 0.8f},    {"head_6.png", "\u263A", {70, 50, 10}, 0.8f},
    {"head_7.png", "\u263A", {40, 40, 50}, 0.8f},    {"vip_on.png", "\u265B", {255, 240, 200}},
    {"vip_off.png", "\u265B", {210, 210, 220}},
    {"lang_eng.png", "\u2691", {255, 255, 255}, 0.8f}, {"lang_zho.png", "\u2691", {255, 220, 60}, 0.8f},
    {"map_big_town.png", "\u265C", {255, 255, 255}, 0.8f}, {"map_village.png", "\u2302", {255, 255, 255}, 0.8f},
    {"dlg_strip.png", "\u25BC", {255, 255, 255}, 0.8f},
    {"dlg_pick_all.png", "\u21CA", {255, 255, 255}, 0.8f},
    {"dlg_recommend.png", "\u2605", {255, 255, 255}, 0.8f},
    {"dlg_recommend_long.png", "\u2605\u2605", {255, 255, 255}, 0.8f},
    {"have_Achievement_china.png", "\u2714", {255, 255, 255}, 0.8f},
    {"have_Achievement.png", "\u2714", {255, 255, 255}, 0.8f},
};
constexpr const char* kDialogSheet = "datafiles/ui/image/dialogs.plist";

// The shell widgets' frames (the shell-lists scene's test,
// tests/src/scenes/homebase/ShellListsScene_test.cpp, looks for these colours). The selection mark
// is a white ring kMarkRing wide around a clear middle, tinted by the strip.
const SheetFrame kListFrames[] = {
    {"troop_cell.png", 2, 2, 16, 16, 40, 48, 70},
    {"Icon_TableView_Unknow.png", 22, 2, 16, 16, 140, 90, 200},
    {"guild_icon_0.png", 42, 2, 16, 16, 200, 60, 60},
    {"guild_icon_1.png", 62, 2, 16, 16, 60, 200, 60},
    {"guild_icon_2.png", 82, 2, 16, 16, 60, 60, 200},
    {"guild_icon_3.png", 102, 2, 16, 16, 230, 160, 30},
    {"guild_icon_4.png", 122, 2, 16, 16, 30, 200, 200},
    // Large, so that its ring stays thin around the cell's texts.
    {"select_mark.png", 2, 22, 64, 64, 255, 255, 255},
};
constexpr const char* kMarkFrame = "select_mark.png";
constexpr int kMarkRing = 4;
constexpr int kListSheetWidth = 256;
constexpr int kListSheetHeight = 128;
constexpr const char* kListSheet = "datafiles/ui/image/lists.plist";

struct Design {
    int width, height;
    const char* language;
};
// As datafiles/ui/gui.cfg lists them.
const Design kDesigns[] = {{960, 640, "ENG"}, {1136, 640, "ENG"}, {1024, 768, "ENG"}};

// The home screen's frames, each the size its widget is drawn at, so that the bars fill
// by cutting rather than stretching (the game-flow test, tests/src/app/GameFlow_test.cpp,
// looks for these colours).
const SheetFrame kHomeFrames[] = {
    {"home_bar_crystal.png", 2, 2, 160, 16, 200, 60, 200},  {"home_bar_magic.png", 2, 22, 160, 16, 60, 130, 230},
    {"home_bar_back.png", 2, 42, 160, 16, 30, 30, 40},      {"home_bar_exp.png", 2, 62, 120, 10, 230, 200, 40},
    {"home_bar_orc.png", 2, 76, 160, 8, 200, 70, 50},       {"home_bar_mankind.png", 2, 88, 160, 8, 60, 90, 200},
    {"home_badge.png", 170, 2, 16, 16, 220, 40, 40},        {"home_button.png", 190, 2, 16, 16, 90, 140, 200},
    resourceFrame("home_crystal.png", 230, 2, 16, 16, kCrystalPicture),
    resourceFrame("home_magic.png", 170, 22, 16, 16, kMagicPicture), resourceFrame("home_gem.png", 190, 22, 16, 16, kGemPicture),
    {"home_ring.png", 210, 22, 16, 16, 240, 210, 60},
    {"home_cell.png", 170, 42, 16, 16, 50, 60, 80},         {"home_white.png", 190, 42, 16, 16, 255, 255, 255},
    // The mark of an orc's row in the camp contest's lists.
    {"point_grey.png", 210, 42, 16, 16, 130, 130, 130},
    // The buttons whose captions the screen hides, each the size it is drawn at, with
    // its symbol (kHomeMarks): the player's head, the menu, the left column, the world
    // map and the gem store.
    {"home_head.png", 2, 102, 56, 56, 230, 190, 150},       {"home_knapsack.png", 62, 102, 60, 60, 150, 100, 60},
    {"home_btn_daily.png", 126, 102, 56, 56, 90, 140, 200}, {"home_btn_mail.png", 186, 102, 56, 56, 90, 140, 200},
    {"home_btn_reward.png", 246, 102, 56, 56, 90, 140, 200}, {"home_btn_offer.png", 306, 102, 56, 56, 90, 140, 200},
    {"home_btn_pow.png", 366, 102, 56, 56, 90, 140, 200},   {"home_btn_vip.png", 426, 102, 56, 56, 90, 140, 200},
    {"home_btn_map.png", 2, 162, 90, 90, 60, 110, 70},      {"home_btn_shop.png", 96, 162, 80, 80, 90, 140, 200},
    // The chat's tab and its count badge, and the camps' heads on the contest's bar
    // (scripts/chat_sample.cpp): in their own colours, as their texts take none of it.
    {"chat_tab.png", 180, 162, 140, 36, 230, 150, 50},      {"chat_badge.png", 324, 162, 28, 28, 220, 40, 40},
    {"rank_mankind_head.png", 356, 162, 44, 44, 60, 120, 220}, {"rank_orc_head.png", 404, 162, 44, 44, 220, 60, 60},
};
constexpr int kHomeSheetWidth = 512;
constexpr int kHomeSheetHeight = 256;
const std::vector<FrameMark> kHomeMarks = {
    {"home_head.png", "\u263A", {70, 50, 40}, 0.8f},       {"home_knapsack.png", "\u2630", {250, 240, 220}},
    {"home_btn_daily.png", "\u2714", {255, 255, 255}},     {"home_btn_mail.png", "\u2709", {255, 255, 255}},
    {"home_btn_reward.png", "\u2600", {255, 240, 150}},    {"home_btn_offer.png", "%", {255, 255, 255}},
    {"home_btn_pow.png", "\u26A1", {255, 240, 150}},       {"home_btn_vip.png", "\u265B", {255, 230, 120}},
    {"home_btn_map.png", "\u2691", {255, 255, 255}, 0.6f}, {"home_btn_shop.png", "\u2666", {120, 255, 200}, 0.6f},
    {"chat_tab.png", "\u270E", {60, 30, 0}, 0.8f},         {"rank_mankind_head.png", "\u263A", {255, 255, 255}, 0.8f},
    {"rank_orc_head.png", "\u263A", {255, 255, 255}, 0.8f},
};
constexpr const char* kHomeSheet = "datafiles/ui/image/home.plist";

// Every layout a screen state loads, with the colour its panel is filled with.
struct Screen {
    const char* layout;
    const char* title;
    uint8_t r, g, b;
};
const Screen kScreens[] = {
    {"ShopState.ejson", "Shop", 120, 80, 40},
    {"WarState.ejson", "Battle preparation", 90, 60, 100},
    {"BattleDefend.ejson", "Defence", 100, 50, 50},
    {"GameRankState.ejson", "Rankings", 90, 90, 40},
    {"MailState.ejson", "Mail", 60, 70, 110},
    {"ReplayState.ejson", "Replay", 90, 50, 80},
    {"PowState.ejson", "Energy", 100, 100, 40},
    {"GharryShopState.ejson", "Merchant", 100, 70, 40},
};

// A frame named `ring` keeps only its outer `ringWidth` pixels; its middle is clear.
template <size_t N>
std::vector<uint8_t> sheetPixels(const SheetFrame (&frames)[N], int sheetWidth, int sheetHeight,
                                 const char* ring = nullptr, int ringWidth = 0) {
    std::vector<uint8_t> rgba(static_cast<size_t>(sheetWidth) * sheetHeight * 4, 0);
    for (const SheetFrame& f : frames) {
        const bool ringed = ring && std::string(f.name) == ring;
        for (int y = f.y - kRing; y < f.y + f.h + kRing; ++y) {
            for (int x = f.x - kRing; x < f.x + f.w + kRing; ++x) {
                const bool middle = x >= f.x + ringWidth && x < f.x + f.w - ringWidth && y >= f.y + ringWidth &&
                                    y < f.y + f.h - ringWidth;
                if ((ringed && middle) || x < 0 || y < 0 || x >= sheetWidth || y >= sheetHeight) continue;
                uint8_t* p = &rgba[(static_cast<size_t>(y) * sheetWidth + x) * 4];
                p[0] = f.r;
                p[1] = f.g;
                p[2] = f.b;
                p[3] = 255;
            }
        }
    }
    return rgba;
}

template <size_t N>
bool writeSheetImage(const std::filesystem::path& path, const SheetFrame (&frames)[N], int sheetWidth,
                     int sheetHeight, const char* ring = nullptr, int ringWidth = 0) {
    return writeRgbaPng(path.string(), sheetWidth, sheetHeight, sheetPixels(frames, sheetWidth, sheetHeight, ring, ringWidth));
}

// The same sheet with symbols drawn over the frames that show no caption.
template <size_t N>
bool writeMarkedSheet(const std::filesystem::path& path, const SheetFrame (&frames)[N], int sheetWidth,
                      int sheetHeight, const std::vector<FrameMark>& marks, const char* ring = nullptr,
                      int ringWidth = 0) {
    std::vector<uint8_t> rgba = sheetPixels(frames, sheetWidth, sheetHeight, ring, ringWidth);
    // The ring frame opens at its foot: stacked over one another, each frame's foot
    // would run through the caption of the one below.
    for (const SheetFrame& f : frames) {
        if (!ring || std::string(f.name) != ring) continue;
        for (int y = f.y + f.h - ringWidth; y < f.y + f.h + kRing && y < sheetHeight; ++y) {
            for (int x = f.x + ringWidth; x < f.x + f.w - ringWidth; ++x) {
                rgba[(static_cast<size_t>(y) * sheetWidth + x) * 4 + 3] = 0;
            }
        }
    }
    return markFrames(rgba, sheetWidth, frames, marks) && writeRgbaPng(path.string(), sheetWidth, sheetHeight, rgba);
}

std::string number(int value) { return std::to_string(value); }

std::string frameImage(const char* name, const char* sheet = "datafiles/ui/image/LoadingBarState0.plist") {
    return std::string("{ \"path\": \"") + name + "\", \"plistFile\": \"" + sheet + "\", \"resourceType\": 1 }";
}

std::string label(const char* name, int x, int y, const char* text, int size) {
    return std::string("      {\n        \"classname\": \"Label\",\n        \"options\": { \"name\": \"") + name +
           "\", \"x\": " + number(x) + ", \"y\": " + number(y) + ", \"text\": \"" + text +
           "\", \"fontSize\": " + number(size) + " },\n        \"children\": []\n      }";
}

std::string layout(const Design& d, const std::string& background, const std::vector<std::string>& children) {
    std::string list;
    for (size_t i = 0; i < children.size(); ++i) list += (i ? ",\n" : "") + children[i];
    return "{\n  \"version\": \"1.2.0.0\",\n  \"designWidth\": " + number(d.width) + ",\n  \"designHeight\": " +
           number(d.height) + ",\n  \"textures\": [],\n  \"widgetTree\": {\n    \"classname\": \"Panel\",\n"
           "    \"options\": { \"name\": \"root\", \"width\": " + number(d.width) + ", \"height\": " +
           number(d.height) + ", " + background + " },\n    \"children\": [\n" + list +
           "\n    ]\n  },\n  \"animation\": { \"actionlist\": [] }\n}\n";
}

// The same widget in a colour of its own (a text's ink).
std::string inked(const std::string& json, int r, int g, int b) {
    const std::string name = "\"name\"";
    const size_t at = json.find(name);
    return json.substr(0, at) + "\"colorR\": " + number(r) + ", \"colorG\": " + number(g) + ", \"colorB\": " + number(b) +
           ", " + json.substr(at);
}

// The same widget anchored in its middle.
std::string centredOn(const std::string& json) {
    const std::string name = "\"name\"";
    const size_t at = json.find(name);
    return json.substr(0, at) + "\"anchorPointX\": 0.5, \"anchorPointY\": 0.5, " + json.substr(at);
}

// The same widget, hidden until its screen shows it.
std::string hidden(const std::string& json) {
    const std::string name = "\"name\"";
    const size_t at = json.find(name);
    return json.substr(0, at) + "\"visible\": false, " + json.substr(at);
}

// The same widget with more options ("key": value, each followed by ", ").
std::string withOptions(const std::string& json, const std::string& options) {
    const size_t at = json.find("\"name\"");
    return json.substr(0, at) + options + json.substr(at);
}

std::string loadingLayout(const Design& d) {
    const int cx = d.width / 2;
    const std::vector<std::string> children = {
        "      {\n        \"classname\": \"ImageView\",\n        \"options\": { \"name\": \"bg\", \"x\": " + number(cx) +
            ", \"y\": " + number(d.height / 2) + ", \"ignoreSize\": false, \"width\": " + number(d.width) +
            ", \"height\": " + number(d.height) + ", \"fileNameData\": " + frameImage("loading_bg.png") +
            " },\n        \"children\": []\n      }",
        "      {\n        \"classname\": \"ImageView\",\n        \"options\": { \"name\": \"imgTitle\", \"x\": " +
            number(cx) + ", \"y\": " + number(d.height * 3 / 4) + ", \"fileNameData\": " +
            frameImage("loading_title.png") + " },\n        \"children\": []\n      }",
        "      {\n        \"classname\": \"ImageView\",\n        \"options\": { \"name\": \"barBack\", \"x\": " +
            number(cx) + ", \"y\": " + number(d.height / 4) + ", \"fileNameData\": " +
            frameImage("loading_barbg.png") + " },\n        \"children\": []\n      }",
        "      {\n        \"classname\": \"LoadingBar\",\n        \"options\": { \"name\": \"LoadingRun\", \"x\": " +
            number(cx) + ", \"y\": " + number(d.height / 4) + ", \"textureData\": " + frameImage("loading_bar.png") +
            ", \"direction\": 0, \"percent\": 0 },\n        \"children\": []\n      }",
        label("status", cx, d.height / 4 - 48, "Loading...", 24),
        // The boot's hint shows once the scripts have given it.
        hidden(label("remindInfo", cx, d.height / 8, "", 20)),
    };
    return layout(d, "\"colorType\": 0, \"backGroundImageData\": null", children);
}

std::string screenLayout(const Design& d, const Screen& s) {
    const std::string background = "\"colorType\": 1, \"bgColorR\": " + number(s.r) + ", \"bgColorG\": " +
                                   number(s.g) + ", \"bgColorB\": " + number(s.b) +
                                   ", \"bgColorOpacity\": 255, \"backGroundImageData\": null";
    return layout(d, background, {label("title", d.width / 2, d.height - 60, s.title, 36)});
}

// ---- the dialogs ----------------------------------------------------------------------

std::string fixed(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string widget(const char* classname, const std::string& options, const std::vector<std::string>& children = {}) {
    std::string list;
    for (size_t i = 0; i < children.size(); ++i) list += (i ? ", " : "") + children[i];
    return std::string("{ \"classname\": \"") + classname + "\", \"options\": { " + options + " }, \"children\": [" +
           list + "] }";
}

std::string place(const char* name, float x, float y, float w, float h) {
    return std::string("\"name\": \"") + name + "\", \"x\": " + fixed(x) + ", \"y\": " + fixed(y) +
           ", \"width\": " + fixed(w) + ", \"height\": " + fixed(h);
}

// A panel in one colour (lower-left corner at x, y), or without a colour.
std::string panel(const char* name, float x, float y, float w, float h, const std::vector<std::string>& children,
                  int r = -1, int g = 0, int b = 0, int opacity = 255) {
    const std::string colour = r < 0 ? "\"colorType\": 0"
                                     : "\"colorType\": 1, \"bgColorR\": " + number(r) + ", \"bgColorG\": " + number(g) +
                                           ", \"bgColorB\": " + number(b) + ", \"bgColorOpacity\": " + number(opacity);
    return widget("Panel", place(name, x, y, w, h) + ", " + colour, children);
}

// A frame of the dialogs' sheet stretched over w x h (plain, not scale-9: a plain image
// loads its sheet when first asked for a frame), its anchor at (x, y).
std::string image(const char* name, const char* frame, float x, float y, float w, float h, float ax = 0.5f,
                  float ay = 0.5f, const std::vector<std::string>& children = {}) {
    return widget("ImageView",
                  place(name, x, y, w, h) + ", \"ignoreSize\": false, \"anchorPointX\": " + fixed(ax) +
                      ", \"anchorPointY\": " + fixed(ay) + ", \"fileNameData\": " + frameImage(frame, kDialogSheet),
                  children);
}

std::string button(const char* name, const char* frame, float x, float y, float w, float h, const char* title,
                   const std::vector<std::string>& children = {}, int fontSize = 24) {
    return widget("Button",
                  place(name, x, y, w, h) + ", \"touchAble\": true, \"ignoreSize\": false, \"normalData\": " +
                      frameImage(frame, kDialogSheet) + ", \"text\": \"" + title + "\", \"fontSize\": " +
                      number(fontSize),
                  children);
}

std::string text(const char* name, float x, float y, const char* content, int size) {
    return widget("Label", place(name, x, y, 0, 0) + ", \"text\": \"" + content + "\", \"fontSize\": " + number(size));
}

// A label the layout keeps hidden: the home screen words "tip" ("Attack coming!"), but
// the attack's warning (the defence schedule's panel) shows only while an attack comes.
std::string hiddenText(const char* name, float x, float y, int size) {
    return widget("Label", place(name, x, y, 0, 0) + ", \"visible\": false, \"text\": \"\", \"fontSize\": " +
                               number(size));
}

// A label whose left end stands at x: for texts the screen sets one after another.
std::string leftText(const char* name, float x, float y, const char* content, int size) {
    return widget("Label", place(name, x, y, 0, 0) + ", \"anchorPointX\": 0, \"anchorPointY\": 0.5, \"text\": \"" +
                               content + "\", \"fontSize\": " + number(size));
}

std::string dialogLayout(const Design& d, const std::vector<std::string>& children) {
    return layout(d, "\"colorType\": 0, \"backGroundImageData\": null", children);
}

// The system prompt: the notice window below the middle (the tip lines stand above
// it), its busy widget in the middle.
std::string promptLayout(const Design& d) {
    const float cx = d.width / 2.0f;
    const std::vector<std::string> window = {
        text("title", 260, 205, "Notice", 28),
        text("content", 260, 140, "", 22),
        button("sure", "dlg_green.png", 260, 50, 180, 60, "",
               {image("resicon", "dlg_gem.png", 36, 30, 32, 32), text("resNum", 110, 30, "", 24)}),
        button("close", "dlg_red.png", 496, 216, 44, 44, "X"),
    };
    return dialogLayout(d, {panel("NoticeMenuWindow", cx - 260, 140, 520, 240, window, 40, 60, 160),
                            image("netLoading", "dlg_grey.png", cx, d.height / 2.0f, 64, 64)});
}

// The message box: the cover and the four panels in the middle.
std::string messageBoxLayout(const Design& d) {
    const float x = d.width / 2.0f - 250, y = d.height / 2.0f - 200;
    auto box = [&](const char* name, std::vector<std::string> children) {
        return panel(name, x, y, 500, 400, children, 70, 50, 110);
    };
    return dialogLayout(
        d, {widget("Panel", place("mainCover", 0, 0, d.width, d.height) +
                                ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 10, \"bgColorG\": 10, "
                                "\"bgColorB\": 10, \"bgColorOpacity\": 160"),
            // The question wraps inside the box, above its buttons.
            box("okCancel", {text("title", 250, 360, "", 28),
                             widget("Label", place("content", 250, 220, 0, 0) +
                                                 ", \"areaWidth\": 440, \"areaHeight\": 180, \"hAlignment\": 1, "
                                                 "\"vAlignment\": 1, \"text\": \"\", \"fontSize\": 22"),
                             button("btn_ok", "dlg_green.png", 130, 60, 160, 60, "OK"),
                             button("btn_cancel", "dlg_red.png", 370, 60, 160, 60, "Cancel"),
                             button("btn_clone", "dlg_red.png", 470, 370, 40, 40, "X")}),
            // Each box closes by one button of its own: the questions' and the gems' by their
            // corner's X, the others by their Close.
            box("gems", {text("title", 250, 360, "", 28), text("content", 250, 220, "", 22),
                         text("costNum", 250, 150, "", 26), button("btn_buyGems", "dlg_green.png", 250, 60, 180, 60, "Buy"),
                         button("btn_close", "dlg_red.png", 470, 370, 40, 40, "X")}),
            box("energy", {text("title", 250, 360, "", 28), text("content", 250, 300, "", 20),
                           text("content1", 250, 250, "", 20), text("content2", 250, 200, "", 20),
                           text("energyNum", 250, 150, "", 26),
                           button("btn_energy_sure", "dlg_green.png", 130, 60, 160, 60, "OK"),
                           button("btn_energy_close", "dlg_red.png", 370, 60, 160, 60, "Close")}),
            box("battleResult", {text("title", 250, 360, "", 28), text("content", 250, 300, "", 22),
                                 text("content1", 250, 220, "", 22),
                                 button("btn_result_sure", "dlg_green.png", 130, 60, 160, 60, "OK"),
                                 button("btn_result_close", "dlg_red.png", 370, 60, 160, 60, "Close")})});
}

// The curtain: four doors of a quarter of the design each, anchored where they meet
// when closed and standing a door further out until then; the tools out of sight and
// the shield in the middle.
std::string curtainLayout(const Design& d) {
    const float w = d.width / 2.0f, h = d.height / 2.0f;
    return dialogLayout(
        d, {panel("doors", w, h, 0, 0,
                  {image("Image_up_left", "dlg_door.png", -w, h, w, h, 1, 0),
                   image("Image_up_right", "dlg_door.png", w, h, w, h, 0, 0),
                   image("Image_down_left", "dlg_door.png", -w, -h, w, h, 1, 1),
                   image("Image_down_right", "dlg_door.png", w, -h, w, h, 0, 1)}),
            panel("Panel_Fighting", w, h, 0, 0,
                  {image("Image_shield", "dlg_shield.png", 0, 0, 200, 200),
                   image("Image_sword", "dlg_sword.png", -w, h, 60, 260),
                   image("Image_hammer", "dlg_hammer.png", w, h, 90, 220)})});
}

// ---- the shell widgets ------------------------------------------------------------------

std::string listFrame(const char* name) { return frameImage(name, kListSheet); }

// The shell-lists scene's screen (1136 x 640): the list's frame, the troop strip's
// panel, the hidden troop cell every strip cell clones (the size the strip's cells are
// given), and the hidden selection mark a touched cell takes (keep in step with
// ShellListsScene).
std::string shellListsLayout() {
    const Design d{1136, 640, "ENG"};
    const auto centred = [](const char* name, float x, float y, float w, float h, const std::string& picture,
                            bool visible, const std::vector<std::string>& children = {}) {
        return widget("ImageView", place(name, x, y, w, h) +
                                       ", \"ignoreSize\": false, \"anchorPointX\": 0.5, \"anchorPointY\": 0.5, "
                                       "\"visible\": " + (visible ? "true" : "false") + ", \"fileNameData\": " + picture,
                      children);
    };
    // The icon takes the size of its picture, twice over. The children of an image
    // stand relative to its anchor, its middle here.
    const std::string icon = widget("ImageView", place("Image_Army_Type", 0, 7, 0, 0) +
                                                     ", \"ignoreSize\": true, \"anchorPointX\": 0.5, \"anchorPointY\": 0.5, "
                                                     "\"scaleX\": 2, \"scaleY\": 2, \"fileNameData\": " +
                                                     listFrame("Icon_TableView_Unknow.png"));
    const std::string cell = centred("troopCell", 200, 300, 80, 90, listFrame("troop_cell.png"), false,
                                     {icon, text("num", 0, -28, "X0", 18), text("level", -25, 30, "1", 16)});
    return layout(d, "\"colorType\": 0, \"backGroundImageData\": null",
                  {panel("Panel_List", 40, 130, 300, 400, {}, 30, 34, 48),
                   panel("Panel_Troops", 0, 0, 1136, 110, {}, 24, 28, 36), cell,
                   centred("selectMark", 200, 450, 84, 94, listFrame(kMarkFrame), false)});
}

std::string infoPanel(const Design& d);
std::string guildCastlePanel(const Design& d);
std::string reinforcePanel(const Design& d);

// The operation bar of a selected building: its buttons (hidden until a building shows
// them, each with its caption above its cost icon and cost, placed from the button's
// middle), and the cover behind an open window.
std::string barLayout(const Design& d) {
    const struct {
        const char* name;
        const char* frame;
    } buttons[] = {
        {"btn_info", "dlg_grey.png"},      {"btn_upgrade", "dlg_go.png"},   {"btn_upgrade_hall", "dlg_go.png"},
        {"btn_collect", "dlg_go_gem.png"}, {"btn_remove", "dlg_stop.png"},  {"btn_cancel", "dlg_stop.png"},
        {"btn_finish", "dlg_go_gem.png"},
        {"btn_guild", "dlg_go.png"},       {"btn_reinforce", "dlg_go.png"},
    };
    std::vector<std::string> children;
    for (const auto& b : buttons) {
        std::vector<std::string> parts = {text("TypeName", 0, 24, "", 18)};
        // Information, collecting and cancelling cost nothing.
        const std::string name = b.name;
        if (name != "btn_info" && name != "btn_collect" && name != "btn_cancel") {
            // Gems, the finish-now's price, until the building's cost names its resource.
            parts.push_back(image("costResIcon", "home_gem.png", -34, -22, 20, 20));
            parts.push_back(text("costResNum", 10, -22, "", 18));
        }
        children.push_back(button(b.name, b.frame, -200, -200, 110, 90, "", parts));
    }
    children.push_back(widget("Panel", place("MainCover", 0, 0, float(d.width), float(d.height)) +
                                           ", \"visible\": false, \"colorType\": 1, \"bgColorR\": 0, \"bgColorG\": 0, "
                                           "\"bgColorB\": 0, \"bgColorOpacity\": 120"));
    children.push_back(infoPanel(d));
    children.push_back(guildCastlePanel(d));
    children.push_back(reinforcePanel(d));
    return dialogLayout(d, children);
}

// ---- the building windows and the side screens -------------------------------------------

// The widget with a tag (the windows tell their close and back buttons by it).
std::string tagged(const std::string& json, int tag) {
    const std::string name = "\"name\"";
    const size_t at = json.find(name);
    return json.substr(0, at) + "\"tag\": " + number(tag) + ", " + json.substr(at);
}

// An empty loading bar of a frame of the dialogs' sheet, its left end at x.
std::string loadingBar(const char* name, float x, float y, float w, float h, const char* frame) {
    return widget("LoadingBar", place(name, x, y, w, h) +
                                    ", \"ignoreSize\": false, \"anchorPointX\": 0, \"anchorPointY\": 0.5, "
                                    "\"scale9Enable\": true, \"textureData\": " +
                                    frameImage(frame, kDialogSheet) + ", \"direction\": 0, \"percent\": 0");
}

// The information window (the panel the bar's table names "InfoPanel"), hidden until a
// button opens it: the title bar with close and back, the picture, three attribute
// rows, the upgrade button with its cost, time and requirement, the unit table and its
// cell template, the drop-set counter, the description and the army and defence panels.
std::string infoPanel(const Design& d) {
    const float w = 900, h = 560;
    // The picture and the upgrade time (or the troops' and towers' own attribute panels,
    // or the drop-set counter) in the left column; the attribute rows, the unit table (or
    // the description) and the upgrade button, its requirement beside it, in the right.
    // Close and back stand within the body, which takes the touches around them.
    std::vector<std::string> rows = {
        panel("InfoWindow", 10, 10, w - 20, h - 20, {}, 48, 58, 110),
        panel("window", 0, h - 60, w, 60,
              {text("name", w / 2, 30, "", 28), tagged(button("close", "dlg_red.png", w - 40, 24, 44, 44, "X"), -1),
               hidden(tagged(button("back", "dlg_grey.png", 40, 24, 44, 44, "<"), -2))},
              36, 44, 96),
        // The children of images and buttons stand relative to their middle.
        image("BuildIcon_bg", "dlg_grey.png", 150, 390, 200, 200, 0.5f, 0.5f,
              {image("BuildIcon", "dlg_grey.png", 0, 0, 180, 180)}),
        panel("upgradeInfo", 40, 210, 220, 70,
              {text("time", 110, 50, "", 22), panel("upgradeTime", 0, 0, 220, 30, {text("label_time", 110, 15, "", 18)})}),
        button("upgrade", "dlg_go.png", w - 150, 55, 220, 70, "",
               {image("resIcon", "dlg_res_crystal.png", -70, 0, 28, 28), text("resNum", 20, 0, "", 32),
                text("hintTownhall", -340, 12, "", 18), text("label_warn", -340, -14, "", 18)}),
        hidden(panel("ItemTableView", 290, 110, 580, 150,
                     {text("titleName", 290, 135, "", 22), text("desc", 290, 11, "", 18),
                      panel("tempTableSize", 10, 24, 560, 92, {}),
                      // Centred on the point of its table's cell the window puts it at.
                      centredOn(panel("templeteItem", 0, 0, 80, 90,
                                      {image("Image_head", "dlg_gem.png", 40, 50, 50, 50),
                                       image("bg_lv", "dlg_grey.png", 15, 80, 20, 20), text("level", 15, 80, "1", 16),
                                       text("num", 40, 10, "X0", 18)},
                                      70, 90, 130))},
                     40, 50, 90)),
        hidden(panel("DropSetPanel", 20, 100, 250, 100,
                     {button("btnSub", "dlg_red.png", 35, 30, 56, 44, "-"), button("btnAdd", "dlg_green.png", 215, 30, 56, 44, "+"),
                      text("textTitle", 125, 86, "", 16),
                      widget("Label", place("textInfo", 125, 61, 0, 0) +
                                          ", \"areaWidth\": 240, \"areaHeight\": 30, \"hAlignment\": 1, \"vAlignment\": 1, "
                                          "\"text\": \"\", \"fontSize\": 12"),
                      text("textRenkou", 125, 28, "", 22)},
                     40, 50, 90)),
        hidden(panel("infoDesc", 290, 110, 580, 150,
                     {widget("Label", place("text", 290, 75, 0, 0) +
                                          ", \"areaWidth\": 560, \"areaHeight\": 140, \"hAlignment\": 1, "
                                          "\"vAlignment\": 1, \"text\": \"\", \"fontSize\": 18")},
                     40, 50, 90)),
    };
    // Each row a panel holding its icon, its caption and under it its bars, so that the
    // caption lies within the row and clear of the bars.
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "attribute" + number(i);
        rows.push_back(hidden(panel(name.c_str(), 290, h - 120 - 55.0f * i, 580, 50,
                                    {image("icon", "dlg_gem.png", 17, 25, 30, 30), text("text", 290, 37, "", 18),
                                     loadingBar("valueBar", 40, 16, 520, 8, "dlg_green.png"),
                                     loadingBar("nextValueBar", 40, 6, 520, 8, "dlg_gem.png")})));
    }
    std::vector<std::string> defence = {text("info", 125, 10, "", 16)};
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "attr" + number(i);
        defence.push_back(panel(name.c_str(), 0, 180 - 36.0f * i, 250, 30,
                                {text("key", 60, 15, "", 16), text("value", 190, 15, "", 16)}));
    }
    std::vector<std::string> army = {image("ArmyIcon", "dlg_grey.png", 40, 170, 60, 60), text("info", 125, 10, "", 14),
                                     // The caption clear of the time after it in either language.
                                     panel("upgradeTime", 80, 160, 170, 30,
                                           {text("label_time", 52, 15, "", 14), text("time", 138, 15, "", 16)})};
    for (int i = 1; i <= 6; ++i) {
        const std::string name = "attr" + number(i);
        army.push_back(panel(name.c_str(), 0, 140 - 20.0f * i, 250, 18,
                             {text("label_attr", 60, 9, "", 14), text("label_attr_con", 190, 9, "", 14)}));
    }
    rows.push_back(hidden(panel("defense_attributes", 20, 20, 250, 190, defence)));
    rows.push_back(hidden(panel("army_attributs", 20, 10, 250, 200, army)));
    return hidden(panel("InfoPanel", (d.width - w) / 2.0f, 40, w, h, rows, 30, 40, 80));
}

// The defence schedule: the summary panel at the left edge (slid in by the screen) and
// the details with their list and the hidden cell every attack's row clones.
std::string scheduleLayout(const Design& d) {
    const float cx = d.width / 2.0f;
    std::vector<std::string> digits;
    const char* const names[] = {"H1", "H2", "M1", "M2", "S1", "S2"};
    for (int i = 0; i < 6; ++i) digits.push_back(image(names[i], "dlg_grey.png", 15.0f + 30.0f * i, 15, 20, 26));
    const std::string cell =
        hidden(panel("cell", 20, 20, 560, 100,
                     // The screen sets the name after "Player" and the words after the
                     // name, each from the left end of the one before.
                     {text("label_effective_time", 280, 85, "", 16), leftText("label_player", 30, 60, "", 18),
                      leftText("name", 90, 60, "", 18), leftText("label_say_war", 200, 60, "", 18),
                      // Side by side, each wide enough for its words in both languages.
                      button("btn_now_defense", "dlg_green.png", 380, 25, 150, 44, ""),
                      button("btn_delay_defense", "dlg_grey.png", 510, 25, 90, 44, ""),
                      panel("coutdown", 20, 5, 180, 30, digits)},
                     70, 70, 110));
    return dialogLayout(
        // The strip stands on its middle: the screen slides it in to 0.6 of its width
        // and out to as much left of the edge, wholly out of sight. It waits there
        // hidden until an attack comes, between the left column's buttons and the
        // player's bar (and over the world map, clear of its buttons). A tap anywhere on
        // it, as it is drawn, opens the details.
        d, {hidden(withOptions(centredOn(panel("defense_time", -110, d.height - 155.0f, 220, 90,
                                               {text("tip", 110, 70, "", 18), text("countdown", 90, 40, "", 26),
                                                text("num", 190, 40, "", 22),
                                                button("defense_count_time", "dlg_strip.png", 110, 12, 200, 20, "")},
                                               160, 90, 40)),
                               "\"touchAble\": true, ")),
            hidden(panel("defense_time_details", cx - 300, 120, 600, 400,
                         {text("title", 300, 380, "", 26), button("btn_close", "dlg_red.png", 570, 375, 40, 40, "X"),
                          widget("ListView", place("list", 20, 20, 560, 330) +
                                                 ", \"direction\": 1, \"innerWidth\": 560, \"innerHeight\": 330, "
                                                 "\"colorType\": 1, \"bgColorR\": 30, \"bgColorG\": 40, "
                                                 "\"bgColorB\": 80, \"bgColorOpacity\": 255"),
                          cell},
                         40, 60, 120))});
}

// The opponent search: the fight mode above with its switch and lock, the common mode
// below, each with its search button, cost and notes.
std::string searchLayout(const Design& d) {
    const float x = d.width / 2.0f - 400;
    const auto notes = [](const char* name, int r, int g, int b) {
        return panel(name, 20, 20, 400, 170,
                     {text("notice_title", 200, 150, "", 20), text("notice1", 200, 110, "", 16),
                      text("notice2", 200, 80, "", 16), text("notice3", 200, 50, "", 16)},
                     r, g, b);
    };
    // The children of a button stand relative to its middle. The button stands above
    // the world map's campaign and plunder buttons at the bottom right. Only the fight
    // mode's search can be locked: the ordinary one has no lock to show, which the
    // screen would never hide.
    const auto searchButton = [](const char* name, bool lockable) {
        std::vector<std::string> parts = {text("label_btn_search", 0, 14, "", 22), text("label_costNum", 10, -16, "", 20),
                                          image("tili_icon", "dlg_gem.png", -20, -16, 20, 20)};
        if (lockable) parts.push_back(image("Image_lock", "dlg_grey.png", 70, 20, 20, 20));
        return button(name, "dlg_green.png", 650, 100, 180, 70, "", parts);
    };
    // A cover dims the world map below: its buttons wait until the search is closed.
    return dialogLayout(
        d, {widget("Panel", place("cover", 0, 0, d.width, d.height) +
                                ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 10, \"bgColorG\": 10, "
                                "\"bgColorB\": 10, \"bgColorOpacity\": 160"),
            panel("bg_top", x, d.height / 2.0f + 10, 800, d.height / 2.0f - 80,
                  {text("top_title", 400, 210, "", 28), image("bg_unlock_notice", "dlg_grey.png", 620, 150, 300, 36),
                   text("label_unlock_notice", 620, 150, "", 18), searchButton("btn_search_sizhan", true),
                   image("img_active", "dlg_gem.png", 560, 210, 36, 36), text("label_open", 520, 210, "ON", 18),
                   text("label_close", 600, 210, "OFF", 18), notes("bg_search_notice", 110, 50, 50)},
                  130, 50, 50),
            panel("bg_down", x, 30, 800, d.height / 2.0f - 60,
                  {text("down_title", 400, 210, "", 28), searchButton("btn_search_normal", false),
                   notes("bg_down_search_notice", 40, 70, 110)},
                  50, 80, 130),
            button("btn_close", "dlg_red.png", d.width - 40.0f, d.height - 40.0f, 50, 50, "X")});
}

// ---- the home screen and its side panels ------------------------------------------------

std::string homeFrame(const char* name) { return frameImage(name, kHomeSheet); }

// A home-sheet frame stretched over w x h, anchored in its middle; its children stand
// relative to its middle, as those of every widget but a panel do.
std::string homeImage(const char* name, const char* frame, float x, float y, float w, float h,
                      const std::vector<std::string>& children = {}, bool touchable = false, bool visible = true) {
    return widget("ImageView",
                  place(name, x, y, w, h) + ", \"ignoreSize\": false, \"anchorPointX\": 0.5, \"anchorPointY\": 0.5" +
                      (touchable ? ", \"touchAble\": true" : "") + (visible ? "" : ", \"visible\": false") +
                      ", \"fileNameData\": " + homeFrame(frame),
                  children);
}

// The player views and the guild's screens draw the player's head from the home sheet.
#include "player_views_sample.h"
#include "guild_sample.h"

// A bar the screen fills (empty until then), drawn from a frame of its own size.
std::string homeBar(const char* name, const char* frame, float x, float y, float w, float h, int direction = 0) {
    return widget("LoadingBar", place(name, x, y, w, h) + ", \"anchorPointX\": 0.5, \"anchorPointY\": 0.5" +
                                    ", \"textureData\": " + homeFrame(frame) + ", \"direction\": " +
                                    number(direction) + ", \"percent\": 0");
}

std::string homeButton(const char* name, const char* frame, float x, float y, float w, float h, const char* title,
                       std::vector<std::string> children = {}) {
    return widget("Button",
                  place(name, x, y, w, h) + ", \"touchAble\": true, \"ignoreSize\": false, \"normalData\": " +
                      homeFrame(frame) + ", \"text\": \"" + title + "\", \"fontSize\": 18",
                  children);
}

// A count badge, hidden until there is something to count.
std::string homeBadge(const char* name, float x, float y) {
    return homeImage(name, "home_badge.png", x, y, 24, 24, {text("new_num", 0, 0, "0", 14)}, false, false);
}

// A button with its caption along its foot (which the screen fills and hides) and more;
// a button's children stand relative to its middle. Its picture shows what it does.
std::string captioned(const char* name, const char* frame, float x, float y, float size,
                      std::vector<std::string> more = {}) {
    more.insert(more.begin(), text("name", 0, 8 - size / 2, "", 12));
    return homeButton(name, frame, x, y, size, size, "", more);
}

std::string panelWith(const char* name, float x, float y, float w, float h, const std::string& extra,
                      const std::vector<std::string>& children, int r = -1, int g = 0, int b = 0, int opacity = 255) {
    const std::string colour = r < 0 ? "\"colorType\": 0"
                                     : "\"colorType\": 1, \"bgColorR\": " + number(r) + ", \"bgColorG\": " + number(g) +
                                           ", \"bgColorB\": " + number(b) + ", \"bgColorOpacity\": " + number(opacity);
    return widget("Panel", place(name, x, y, w, h) + ", " + colour + extra, children);
}

// One resource's counter: its icon, the bar over its back with the amount, and the
// capacity under them.
std::string resourceCounter(const char* suffix, const char* barFrame, const char* iconFrame, float x) {
    const std::string s = suffix;
    const auto named = [&s](const char* prefix) { return std::string(prefix) + s; };
    const std::string panelName = named("bg_me_"), icon = named("bgicon_me_"), bar = named("LoadingBar_me_"),
                      label = named("me_"), capacity = named("maxCapacity_");
    return panelWith(panelName.c_str(), x, 6, 205, 64, "",
                     {homeImage(icon.c_str(), iconFrame, 14, 48, 26, 26),
                      homeImage("barBack", "home_bar_back.png", 115, 48, 160, 16),
                      homeBar(bar.c_str(), barFrame, 115, 48, 160, 16),
                      widget("Label", place(label.c_str(), 115, 48, 0, 0) +
                                          ", \"touchAble\": true, \"text\": \"0\", \"fontSize\": 16"),
                      text(capacity.c_str(), 115, 22, "", 13)});
}

// The home screen's heads-up display over the base (transparent elsewhere): the
// player's panel, rings, shield and workers at the top, the resource counters at the
// top right, the shortcuts down the left, the world map and shop at the bottom right,
// the knapsack menu with its two lists folded away, the camp comparison out of sight
// at the left, and the hidden placement window.
std::string homeLayout(const Design& d) {
    const float W = float(d.width), H = float(d.height);
    const int shade = 210;
    const std::string player = panelWith(
        "playerInfo", 10, H - 84, 360, 74, "",
        {homeImage("playerHead", "home_head.png", 36, 37, 56, 56, {}, true), text("level", 100, 52, "Lv.1", 18),
         text("PlayerName", 220, 52, "", 20), homeImage("ExpBack", "home_bar_back.png", 140, 22, 120, 10),
         homeBar("ExpLoadingbar", "home_bar_exp.png", 140, 22, 120, 10),
         homeImage("gems", "home_gem.png", 236, 22, 22, 22), text("gems_num", 290, 22, "0", 18),
         homeButton("Button_addGems", "home_button.png", 340, 22, 26, 26, "+")},
        25, 30, 45, shade);
    const std::string resources = panelWith("playerRes", W - 430, H - 84, 420, 74, "",
                                            {resourceCounter("crystal", "home_bar_crystal.png", "home_crystal.png", 5),
                                             resourceCounter("magicspring", "home_bar_magic.png", "home_magic.png", 212)},
                                            25, 30, 45, shade);
    const std::string camp = panelWith(
        "camp_compare", -200, H - 180, 200, 64, ", \"touchAble\": true",
        {text("title", 100, 52, "", 14), text("ring_orc", 30, 32, "0", 16), text("ring_mankind", 170, 32, "0", 16),
         homeBar("loading_orc", "home_bar_orc.png", 90, 14, 160, 8),
         homeBar("loading_mankind", "home_bar_mankind.png", 90, 14, 160, 8, 1),
         homeImage("cursor", "home_white.png", 10, 14, 4, 18)},
        25, 30, 45, shade);
    const std::string leftList = panelWith(
        "left", -300, 0, 300, 80, ", \"clipAble\": true",
        {panelWith("list", 300, 0, 300, 80, "",
                   // The first slot stands by the knapsack while the menu is open: an
                   // empty place, not a button that does nothing.
                   {panel("list_1", 5, 10, 90, 60, {}),
                    homeButton("btn_achievement", "home_button.png", 150, 40, 90, 60, "",
                               {text("label_achievement", 0, -22, "", 12), homeBadge("bg_new_achievement", 39, 24)}),
                    homeButton("btn_set", "home_button.png", 250, 40, 90, 60, "", {text("Label_Set", 0, -22, "", 12)})},
                   25, 30, 45, shade)});
    const std::string upList = panelWith(
        "up", 0, 80, 80, 250, ", \"clipAble\": true",
        {panelWith("list", 0, -250, 80, 250, "",
                   {panel("list_1", 10, 5, 60, 50, {}),
                    homeButton("btn_building", "home_button.png", 40, 90, 60, 50, "",
                               {text("label_build", 0, -17, "", 12), homeBadge("bg_new_building", 24, 19)}),
                    homeButton("btn_guild", "home_button.png", 40, 150, 60, 50, "", {text("Label_Guild", 0, -17, "", 12)}),
                    homeButton("btn_rank", "home_button.png", 40, 210, 60, 50, "", {text("label_rank", 0, -17, "", 12)})},
                   25, 30, 45, shade)});
    const std::string knapsack =
        panelWith("knapsack", W - 250, 10, 80, 80, ", \"touchAble\": true",
                  {leftList, upList, homeImage("Image_roate", "home_knapsack.png", 40, 40, 60, 60),
                   homeBadge("bg_new_knapsack", 70, 70)},
                  25, 30, 45, shade);
    const std::string placement =
        panelWith("controlButtonWindow", W / 2 - 100, H / 2, 200, 60, ", \"visible\": false",
                  {homeButton("cancel", "home_badge.png", 40, 30, 64, 48, "X"),
                   homeButton("sure", "home_gem.png", 160, 30, 64, 48, "√")});
    return dialogLayout(
        d, {player, homeImage("ring", "home_ring.png", 30, H - 100, 24, 24), text("ring_num", 80, H - 100, "0", 18),
            text("ShieldNumber", 420, H - 26, "", 16),
            homeButton("addShield", "home_button.png", 490, H - 26, 28, 28, "+"),
            text("WorkerNumber", 420, H - 62, "0/0", 16),
            homeButton("addWorker", "home_button.png", 490, H - 62, 28, 28, "+"), resources, camp,
            hiddenText("tip", W / 2, 18, 16), text("Label_remind", W / 2, 110, "", 18),
            captioned("Button_DailyTask", "home_btn_daily.png", 44, 200, 56, {homeBadge("bg_new", 22, 22)}),
            captioned("mailButton", "home_btn_mail.png", 44, 270, 56, {homeBadge("bg_new_mail", 22, 22)}),
            captioned("btn_Login_reward", "home_btn_reward.png", 44, 340, 56, {homeBadge("bg_new", 22, 22)}),
            captioned("btn_Limit_privilege", "home_btn_offer.png", 44, 410, 56),
            captioned("button_pow", "home_btn_pow.png", 110, 340, 56),
            captioned("button_vip", "home_btn_vip.png", 110, 410, 56),
            captioned("BtnGoManor", "home_btn_map.png", W - 60, 60, 90),
            captioned("btn_shop", "home_btn_shop.png", W - 60, 170, 80), knapsack, placement});
}

// A battle-log cell template (hidden; the screen clones it per entry).
std::string logCell(const char* name, const std::vector<std::string>& children) {
    return panelWith(name, 5, 0, 290, 90, ", \"visible\": false", children, 50, 60, 80);
}

// The battle log: its panel stands behind the right edge (anchored in the middle of
// its width, as the screen places it) with the tab, caption and badge sticking out.
std::string battleLogLayout(const Design& d) {
    const std::vector<std::string> common = {
        text("name", 150, 70, "", 16), text("guild_name", 240, 70, "", 13),
        homeImage("icon_guild", "home_white.png", 20, 70, 24, 24)};
    auto with = [&common](std::vector<std::string> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    const std::string trophies = logCell(
        "cell_trophies",
        with({text("time", 60, 45, "", 13), text("crystal", 40, 20, "", 14), text("magicspring", 95, 20, "", 14),
              text("percent", 150, 45, "", 14), text("ring", 200, 45, "", 14),
              // The stars in the star font (sample_stars.h), at half its size.
              widget("TextBMFont", place("BitmapLabel_starts", 150, 20, 0, 0) +
                                       ", \"scaleX\": 0.5, \"scaleY\": 0.5, " + starFontOptions("000")),
              // Room round its longest caption ("Collect") in either language.
              homeButton("accept", "home_gem.png", 240, 22, 92, 30, "")}));
    const std::string battle =
        logCell("cell_battle", with({text("label_trophies", 90, 40, "", 14), text("time", 90, 15, "", 14)}));
    // A lost war's cell tells no time (the screen gives it none): its banner under the
    // names, its resources waiting under the banner.
    const std::string lost = logCell(
        "cell_war_lose",
        with({panelWith("banner", 0, 38, 200, 22, "", {text("label_trophies", 100, 11, "", 14)}),
              text("crystal", 40, 18, "", 14), text("magicspring", 95, 18, "", 14),
              homeButton("accept", "home_gem.png", 240, 22, 92, 30, "")}));
    const float W = float(d.width);
    return dialogLayout(
        // Above the home's shop button and below its resources; the list clips the
        // cells it scrolls out of its box.
        d, {panelWith("Trophies", W + 200, 220, 300, 330, ", \"anchorPointX\": 0.5, \"anchorPointY\": 0",
                      {widget("ListView", place("list", 0, 0, 300, 300) +
                                              ", \"direction\": 1, \"gravity\": 2, \"itemMargin\": 4, "
                                              "\"clipAble\": true, \"colorType\": 0"),
                       // The tab hangs out at the panel's left; its caption and the badge's
                       // count stand at their middles, as an image's or a button's children do.
                       // Tab and badge below the world map's resource buttons.
                       // Its caption wraps within the tab.
                       homeButton("Button_trophies", "home_button.png", -30, 150, 60, 120, "",
                                  {widget("Label", place("label_lock", 0, 0, 0, 0) +
                                                       ", \"touchAble\": true, \"areaWidth\": 54, \"areaHeight\": 100, "
                                                       "\"hAlignment\": 1, \"vAlignment\": 1, \"text\": \"\", \"fontSize\": 13")}),
                       homeImage("bg_new", "home_badge.png", -30, 226, 28, 28, {text("new_num", 0, 0, "0", 16)},
                                 true, false),
                       trophies, battle, lost},
                      25, 30, 45, 220)});
}

// A screen that stands beside the home screen, standing in as a small window of its
// colour with its title (the rest of the frame shows the home screen).
std::string sideWindowLayout(const Design& d, const char* title, float x, float y, float w, float h, int r, int g,
                             int b, int size) {
    return dialogLayout(d, {panelWith("window", x, y, w, h, "", {text("title", w / 2, h / 2, title, size)}, r, g, b)});
}

#include "world_map_sample.h"

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER TEXT_TABLE\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path image = root / "datafiles/ui/image";
    std::vector<SampleText> texts;
    if (!readSampleTexts(argv[2], texts)) return 1;
    bool ok = writeTextFile(image / "LoadingBarState0.plist", sheetPlist(kFrames, "LoadingBarState0.png")) &&
              writeSheetImage(image / "LoadingBarState0.png", kFrames, kSheetWidth, kSheetHeight) &&
              writeTextFile(image / "dialogs.plist", sheetPlist(kDialogFrames, "dialogs.png")) &&
              writeMarkedSheet(image / "dialogs.png", kDialogFrames, kDialogSheetWidth, kDialogSheetHeight, kDialogMarks,
                               "dlg_slot.png", 2) &&
              writeTextFile(image / "lists.plist", sheetPlist(kListFrames, "lists.png")) &&
              writeSheetImage(image / "lists.png", kListFrames, kListSheetWidth, kListSheetHeight, kMarkFrame,
                              kMarkRing) &&
              writeTextFile(root / "datafiles/ui/sample/shell_lists.ejson", shellListsLayout()) &&
              writeTextFile(image / "home.plist", sheetPlist(kHomeFrames, "home.png")) &&
              writeMarkedSheet(image / "home.png", kHomeFrames, kHomeSheetWidth, kHomeSheetHeight, kHomeMarks) &&
              writeTextFile(root / "datafiles/fireeffect/EnergyEffect0.plist", sheetPlist(kEnergyFrames, "EnergyEffect0.png")) &&
              writeSheetImage(root / "datafiles/fireeffect/EnergyEffect0.png", kEnergyFrames, kEnergySheetWidth,
                              kEnergySheetHeight) &&
              writeTextFile(image / "campaign.plist", sheetPlist(kCampaignFrames, "campaign.png")) &&
              writeSheetImage(image / "campaign.png", kCampaignFrames, kCampaignSheetWidth, kCampaignSheetHeight) &&
              writeTextFile(root / "datafiles/language/ENG.mlt", sample_texts::languageFile(texts, false)) &&
              writeTextFile(root / "datafiles/vip/vip.xml", vipSample()) &&
              writeTextFile(root / "datafiles/scene/nodes/common/7.x", remainsNodeSample()) &&
              writeTextFile(root / "datafiles/language/ZHO.mlt", sample_texts::languageFile(texts, true));
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(d.width) + "_" + number(d.height) + "_" + d.language);
        ok = ok && writeTextFile(folder / "LoadingBar.ejson", loadingLayout(d));
        for (const Screen& s : kScreens) ok = ok && writeTextFile(folder / s.layout, screenLayout(d, s));
        ok = ok && writeTextFile(folder / "SystemNotice.ejson", promptLayout(d)) &&
             writeTextFile(folder / "XMessageBox.ejson", messageBoxLayout(d)) &&
             writeTextFile(folder / "WaittingState.ejson", curtainLayout(d)) &&
             writeTextFile(folder / "BuildingOpWindow.ejson", barLayout(d)) &&
             writeTextFile(folder / "DefendTimeState.ejson", scheduleLayout(d)) &&
             writeTextFile(folder / "BigMapMatchState.ejson", searchLayout(d)) &&
             writeTextFile(folder / "BigMap.ejson", worldMapLayout(d)) &&
             writeTextFile(folder / "SingleBattleState.ejson", campaignLayout(d)) &&
             writeTextFile(folder / "PlayerInfoState.ejson", profileLayout(d)) &&
             writeTextFile(folder / "OtherPlayerInfo.ejson", otherProfileLayout(d)) &&
             writeTextFile(folder / "LookPlayerState.ejson", visitLayout(d)) &&
             writeTextFile(folder / "AchievementState.ejson", achievementLayout(d)) &&
             writeTextFile(folder / "GuildViewState.ejson", guildViewLayout(d)) &&
             writeTextFile(folder / "SendGuildMail.ejson", guildMailLayout(d)) &&
             writeTextFile(folder / "main.ejson", homeLayout(d)) &&
             writeTextFile(folder / "BattleInfoState.ejson", battleLogLayout(d)) &&
             writeTextFile(folder / "ChatState.ejson", sideWindowLayout(d, "Chat", 0, 20, 40, 120, 40, 90, 80, 12));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
