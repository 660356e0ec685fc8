// Writes the chat's and the ranking screen's sample layouts ("ChatState.ejson" and
// "GameRankState.ejson") into the layout folder of each design resolution of
// datafiles/ui/gui.cfg, over the plain panels that make-shell-sample.sh writes for them.
// Every picture is the home sheet's white frame tinted by its widget, so no sheet of
// their own is needed; only the camp contest's winner marks are a small bitmap font
// of their own in datafiles/ui/font. The chat and rankings scenes' tests
// (tests/src/scenes/screens/ChatScene_test.cpp) and the game flow
// (tests/src/app/SampleGameFlowChat_test.cpp) read these colours and places. Built and
// run by make-chat-sample.sh.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sample_support.h"

namespace {

constexpr const char* kSheet = "datafiles/ui/image/home.plist";
constexpr const char* kWhite = "home_white.png";

// Keep in step with ChatScene_test.cpp and SampleGameFlowChat_test.cpp.
const Colour kChatPanel{34, 52, 78};
const Colour kChatTabs{44, 62, 92};
const Colour kChatList{26, 40, 60};
const Colour kChatCell{52, 70, 100};
const Colour kChatGuildCell{58, 64, 96};
const Colour kChatTab{230, 150, 50};
const Colour kChatBadge{220, 40, 40};
const Colour kChatButton{40, 56, 90};
const Colour kChatSend{60, 150, 80};
const Colour kChatInput{20, 28, 40};
const Colour kChatWar{96, 50, 50};
const Colour kChatSupport{46, 86, 56};
const Colour kChatApply{50, 50, 96};
const Colour kChatBar{200, 200, 60};
const Colour kChatMenu{70, 76, 92};
const Colour kChatDonation{80, 76, 46};
const Colour kChatCamp{230, 150, 50};
const Colour kChatGuild{70, 170, 110};
const Colour kWhiteColour{255, 255, 255};
const Colour kShade{10, 12, 20};

const Colour kRankWindow{40, 44, 64};
const Colour kRankPage{50, 56, 82};
const Colour kRankTab{60, 54, 40};
const Colour kRankClose{200, 40, 40};
const Colour kRankRing{30, 30, 36};
const Colour kRankMankind{60, 120, 220};
const Colour kRankOrc{220, 60, 60};
const Colour kRankRow{72, 78, 100};
// Under a rank's change, whose ink is blue for a rise and red for a fall: dark enough for
// both to read.
const Colour kRankChange{24, 26, 34};
const Colour kRankBuff{30, 70, 40};
const Colour kRankMenu{90, 90, 110};

std::string tint(const char* prefix, const Colour& c) {
    return std::string(", \"") + prefix + "R\": " + number(c.r) + ", \"" + prefix + "G\": " + number(c.g) + ", \"" +
           prefix + "B\": " + number(c.b);
}

// A panel (lower-left corner at x, y) in one colour, or clear without one.
std::string panel(const char* name, float x, float y, float w, float h, const Colour* colour,
                  const std::vector<std::string>& children = {}, bool visible = true, bool touchable = false,
                  bool clip = false) {
    const std::string fill = colour ? ", \"colorType\": 1" + tint("bgColor", *colour) + ", \"bgColorOpacity\": 255"
                                    : std::string(", \"colorType\": 0");
    return widget("Panel", place(name, x, y, w, h, visible) + fill + (touchable ? ", \"touchAble\": true" : "") +
                               (clip ? ", \"clipAble\": true" : ""),
                  children);
}

std::string white() {
    return std::string("{ \"path\": \"") + kWhite + "\", \"plistFile\": \"" + kSheet + "\", \"resourceType\": 1 }";
}

// The white frame stretched over w x h in one colour, centred on (x, y). Its children
// stand relative to its middle, as a button's do.
std::string image(const char* name, const Colour& colour, float x, float y, float w, float h, bool visible = true,
                  const std::vector<std::string>& children = {}) {
    return widget("ImageView",
                  place(name, x, y, w, h, visible) + ", \"ignoreSize\": false, \"fileNameData\": " + white() +
                      tint("color", colour),
                  children);
}

std::string button(const char* name, const Colour& colour, float x, float y, float w, float h, bool visible = true,
                   const std::vector<std::string>& children = {}, const char* title = "") {
    return widget("Button",
                  place(name, x, y, w, h, visible) + ", \"touchAble\": true, \"ignoreSize\": false, \"scale9Enable\": "
                  "true, \"scale9Width\": " + number(w) + ", \"scale9Height\": " + number(h) + ", \"normalData\": " +
                      white() + ", \"text\": \"" + title + "\", \"fontSize\": 20" + tint("color", colour),
                  children);
}

// A frame of the home sheet in its own colours (a tinted image tints its texts too),
// centred on (x, y).
std::string framed(const char* name, const char* frame, float x, float y, float w, float h, bool visible = true,
                   const std::vector<std::string>& children = {}) {
    return widget("ImageView", place(name, x, y, w, h, visible) + ", \"ignoreSize\": false, \"fileNameData\": { \"path\": \"" +
                                   frame + "\", \"plistFile\": \"" + kSheet + "\", \"resourceType\": 1 }",
                  children);
}

// A label centred on (x, y), or starting there with `left`.
std::string label(const char* name, float x, float y, int size, bool visible = true, bool left = false,
                  const char* text = "") {
    return widget("Label", place(name, x, y, 0, 0, visible) + ", \"text\": \"" + text + "\", \"fontSize\": " +
                               number(size) + (left ? ", \"anchorPointX\": 0, \"anchorPointY\": 0.5" : ""));
}

std::string bar(const char* name, const Colour& colour, float x, float y, float w, float h, int direction = 0) {
    return widget("LoadingBar", place(name, x, y, w, h) + ", \"scale9Enable\": true, \"textureData\": " + white() +
                                    ", \"direction\": " + number(direction) + ", \"percent\": 0" + tint("color", colour));
}

// The input line takes a message of at most 40 width units (a Chinese character counts
// two): two lines of a chat cell at the most.
std::string field(const char* name, float x, float y, float w, float h) {
    return widget("TextField", place(name, x, y, w, h) +
                                   ", \"anchorPointX\": 0, \"anchorPointY\": 0.5, \"text\": \"\", \"placeHolder\": \"\", "
                                   "\"fontSize\": 20, \"touchAble\": true, \"maxLengthEnable\": true, \"maxLength\": 40");
}

// A message's words, standing on their first line's foot: a message that wraps grows
// upwards into the room its cell grows by, under the sender's line.
std::string words(float x, float y) {
    return widget("Label", place("PlayerSendText", x, y, 0, 0) +
                               ", \"text\": \"\", \"fontSize\": 20, \"anchorPointX\": 0, \"anchorPointY\": 0");
}

// ---- the chat ----

// The panel's width and its height below the design's top.
constexpr float kChatWidth = 520;
constexpr float kChatTop = 200;
constexpr float kChatCellWidth = kChatWidth - 30;

// A camp message: the sender's line over the words; the guild's name shows only for a
// sender in a guild.
std::string chatItem() {
    const float w = kChatCellWidth;
    return panel("ChatItem", 0, 0, w, 84, &kChatCell,
                 {label("PlayerName", 12, 68, 20, true, true), label("guild_pt", 150, 68, 16, true, true),
                  // The guild's colour before its name, clear of the time at the row's end.
                  label("guildName", 258, 68, 16, false, true), image("guild_icon", kWhiteColour, 242, 68, 22, 22),
                  label("time", w - 50, 68, 14), panel("clip", 12, 6, w - 40, 36, nullptr), words(12, 6)});
}

// A guild-channel entry: a message, a shared battle, a troop request, a join request or
// a line of news, each part shown by the screen as the entry needs it.
std::string chatGuildItem() {
    const float w = kChatCellWidth;
    const std::string war = panel(
        "war", 0, 0, w, 56, &kChatWar,
        {label("title", 12, 40, 16, true, true), label("name", 12, 16, 18, true, true),
         label("guild_name", 150, 16, 16, true, true), label("percent", 270, 16, 18), label("ring", 330, 16, 18),
         image("guild_icon", kWhiteColour, 370, 16, 22, 22), button("btn_video", kChatButton, w - 60, 28, 100, 40)},
        false);
    const std::string support =
        panel("support", 0, 0, w, 56, &kChatSupport,
              {label("percent", 50, 28, 18), bar("loading", kChatBar, 200, 28, 180, 16),
               button("btn", kChatSend, w - 70, 28, 120, 40)},
              false);
    const std::string apply = panel(
        "apply", 0, 0, w, 56, &kChatApply,
        {label("title", 120, 28, 18),
         button("accept", kChatSend, w - 170, 28, 100, 40, true, {label("label_accept", 0, 0, 16)}),
         button("refuse", kChatBadge, w - 60, 28, 100, 40, true, {label("label_refuse", 0, 0, 16)})},
        false);
    return panel("ChatGuildItem", 0, 0, w, 100, &kChatGuildCell,
                 {label("PlayerName", 12, 84, 20, true, true), label("guild_pt", 190, 84, 16, true, true),
                  label("time", w - 50, 84, 14), panel("clip", 12, 18, w - 40, 24, nullptr), words(12, 18),
                  label("inform", w / 2, 64, 18, false), war,
                  support, apply});
}

std::string chatPanel(const Design& d) {
    const float w = kChatWidth, h = d.height - kChatTop;
    const float tabsWidth = w - 150;
    const std::string tabs = panel(
        "ButtonPanel", 0, h - 56, tabsWidth, 56, &kChatTabs,
        {button("CampButton", kChatButton, tabsWidth / 4, 28, tabsWidth / 2 - 8, 48),
         button("GuildButton", kChatButton, tabsWidth * 3 / 4, 28, tabsWidth / 2 - 8, 48),
         label("CampLabel", tabsWidth / 4, 30, 20), label("GuildLabel", tabsWidth * 3 / 4, 30, 20),
         image("bg_select_camp", kChatCamp, tabsWidth / 4, 4, tabsWidth / 2 - 8, 6),
         image("bg_camp_line", kWhiteColour, tabsWidth / 4, 2, tabsWidth / 2 - 8, 2),
         image("bg_select_guild", kChatGuild, tabsWidth * 3 / 4, 4, tabsWidth / 2 - 8, 6),
         image("bg_guild_line", kWhiteColour, tabsWidth * 3 / 4, 2, tabsWidth / 2 - 8, 2)});
    const std::string guildLabel =
        panel("guild_label", tabsWidth, h - 56, 150, 56, &kChatTabs,
              {panel("guild_name_clip", 40, 0, 106, 56, nullptr, {label("guild_name", 53, 28, 16)}, true, false, true),
               image("guild_icon", kWhiteColour, 22, 28, 28, 28)});
    // The tab is an image that the screen makes touchable: a button would darken while
    // pressed, and the tab moves away under the finger.
    // Closed, the panel leaves only the tab at the bottom edge, lower than the windows
    // that stand 40 above it.
    // Its picture says what it is in both languages.
    const std::string tab = framed("chat_cursor", "chat_tab.png", 150, h + 18, 140, 36, true,
                                   {framed("msgTip", "chat_badge.png", 64, 18, 28, 28, false, {label("msgNum", 0, 0, 16)})});
    return panel("ChatPanel", 0, 0, w, h, &kChatPanel,
                 {tabs, guildLabel, button("btn_camp_rank", kChatCamp, w - 75, h - 28, 140, 44),
                  image("bg_chat_camp", kChatCamp, w - 3, (h - 56) / 2, 6, h - 56),
                  image("bg_chat_guild", kChatGuild, w - 3, (h - 56) / 2, 6, h - 56, false),
                  panel("ChatCampXList", 8, 64, w - 22, h - 128, &kChatList),
                  panel("ChatGuildXList", 8, 64, w - 22, h - 128, &kChatList, {}, false),
                  panel("send_clip", 8, 10, w - 140, 44, &kChatInput, {field("SendText", 6, 22, w - 152, 34)}, true,
                        false, true),
                  button("SendButton", kChatSend, w - 64, 32, 110, 44), chatItem(), chatGuildItem(),
                  label("tips", w / 2, h / 2, 16, true, false, "layout tip"), tab},
                 true, true);
}

// The sender's menu beside the panel: five entries of 40, the guild's and the block's
// with their backgrounds, and the pointer at the cell.
std::string chatMenu() {
    const float e = 40;
    return panel("menu", kChatWidth + 10, 200, 200, 200, &kChatMenu,
                 {image("bg_guild", kRankMenu, 100, 100, 180, e), image("bg_refuse", kRankMenu, 100, 60, 180, e),
                  image("bg_inform", kRankMenu, 100, 20, 180, e), button("moreinfo", kChatButton, 100, 180, 180, e - 4),
                  button("vistor", kChatButton, 100, 140, 180, e - 4), button("guild", kChatButton, 100, 100, 180, e - 4),
                  button("refuse", kChatButton, 100, 60, 180, e - 4), button("inform", kChatButton, 100, 20, 180, e - 4),
                  image("cursor", kChatMenu, -8, 100, 16, 16)},
                 false, true);
}

// The donation panel: the troop cell the screen clones (four to a row), the count
// given and the close button.
std::string chatDonation() {
    return panel("assistance", kChatWidth + 10, 100, 520, 220, &kChatDonation,
                 {image("army", kChatButton, 60, 140, 64, 64, true,
                        {label("level", -20, 22, 14), label("num", 10, -22, 16)}),
                  label("num", 460, 200, 18), button("close", kChatBadge, 500, 200, 30, 30)},
                 false, true);
}

std::string chatLayout(const Design& d) {
    return layout(d, {chatPanel(d), chatMenu(),
                      panel("assistanceCover", 0, 0, d.width, d.height, nullptr, {}, false, true), chatDonation()});
}

// ---- the ranking screen ----

constexpr float kRankWidth = 900, kRankHeight = 580;
constexpr float kRankBar = 600, kRankHead = 44;
constexpr float kRankRowWidth = 760, kRankRowHeight = 64;

std::string rankTab(const char* name, const char* text, const char* mark, const char* line, float x, float y) {
    return button(name, kRankTab, x, y, 200, 44) + ", " + label(text, x, y, 22) + ", " +
           image(mark, kChatCamp, x, y - 26, 200, 6, false) + ", " + image(line, kRankTab, x, y - 26, 200, 2);
}

// The camp contest's winner marks: a bitmap font whose capital letters (one per
// language) draw the winner's gold mark and whose small letters the other camp's grey
// one, beside the layouts' folders.
constexpr const char* kMarkFont = "../../font/camp_marks.fnt";
constexpr int kMarkCell = 24, kMarkSheetWidth = 64, kMarkSheetHeight = 32;
const Colour kMarkWinner{240, 190, 40};
const Colour kMarkOther{130, 130, 140};

std::string markFontFile() {
    std::string text = "info face=\"camp marks\" size=24 padding=0,0,0,0\n"
                       "common lineHeight=28 base=24 scaleW=" + number(kMarkSheetWidth) + " scaleH=" +
                       number(kMarkSheetHeight) + " pages=1\npage id=0 file=\"camp_marks.png\"\nchars count=52\n";
    for (const auto& [first, x] : {std::pair{'A', 0}, std::pair{'a', kMarkCell + 8}}) {
        for (char c = first; c < first + 26; ++c) {
            text += "char id=" + number(c) + " x=" + number(x) + " y=0 width=" + number(kMarkCell) + " height=" +
                    number(kMarkCell) + " xoffset=0 yoffset=2 xadvance=" + number(kMarkCell) + "\n";
        }
    }
    return text;
}

bool writeMarkFont(const std::filesystem::path& folder) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kMarkSheetWidth) * kMarkSheetHeight * 4, 0);
    for (const auto& [colour, x0] : {std::pair{kMarkWinner, 0}, std::pair{kMarkOther, kMarkCell + 8}}) {
        for (int y = 0; y < kMarkCell; ++y) {
            for (int x = x0; x < x0 + kMarkCell; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kMarkSheetWidth + x) * 4];
                p[0] = static_cast<uint8_t>(colour.r);
                p[1] = static_cast<uint8_t>(colour.g);
                p[2] = static_cast<uint8_t>(colour.b);
                p[3] = 255;
            }
        }
    }
    return writeTextFile(folder / "camp_marks.fnt", markFontFile()) &&
           writeRgbaPng((folder / "camp_marks.png").string(), kMarkSheetWidth, kMarkSheetHeight, rgba);
}

// A text of the winner marks' bitmap font, centred on (x, y).
std::string markText(const char* name, float x, float y) {
    return widget("TextBMFont", place(name, x, y, 0, 0) + ", \"fileNameData\": { \"path\": \"" + kMarkFont +
                                    "\", \"resourceType\": 0 }, \"text\": \"\"");
}

// The camp contest: the score bar with both heads, the rewards, the countdown, the
// winner marks, both camps' contributors and the buff pop-up.
std::string campPage(float w, float h) {
    const std::string ring = panel(
        // Tall enough for the title above the bars.
        "bg_loading_ring", (w - kRankBar) / 2, h - 84, kRankBar, 80, &kRankRing,
        {label("name", kRankBar / 2, 58, 18), bar("loading_orc", kRankOrc, kRankBar / 2, 22, kRankBar, 24, 1),
         bar("loading_orc1", kRankOrc, kRankBar / 2, 22, kRankBar, 24, 1),
         bar("loading_mankind", kRankMankind, kRankBar / 2, 22, kRankBar, 24),
         bar("loading_mankind1", kRankMankind, kRankBar / 2, 22, kRankBar, 24),
         label("manking_score", 90, 22, 18), label("orc_score", kRankBar - 90, 22, 18),
         framed("mankind_head", "rank_mankind_head.png", 0, 22, kRankHead, kRankHead),
         framed("orc_head", "rank_orc_head.png", kRankBar, 22, kRankHead, kRankHead), image("cursor", kWhiteColour, 300, 22, 8, 34)});
    const std::string cell = panel("Panel_cell", 0, 0, w / 2 - 40, 36, &kRankRow,
                                   {label("Label_Rank", 24, 18, 18), label("Label_Username", 60, 18, 18, true, true),
                                    image("image_point", kWhiteColour, w / 2 - 60, 18, 10, 10)},
                                   true, false);
    const std::string buffs = panel(
        "Panel_Buff", w / 2 - 200, 40, 400, 300, nullptr,
        {image("Image_Buff", kRankBuff, 200, 150, 400, 300), list("List_Buff", 40, 40, 320, 200),
         label("Label_Buff_Cell", 160, 20, 18, true, true), button("Button_Close_Buff", kRankClose, 380, 280, 30, 30)},
        false, true);
    return panel("CampPanel", 20, 20, w, h, &kRankPage,
                 {ring, label("label_human", 60, h - 58, 20), label("Label_orc", w - 60, h - 58, 20),
                  markText("BitmapLabel_human", 60, h - 24), markText("BitmapLabel_orc", w - 60, h - 24),
                  label("camp_first", w * 0.2f, h - 120, 18), label("camp_second", w * 0.45f, h - 120, 18),
                  label("camp_third", w * 0.7f, h - 120, 18), label("camp_countDown", w * 0.9f, h - 120, 16),
                  label("Label_Human_Contribution", w / 4, h - 150, 16), label("Label_Orc_Contribution", w * 3 / 4, h - 150, 16),
                  list("List_Human", 20, 20, w / 2 - 40, h - 190), list("List_Orc", w / 2 + 20, 20, w / 2 - 40, h - 190),
                  cell, buffs});
}

// A ranking table's row, centred in its cell.
std::string playerRow() {
    const float w = kRankRowWidth, h = kRankRowHeight;
    return widget("Panel", place("PlayerItem", 0, 0, w, h) + ", \"anchorPointX\": 0.5, \"anchorPointY\": 0.5, "
                  "\"colorType\": 1" + tint("bgColor", kRankRow) + ", \"bgColorOpacity\": 255",
                  {image("cell_mark", kWhiteColour, 4, h / 2, 8, h - 4), image("RankImage", kWhiteColour, 40, h / 2, 40, 40),
                   label("PlayerRank", 40, h / 2, 22), image("Rank_Status", kWhiteColour, 76, h / 2, 12, 12),
                   label("PlayerName", 100, h / 2 + 12, 20, true, true), label("Player_Lv", 100, 14, 14, true, true),
                   label("Label_Lv", 140, 14, 14, true, true), label("Label_Guild", 260, h / 2, 16, true, true),
                   image("Image_Guild_Icon", kWhiteColour, 240, h / 2, 24, 24),
                   label("Player_Ring", w - 200, h / 2, 16), label("Player_Ring_Num", w - 120, h / 2, 20),
                   image("change_plate", kRankChange, w - 40, h / 2, 44, 28), label("changeNum", w - 40, h / 2, 16),
                   image("bg_cell_select_left", kChatCamp, 2, h / 2, 4, h, false),
                   image("bg_cell_select_right", kChatCamp, w - 2, h / 2, 4, h, false)});
}

std::string guildRow() {
    const float w = kRankRowWidth, h = kRankRowHeight;
    return widget("Panel", place("GuildItem", 0, 0, w, h) + ", \"anchorPointX\": 0.5, \"anchorPointY\": 0.5, "
                  "\"colorType\": 1" + tint("bgColor", kRankRow) + ", \"bgColorOpacity\": 255",
                  {image("cell_mark", kWhiteColour, 4, h / 2, 8, h - 4), image("GradeImage", kWhiteColour, 40, h / 2, 40, 40),
                   label("GradeRank", 40, h / 2, 22), image("grade_status", kWhiteColour, 76, h / 2, 12, 12),
                   image("icon_guild", kWhiteColour, 110, h / 2, 36, 36), label("GuildName", 140, h / 2, 20, true, true),
                   label("GuildMem", w - 330, h / 2, 16), label("GuildMember", w - 260, h / 2, 18),
                   label("label_ring", w - 200, h / 2, 16), label("GuildRing", w - 120, h / 2, 20),
                   image("change_plate", kRankChange, w - 40, h / 2, 44, 28), label("changeNUm", w - 40, h / 2, 16),
                   image("bg_cell_select_left", kChatCamp, 2, h / 2, 4, h, false)});
}

// The player row's menu: four entries, the invite's background, the guild entry's
// pressed look, the pointer, and the menu's own background last (it shares the name).
std::string rankMenu(const Design& d) {
    return widget("Panel", place("Image_Check_Bg", d.width - 250.0f, d.height / 2.0f - 100, 200, 200, false) +
                               ", \"colorType\": 0",
                  {image("Image_Check_Bg", kRankMenu, 100, 100, 200, 200),
                   image("Image_Invite_Bg", kChatMenu, 100, 35, 180, 40),
                   image("image_check_guild2_down", kChatMenu, 100, 125, 180, 40, false),
                   button("Button_Check_Info", kChatButton, 100, 170, 180, 36),
                   button("Button_Check_Guild", kChatButton, 100, 125, 180, 36),
                   button("Button_Visit", kChatButton, 100, 80, 180, 36),
                   button("Button_Invite", kChatButton, 100, 35, 180, 36),
                   image("Image_Triangle", kRankMenu, -8, 100, 16, 16)});
}

std::string rankLayout(const Design& d) {
    const float w = kRankWidth, h = kRankHeight, x = (d.width - w) / 2, y = (d.height - h) / 2;
    const float pageW = w - 40, pageH = h - 90, top = h - 30;
    const std::string window = panel(
        "BgImage", x, y, w, h, &kRankWindow,
        {panel("TableSize", 0, 0, kRankRowWidth + 40, pageH - 10, nullptr, {}, false),
         campPage(pageW, pageH),
         panel("GuildPanel", 20, 20, pageW, pageH, &kRankPage, {guildRow()}, false),
         panel("PlayerPanel", 20, 20, pageW, pageH, &kRankPage, {playerRow()}, false),
         rankTab("CampButton", "CampLable", "select_camp_bg1", "line_campbt", 130, top),
         rankTab("GuildButton", "GuildLable", "select_guild_bg1", "line_guildbt", 340, top),
         rankTab("PlayerButton", "PlayerLable", "select_player_bg1", "line_playerbt", 550, top),
         label("title", 750, top, 24), button("CloseButton", kRankClose, w - 26, h - 26, 44, 44, true, {}, "X")});
    return layout(d, {panel("mainCover", 0, 0, d.width, d.height, &kShade, {}, true, true), window, rankMenu(d)});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool ok = writeMarkFont(root / "datafiles/ui/font");
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(d.width) + "_" + number(d.height) + "_" + d.language);
        ok = ok && writeTextFile(folder / "ChatState.ejson", chatLayout(d)) &&
             writeTextFile(folder / "GameRankState.ejson", rankLayout(d));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
