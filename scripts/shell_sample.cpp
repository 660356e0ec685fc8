// Writes the game start-up's sample data into the given data folder (the folder that
// holds datafiles/): the loading screen's sprite sheet (datafiles/ui/image/
// LoadingBarState0.plist and .png), the dialogs' sheet of flat-coloured frames
// (datafiles/ui/image/dialogs.plist and .png), the shell widgets' sheet (troop cell,
// selection mark, guild icons: datafiles/ui/image/lists.plist and .png) with the layout
// that shows them (datafiles/ui/sample/shell_lists.ejson), the language texts "ENG"
// and "ZHO" (datafiles/language/*.mlt) and one layout per screen state, the system
// prompt, the message box and the transition curtain in the layout folder of each
// design resolution of datafiles/ui/gui.cfg. Built and run by make-shell-sample.sh.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sample_sheet.h"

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
// tests/src/app/DialogsScene_test.cpp, looks for these colours).
const SheetFrame kDialogFrames[] = {
    {"dlg_green.png", 2, 2, 16, 16, 60, 190, 70},     {"dlg_red.png", 22, 2, 16, 16, 200, 40, 40},
    {"dlg_gem.png", 42, 2, 16, 16, 230, 200, 40},     {"dlg_grey.png", 62, 2, 16, 16, 120, 120, 120},
    {"dlg_door.png", 82, 2, 16, 16, 110, 80, 40},     {"dlg_sword.png", 102, 2, 16, 16, 200, 200, 210},
    {"dlg_hammer.png", 122, 2, 16, 16, 90, 90, 100},  {"dlg_shield.png", 142, 2, 16, 16, 180, 30, 30},
};
constexpr int kDialogSheetWidth = 256;
constexpr int kDialogSheetHeight = 32;
constexpr const char* kDialogSheet = "datafiles/ui/image/dialogs.plist";

// The shell widgets' frames (the shell-lists scene's test,
// tests/src/app/ShellListsScene_test.cpp, looks for these colours). The selection mark
// is a white ring kMarkRing wide around a clear middle, tinted by the strip.
const SheetFrame kListFrames[] = {
    {"troop_cell.png", 2, 2, 16, 16, 70, 90, 130},
    {"Icon_TableView_Unknow.png", 22, 2, 16, 16, 140, 90, 200},
    {"guild_icon_0.png", 42, 2, 16, 16, 200, 60, 60},
    {"guild_icon_1.png", 62, 2, 16, 16, 60, 200, 60},
    {"guild_icon_2.png", 82, 2, 16, 16, 60, 60, 200},
    {"guild_icon_3.png", 102, 2, 16, 16, 230, 160, 30},
    {"guild_icon_4.png", 122, 2, 16, 16, 30, 200, 200},
    {"select_mark.png", 2, 22, 32, 32, 255, 255, 255},
};
constexpr const char* kMarkFrame = "select_mark.png";
constexpr int kMarkRing = 4;
constexpr int kListSheetWidth = 256;
constexpr int kListSheetHeight = 64;
constexpr const char* kListSheet = "datafiles/ui/image/lists.plist";

struct Design {
    int width, height;
    const char* language;
};
// As datafiles/ui/gui.cfg lists them.
const Design kDesigns[] = {{960, 640, "ENG"}, {1136, 640, "ENG"}, {1024, 768, "ENG"}};

// Every layout a screen state loads, with the colour its panel is filled with.
struct Screen {
    const char* layout;
    const char* title;
    uint8_t r, g, b;
};
const Screen kScreens[] = {
    {"main.ejson", "Home", 70, 120, 60},
    {"ShopState.ejson", "Shop", 120, 80, 40},
    {"SingleBattleState.ejson", "Campaign", 110, 60, 60},
    {"WarState.ejson", "Battle preparation", 90, 60, 100},
    {"BattleDefend.ejson", "Defence", 100, 50, 50},
    {"PlayerInfoState.ejson", "Profile", 50, 90, 110},
    {"OtherPlayerInfo.ejson", "Other player", 50, 80, 100},
    {"GameRankState.ejson", "Rankings", 90, 90, 40},
    {"GuildViewState.ejson", "Guild", 80, 50, 100},
    {"AchievementState.ejson", "Achievements", 110, 90, 40},
    {"SendGuildMail.ejson", "Guild mail", 70, 60, 100},
    {"MailState.ejson", "Mail", 60, 70, 110},
    {"ChatState.ejson", "Chat", 40, 90, 80},
    {"ReplayState.ejson", "Replay", 90, 50, 80},
    {"LookPlayerState.ejson", "Visit", 60, 100, 70},
    {"BigMap.ejson", "World map", 40, 80, 60},
    {"BigMapMatchState.ejson", "Opponent search", 80, 70, 50},
    {"PowState.ejson", "Energy", 100, 100, 40},
    {"DefendTimeState.ejson", "Defence schedule", 90, 70, 70},
    {"BattleInfoState.ejson", "Battle log", 70, 70, 90},
    {"GharryShopState.ejson", "Merchant", 100, 70, 40},
};

using Texts = std::vector<std::pair<const char*, const char*>>;

const Texts kEnglish = {
    {"TID_MAIN_TIME_DAY", "d"},          {"TID_MAIN_TIME_HOUR", "h"},
    {"TID_MAIN_TIME_MINUTE", "m"},       {"TID_MAIN_TIME_SECOND", "s"},
    {"TID_MEMBER", "Member"},            {"TID_PT_ELDER", "Elder"},
    {"TID_VICE_CHAIRMAN", "Co-leader"},  {"TID_CHAIRMAN", "Leader"},
    {"TID_GUILD_JOIN_TYPE0", "Anyone can join"}, {"TID_GUILD_JOIN_TYPE1", "Invite only"},
    {"TID_GUILD_JOIN_TYPE2", "Closed"},  {"TID_LOADING", "Loading..."},
    {"TID_BTN_INFO", "Info"},            {"TID_BTN_UPGRADE", "Upgrade"},
    {"TID_BTN_COLLECT", "Collect"},      {"TID_BTN_REMOVE", "Remove"},
    {"TID_BTN_CANCEL_TASK", "Cancel"},   {"TID_BTN_FINISH_NOW", "Finish"},
    {"TID_ASSERT_CHECK_UPDATE", "Checking for updates..."},
    {"TID_ASSERT_DOWNLOADING_RES", "Downloading %d%%"},
    {"TID_ASSERT_LOADING_RES", "Loading resources..."},
    // The small screens (their layouts: make-small-screens-sample.sh).
    {"TID_BTN_OK", "OK"},                {"TID_BTN_CANCEL", "Cancel"},
    {"TID_FIGHT", "A battle is coming: defend first"},
    {"TID_MISSION", "Daily tasks"},      {"TID_RECOMMENDED_TASK", "Recommended"},
    {"TID_RESEARCH_UPGRADE", "Research and upgrades"}, {"TID_INFRASTRUCTURE", "Infrastructure"},
    {"TID_JOIN_BATTLE", "Battle"},       {"TID_ACHIEVEMENT_ACCEPT", "Collect"},
    {"TID_TASK_DESCRIPTION", "Task"},    {"TID_TASK_REWARD", "Reward"},
    {"TID_LOGIN_REWARD", "Login rewards"}, {"TID_LOGIN_DAY", "Log in every day for a bigger reward"},
    {"TID_CONSECUTIVE_DAY1", "Day 1"},   {"TID_CONSECUTIVE_DAY2", "Day 2"},
    {"TID_CONSECUTIVE_DAY3", "Day 3"},   {"TID_CONSECUTIVE_DAY4", "Day 4"},
    {"TID_CONSECUTIVE_DAY5", "Day 5"},   {"TID_CONSECUTIVE_DAY6", "Day 6"},
    {"TID_CONSECUTIVE_DAY7", "Day 7"},   {"TID_X", "x%d"},
    {"TID_LOGIN_HAD", "Collected"},      {"TID_ACCEPT_RESOUCE_SUCCESS", "Reward collected"},
    {"TID_LOGIN_FAIL", "Could not collect the reward"},
    {"TID_HELP_NEWS", "News"},
    {"TID_CHOOSE_BEFOER1", "Long ago the sky islands were one land."},
    {"TID_CHOOSE_BEFOER2", "Then the land broke, and two peoples took to the air."},
    {"TID_CHOOSE_BEFOER3", "Now each fortress must choose its side."},
    {"TID_CLICK_CMP", "Choose your camp"},
    {"TID_CHOSE_MANKIND_TIPS_CAMP", "Mankind: sturdy walls and disciplined troops."},
    {"TID_CHOSE_ORC_TIPS_CAMP", "Orcs: raw strength and fierce raids."},
    {"TID_BTN_JOIN", "Join"},            {"TID_MAN_NAME", "Mankind"},
    {"TID_ORC_NAME", "Orcs"},            {"TID_YOU_CHOSE", "Your choice"},
    {"TID_CHOSE_MAN_CAMP", "Join mankind? The choice is for good."},
    {"TID_CHOSE_NOMAM_CAMP", "Join the orcs? The choice is for good."},
    {"TID_TASK_TRAIN", "Train troops"},  {"TID_TASK_TRAIN_MORE", "Train an army"},
    {"TID_TASK_TRAIN_INFO", "Train %d troops in your camps."},
    {"TID_TASK_REINFORCE", "Ask for reinforcements"},
    {"TID_TASK_REINFORCE_INFO", "Request troops from your guild at the %s."},
    {"TID_TASK_GUILD", "Join a guild"},  {"TID_TASK_GUILD_INFO", "Join a guild: rebuild the %s first."},
    {"TID_TASK_SINGLE", "Win a campaign battle"}, {"TID_TASK_SINGLE_INFO", "Clear chapter %d: %s"},
    {"TID_1203_NAME", "The Ridge"},      {"TID_1203_NAME_ORC", "The Burning Ridge"},
    {"TID_TASK_ONLINE", "Raid fortresses"},
    {"TID_JOIN_ONLINE_INFO", "Raid %d fortresses."},
    {"TID_JOIN_ONLINE_INFO_ORC", "Raid %d fortresses of the %s."},
    {"TID_JOIN_ONLINE_INFO_MANKIND", "Raid %d fortresses of the %s."},
    {"TID_GAME_SET", "Settings"},        {"TID_MUSIC", "Music"},
    {"TID_AUDIO", "Sound"},              {"TID_STATUS_OPEN", "On"},
    {"TID_STATUS_CLOSE", "Off"},         {"TID_BOUND_USER", "Link account"},
    {"TID_IS_BOUND", "Linked"},          {"TID_NOT_BOUND", "Not linked"},
    {"TID_BOUND_GUEST", "Guest"},        {"TID_HELP", "Help"},
    {"TID_IS_SURE_LANGUAGE", "Switch the language?"},
    {"TID_LANGUAGE_ENG", "English"},     {"TID_LANGUAGE_ZHO", "Chinese"},
    {"TID_LANGUAGE_FRE", "French"},      {"TID_LANGUAGE_ITA", "Italian"},
    {"TID_LANGUAGE_GER", "German"},      {"TID_LANGUAGE_SPA", "Spanish"},
    {"TID_CALL_US", "Write to us"},      {"TID_HELP_QQ", "Chat: skyfort"},
    {"TID_HELP_PHONE", "Phone: none"},   {"TID_HELP_EMAIL", "Mail: support@example.com"},
    {"TID_HELP_Q1", "How do I get more gems?"},
    {"TID_HELP_A1", "Collect daily task rewards and log in every day; the seventh day gives the most."},
    {"TID_HELP_Q2", "Why can I not attack?"}, {"TID_HELP_A2", "A defence is coming: defend your fortress first."},
    {"TID_HELP_Q3", "Can I change my camp?"}, {"TID_HELP_A3", "No. The camp you join is yours for good."},
};

const Texts kChinese = {
    {"TID_MAIN_TIME_DAY", "天"},          {"TID_MAIN_TIME_HOUR", "小时"},
    {"TID_MAIN_TIME_MINUTE", "分"},       {"TID_MAIN_TIME_SECOND", "秒"},
    {"TID_MEMBER", "成员"},               {"TID_PT_ELDER", "长老"},
    {"TID_VICE_CHAIRMAN", "副会长"},      {"TID_CHAIRMAN", "会长"},
    {"TID_GUILD_JOIN_TYPE0", "任何人可加入"}, {"TID_GUILD_JOIN_TYPE1", "仅限邀请"},
    {"TID_GUILD_JOIN_TYPE2", "不可加入"}, {"TID_LOADING", "加载中..."},
    {"TID_ASSERT_CHECK_UPDATE", "正在检查更新..."},
    {"TID_ASSERT_DOWNLOADING_RES", "正在下载资源 %d%%"},
    {"TID_ASSERT_LOADING_RES", "正在加载资源..."},
};

// A frame named `ring` keeps only its outer `ringWidth` pixels; its middle is clear.
template <size_t N>
bool writeSheetImage(const std::filesystem::path& path, const SheetFrame (&frames)[N], int sheetWidth,
                     int sheetHeight, const char* ring = nullptr, int ringWidth = 0) {
    std::vector<uint8_t> rgba(static_cast<size_t>(sheetWidth) * sheetHeight * 4, 0);
    for (const SheetFrame& f : frames) {
        const bool ringed = ring && std::string(f.name) == ring;
        for (int y = f.y - kRing; y < f.y + f.h + kRing; ++y) {
            for (int x = f.x - kRing; x < f.x + f.w + kRing; ++x) {
                const bool middle = x >= f.x + ringWidth && x < f.x + f.w - ringWidth && y >= f.y + ringWidth &&
                                    y < f.y + f.h - ringWidth;
                if (ringed && middle) continue;
                uint8_t* p = &rgba[(static_cast<size_t>(y) * sheetWidth + x) * 4];
                p[0] = f.r;
                p[1] = f.g;
                p[2] = f.b;
                p[3] = 255;
            }
        }
    }
    return writeRgbaPng(path.string(), sheetWidth, sheetHeight, rgba);
}

// The language file: a 32-bit count, then per text its key and text, each after a
// 16-bit length, all little-endian.
std::string languageFile(const Texts& texts) {
    std::string out;
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(static_cast<uint32_t>(texts.size()), 4);
    for (const auto& [key, text] : texts) {
        const std::string k = key, t = text;
        put(static_cast<uint32_t>(k.size()), 2);
        out += k;
        put(static_cast<uint32_t>(t.size()), 2);
        out += t;
    }
    return out;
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
        label("remindInfo", cx, d.height / 8, "", 20),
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
                   const std::vector<std::string>& children = {}) {
    return widget("Button",
                  place(name, x, y, w, h) + ", \"touchAble\": true, \"ignoreSize\": false, \"normalData\": " +
                      frameImage(frame, kDialogSheet) + ", \"text\": \"" + title + "\", \"fontSize\": 24",
                  children);
}

std::string text(const char* name, float x, float y, const char* content, int size) {
    return widget("Label", place(name, x, y, 0, 0) + ", \"text\": \"" + content + "\", \"fontSize\": " + number(size));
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

// The message box: the cover, its close button and the four panels in the middle.
std::string messageBoxLayout(const Design& d) {
    const float x = d.width / 2.0f - 250, y = d.height / 2.0f - 200;
    auto box = [&](const char* name, std::vector<std::string> children) {
        return panel(name, x, y, 500, 400, children, 70, 50, 110);
    };
    return dialogLayout(
        d, {widget("Panel", place("mainCover", 0, 0, d.width, d.height) +
                                ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": 10, \"bgColorG\": 10, "
                                "\"bgColorB\": 10, \"bgColorOpacity\": 160"),
            button("btn_close", "dlg_red.png", d.width - 40.0f, d.height - 40.0f, 50, 50, "X"),
            box("okCancel", {text("title", 250, 360, "", 28), text("content", 250, 220, "", 22),
                             button("btn_ok", "dlg_green.png", 130, 60, 160, 60, "OK"),
                             button("btn_cancel", "dlg_red.png", 370, 60, 160, 60, "Cancel"),
                             button("btn_clone", "dlg_red.png", 470, 370, 40, 40, "X")}),
            box("gems", {text("title", 250, 360, "", 28), text("content", 250, 220, "", 22),
                         text("costNum", 250, 150, "", 26), button("btn_buyGems", "dlg_green.png", 250, 60, 180, 60, "Buy")}),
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
                                     {icon, text("num", 0, -33, "X0", 18), text("level", -28, 35, "1", 16)});
    return layout(d, "\"colorType\": 0, \"backGroundImageData\": null",
                  {panel("Panel_List", 40, 130, 300, 400, {}, 30, 34, 48),
                   panel("Panel_Troops", 0, 0, 1136, 110, {}, 24, 28, 36), cell,
                   centred("selectMark", 200, 450, 84, 94, listFrame(kMarkFrame), false)});
}

// The operation bar of a selected building: its buttons (hidden until a building shows
// them, each with its caption, cost icon and cost), and the cover behind an open window.
std::string barLayout(const Design& d) {
    const struct {
        const char* name;
        const char* frame;
    } buttons[] = {
        {"btn_info", "dlg_grey.png"},      {"btn_upgrade", "dlg_green.png"}, {"btn_upgrade_hall", "dlg_green.png"},
        {"btn_collect", "dlg_gem.png"},    {"btn_remove", "dlg_red.png"},    {"btn_cancel", "dlg_red.png"},
        {"btn_finish", "dlg_gem.png"},
    };
    std::vector<std::string> children;
    for (const auto& b : buttons) {
        children.push_back(button(b.name, b.frame, -200, -200, 110, 90, "",
                                  {text("TypeName", 55, 66, "", 18), image("costResIcon", "dlg_gem.png", 24, 22, 20, 20),
                                   text("costResNum", 70, 22, "", 18)}));
    }
    children.push_back(widget("Panel", place("MainCover", 0, 0, float(d.width), float(d.height)) +
                                           ", \"visible\": false, \"colorType\": 1, \"bgColorR\": 0, \"bgColorG\": 0, "
                                           "\"bgColorB\": 0, \"bgColorOpacity\": 120"));
    return dialogLayout(d, children);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path image = root / "datafiles/ui/image";
    bool ok = writeTextFile(image / "LoadingBarState0.plist", sheetPlist(kFrames, "LoadingBarState0.png")) &&
              writeSheetImage(image / "LoadingBarState0.png", kFrames, kSheetWidth, kSheetHeight) &&
              writeTextFile(image / "dialogs.plist", sheetPlist(kDialogFrames, "dialogs.png")) &&
              writeSheetImage(image / "dialogs.png", kDialogFrames, kDialogSheetWidth, kDialogSheetHeight) &&
              writeTextFile(image / "lists.plist", sheetPlist(kListFrames, "lists.png")) &&
              writeSheetImage(image / "lists.png", kListFrames, kListSheetWidth, kListSheetHeight, kMarkFrame,
                              kMarkRing) &&
              writeTextFile(root / "datafiles/ui/sample/shell_lists.ejson", shellListsLayout()) &&
              writeTextFile(root / "datafiles/language/ENG.mlt", languageFile(kEnglish)) &&
              writeTextFile(root / "datafiles/language/ZHO.mlt", languageFile(kChinese));
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(d.width) + "_" + number(d.height) + "_" + d.language);
        ok = ok && writeTextFile(folder / "LoadingBar.ejson", loadingLayout(d));
        for (const Screen& s : kScreens) ok = ok && writeTextFile(folder / s.layout, screenLayout(d, s));
        ok = ok && writeTextFile(folder / "SystemNotice.ejson", promptLayout(d)) &&
             writeTextFile(folder / "XMessageBox.ejson", messageBoxLayout(d)) &&
             writeTextFile(folder / "WaittingState.ejson", curtainLayout(d)) &&
             writeTextFile(folder / "BuildingOpWindow.ejson", barLayout(d));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
