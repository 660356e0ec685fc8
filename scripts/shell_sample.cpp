// Writes the game start-up's sample data into the given data folder (the folder that
// holds datafiles/): the loading screen's sprite sheet (datafiles/ui/image/
// LoadingBarState0.plist and .png), the language texts "ENG" and "ZHO"
// (datafiles/language/*.mlt) and one layout per screen state in the layout folder of
// each design resolution of datafiles/ui/gui.cfg. Built and run by
// make-shell-sample.sh.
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
    {"XMessageBox.ejson", "Message", 60, 60, 80},
    {"GameSet.ejson", "Settings", 60, 80, 90},
    {"PlayerInfoState.ejson", "Profile", 50, 90, 110},
    {"OtherPlayerInfo.ejson", "Other player", 50, 80, 100},
    {"RegisterState.ejson", "Sign up", 40, 70, 90},
    {"GameRankState.ejson", "Rankings", 90, 90, 40},
    {"GameHelp.ejson", "Help", 60, 100, 100},
    {"GuildViewState.ejson", "Guild", 80, 50, 100},
    {"AchievementState.ejson", "Achievements", 110, 90, 40},
    {"SendGuildMail.ejson", "Guild mail", 70, 60, 100},
    {"MailState.ejson", "Mail", 60, 70, 110},
    {"ChatState.ejson", "Chat", 40, 90, 80},
    {"ReplayState.ejson", "Replay", 90, 50, 80},
    {"LookPlayerState.ejson", "Visit", 60, 100, 70},
    {"DailyTaskState.ejson", "Daily tasks", 100, 80, 50},
    {"LoginReward.ejson", "Login rewards", 110, 70, 80},
    {"NoticeState.ejson", "Notices", 70, 80, 60},
    {"BigMap.ejson", "World map", 40, 80, 60},
    {"BigMapMatchState.ejson", "Opponent search", 80, 70, 50},
    {"PowState.ejson", "Energy", 100, 100, 40},
    {"DefendTimeState.ejson", "Defence schedule", 90, 70, 70},
    {"BattleInfoState.ejson", "Battle log", 70, 70, 90},
    {"GharryShopState.ejson", "Merchant", 100, 70, 40},
    {"SystemNotice.ejson", "Notice", 50, 50, 60},
};

using Texts = std::vector<std::pair<const char*, const char*>>;

const Texts kEnglish = {
    {"TID_MAIN_TIME_DAY", "d"},          {"TID_MAIN_TIME_HOUR", "h"},
    {"TID_MAIN_TIME_MINUTE", "m"},       {"TID_MAIN_TIME_SECOND", "s"},
    {"TID_MEMBER", "Member"},            {"TID_PT_ELDER", "Elder"},
    {"TID_VICE_CHAIRMAN", "Co-leader"},  {"TID_CHAIRMAN", "Leader"},
    {"TID_GUILD_JOIN_TYPE0", "Anyone can join"}, {"TID_GUILD_JOIN_TYPE1", "Invite only"},
    {"TID_GUILD_JOIN_TYPE2", "Closed"},  {"TID_LOADING", "Loading..."},
};

const Texts kChinese = {
    {"TID_MAIN_TIME_DAY", "天"},          {"TID_MAIN_TIME_HOUR", "小时"},
    {"TID_MAIN_TIME_MINUTE", "分"},       {"TID_MAIN_TIME_SECOND", "秒"},
    {"TID_MEMBER", "成员"},               {"TID_PT_ELDER", "长老"},
    {"TID_VICE_CHAIRMAN", "副会长"},      {"TID_CHAIRMAN", "会长"},
    {"TID_GUILD_JOIN_TYPE0", "任何人可加入"}, {"TID_GUILD_JOIN_TYPE1", "仅限邀请"},
    {"TID_GUILD_JOIN_TYPE2", "不可加入"}, {"TID_LOADING", "加载中..."},
};

bool writeSheetImage(const std::filesystem::path& path) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSheetWidth) * kSheetHeight * 4, 0);
    for (const SheetFrame& f : kFrames) {
        for (int y = f.y - kRing; y < f.y + f.h + kRing; ++y) {
            for (int x = f.x - kRing; x < f.x + f.w + kRing; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kSheetWidth + x) * 4];
                p[0] = f.r;
                p[1] = f.g;
                p[2] = f.b;
                p[3] = 255;
            }
        }
    }
    return writeRgbaPng(path.string(), kSheetWidth, kSheetHeight, rgba);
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

std::string frameImage(const char* name) {
    return std::string("{ \"path\": \"") + name +
           "\", \"plistFile\": \"datafiles/ui/image/LoadingBarState0.plist\", \"resourceType\": 1 }";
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path image = root / "datafiles/ui/image";
    bool ok = writeTextFile(image / "LoadingBarState0.plist", sheetPlist(kFrames, "LoadingBarState0.png")) && writeSheetImage(image / "LoadingBarState0.png") &&
              writeTextFile(root / "datafiles/language/ENG.mlt", languageFile(kEnglish)) &&
              writeTextFile(root / "datafiles/language/ZHO.mlt", languageFile(kChinese));
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(d.width) + "_" + number(d.height) + "_" + d.language);
        ok = ok && writeTextFile(folder / "LoadingBar.ejson", loadingLayout(d));
        for (const Screen& s : kScreens) ok = ok && writeTextFile(folder / s.layout, screenLayout(d, s));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
