// Writes the battle screen's sample layout ("BattleDefend.ejson") into the layout folder
// of each design resolution of datafiles/ui/gui.cfg, over the plain panel that
// make-shell-sample.sh writes for it; the battle sheet of flat-coloured frames
// (datafiles/ui/image/battle.plist and .png: countdown digits, moat and tower-control
// buttons, the result words, slips and resource icons); and the three looping effect
// sheets of the moat and tower-control buttons under datafiles/fireeffect/; and the star
// bars' font (sample_stars.h). The result's banner words are drawn into their frames in
// their own language, the buttons that show no caption carry a symbol. Built and run by
// make-battle-sample.sh.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sample_lettering.h"
#include "sample_resources.h"
#include "sample_stars.h"
#include "sample_support.h"

namespace {

constexpr const char* kBattleSheet = "datafiles/ui/image/battle.plist";

const SheetFrame kBattleFrames[] = {
    {"battle_button.png", 2, 2, 16, 16, 70, 130, 200},
    // A moat spell ready, or recharging (its caption is the button's).
    {"btn_fire.png", 2, 204, 50, 30, 190, 70, 20},
    {"btn_ice.png", 60, 204, 50, 30, 70, 80, 100},
    // The tower control, on and off: a target.
    {"btn_selected_defend.png", 120, 204, 80, 40, 240, 200, 60},
    {"btn_unselected_defend.png", 210, 204, 80, 40, 120, 110, 90},
    // Large enough for their digits to keep their shape when the image grows them.
    {"icon_countdown1.png", 300, 198, 56, 56, 250, 250, 250},
    {"icon_countdown2.png", 360, 198, 56, 56, 230, 230, 120},
    {"icon_countdown3.png", 420, 198, 56, 56, 240, 150, 60},
    // The banner's words, on clear ground over the band's colour.
    {"word_win.png", 2, 44, 240, 72, 250, 220, 80},
    {"word_fail.png", 250, 44, 240, 72, 200, 210, 230},
    {"word_win_eng.png", 2, 124, 240, 72, 250, 220, 80},
    {"word_fail_eng.png", 250, 124, 240, 72, 200, 210, 230},
    {"slip_self_win.png", 2, 22, 16, 16, 200, 60, 30},
    {"slip_self_fail.png", 22, 22, 16, 16, 40, 60, 120},
    {"ring.png", 42, 22, 16, 16, 240, 210, 60},
    {"battle_star.png", 62, 22, 16, 16, 250, 230, 40},
    {"battle_arrow.png", 82, 22, 16, 16, 250, 80, 80},
    {"battle_cell.png", 102, 22, 16, 16, 60, 70, 90},
    {"battle_mark.png", 122, 22, 16, 16, 255, 255, 255},
    {"battle_bar.png", 142, 22, 16, 16, 90, 200, 90},
    // The plunder's resources, in the home screen's pictures.
    resourceFrame("battle_crystal.png", 162, 22, 16, 16, kCrystalPicture),
    resourceFrame("battle_magic.png", 182, 22, 16, 16, kMagicPicture),
};
constexpr int kBattleSheetWidth = 512;
constexpr int kBattleSheetHeight = 256;
// What the frames show besides their colour.
const std::vector<FrameMark> kBattleMarks = {
    {"btn_selected_defend.png", "\u25CE", {60, 40, 0}},
    {"btn_unselected_defend.png", "\u25CE", {240, 235, 225}},
};

const Colour kHud{30, 36, 52};
const Colour kPanel{40, 46, 66};
const Colour kResult{50, 56, 80};
const Colour kWin{219, 46, 0};

// A panel (lower-left corner at x, y) in one colour, or clear without one.
std::string panel(const char* name, float x, float y, float w, float h, const Colour* colour,
                  const std::vector<std::string>& children = {}, bool visible = true, bool touchable = false) {
    const std::string fill = colour ? "\"colorType\": 1, \"bgColorR\": " + number(colour->r) +
                                          ", \"bgColorG\": " + number(colour->g) + ", \"bgColorB\": " +
                                          number(colour->b) + ", \"bgColorOpacity\": 255"
                                    : std::string("\"colorType\": 0");
    return widget("Panel", place(name, x, y, w, h, visible) + ", " + fill + (touchable ? ", \"touchAble\": true" : ""),
                  children);
}

// A frame of the battle sheet stretched over w x h, centred on (x, y).
std::string image(const char* name, const char* frame, float x, float y, float w, float h, bool visible = true,
                  const std::vector<std::string>& children = {}) {
    return widget("ImageView",
                  place(name, x, y, w, h, visible) + ", \"ignoreSize\": false, \"scale9Enable\": true, "
                  "\"scale9Width\": " + number(w) + ", \"scale9Height\": " + number(h) + ", \"fileNameData\": " +
                      "{ \"path\": \"" + frame + "\", \"plistFile\": \"" + kBattleSheet + "\", \"resourceType\": 1 }",
                  children);
}

std::string button(const char* name, float x, float y, float w, float h, bool visible = true,
                   const std::vector<std::string>& children = {}) {
    return widget("Button", place(name, x, y, w, h, visible) +
                                ", \"touchAble\": true, \"ignoreSize\": false, \"normalData\": { \"path\": \"battle_button.png\", \"plistFile\": \"" + kBattleSheet +
                                "\", \"resourceType\": 1 }, \"text\": \"\", \"fontSize\": 20",
                  children);
}

// The star mask ("110") in the star font, centred on (x, y).
std::string bitmapLabel(const char* name, float x, float y, const char* text = "000") {
    return widget("TextBMFont", place(name, x, y, 0, 0) + ", " + starFontOptions(text));
}


// The same label standing on its side at `ax` (0 left, 1 right) of its text.
std::string anchored(const std::string& json, float ax) {
    const size_t at = json.find("\"name\"");
    return json.substr(0, at) + "\"anchorPointX\": " + std::to_string(ax) + ", \"anchorPointY\": 0.5, " +
           json.substr(at);
}

// A list whose cells stand side by side: a result's resources and trophies in one row.
std::string row(const char* name, float x, float y, float w, float h) {
    std::string json = list(name, x, y, w, h);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"direction\": 1", "\"direction\": 2"},
                                   {"\"gravity\": 2", "\"gravity\": 5"}}) {
        json.replace(json.find(from), from.size(), to);
    }
    return json;
}

std::string battleLayout(const Design& d) {
    const float W = static_cast<float>(d.width), H = static_cast<float>(d.height);
    const float rw = 900, rx = (W - rw) / 2;
    const std::vector<std::string> defensing = {
        label("battletime", W / 2, 110, 26),
        // The attacker's name follows its prefix, however long either is.
        anchored(label("attackerIdPrex", 110, 110, 18), 1.0f), anchored(label("attackername", 120, 110, 20), 0.0f),
        // The guild's plate: its emblem's colour stretched under its name, which stands
        // whole on it.
        image("Image_guild_icon", "battle_cell.png", 165, 75, 180, 30, true,
              {anchored(label("attackerGuildName", -80, 0, 16), 0.0f)}),
        // The plunder's rows whole in the panel: without a guild the screen moves the
        // panel up into the guild icon's place, and each caption goes with its figures.
        panel("Panel_had_got_resource", 20, 0, 360, 50, nullptr,
              {label("harryabletext", 60, 40, 14), label("harriedText", 60, 12, 14),
               image("stoneIcon", "battle_crystal.png", 130, 40, 20, 20), label("harryableStoneNum", 180, 40, 18),
               image("stoneIcon_1", "battle_crystal.png", 130, 12, 20, 20), label("harriedStoneNum", 180, 12, 18),
               image("waterIcon", "battle_magic.png", 240, 40, 20, 20), label("harryablewaerNum", 290, 40, 18),
               image("waterIcon_2", "battle_magic.png", 240, 12, 20, 20), label("harriedWaterNum", 290, 12, 18)}),
        label("sucRgNum", W - 200, 110, 18), label("loseRgNum", W - 100, 110, 18),
        // In the HUD's bar, so it goes with the bar when the result comes over the
        // battle; its caption stands at its middle, as a button's children do.
        button("Button_end_war", W - 90, 40, 160, 56, true, {label("label", 0, 0, 18)}),
    };
    const std::vector<std::string> online = {
        button("TowerCtl", 80, 40, 160, 80),
        // Each moat button holds its caption (a button's children stand at its middle).
        button("bornMoat", 60, 160, 100, 60, true, {label("borntText", 0, 0, 16)}),
        button("iceMoat", 180, 160, 100, 60, true,
               {label("iceText", 0, 8, 16), label("lockText", 0, -14, 12, false)}),
        image("bg_loading", "battle_cell.png", 60, 205, 100, 10), image("bg_loading_ice", "battle_cell.png", 180, 205, 100, 10),
        widget("LoadingBar", place("borntProgress", 60, 205, 100, 10) +
                                 ", \"scale9Enable\": true, \"textureData\": { \"path\": \"battle_bar.png\", \"plistFile\": \"" +
                                 kBattleSheet + "\", \"resourceType\": 1 }, \"direction\": 0, \"percent\": 0"),
        widget("LoadingBar", place("freezeProgress", 180, 205, 100, 10) +
                                 ", \"scale9Enable\": true, \"textureData\": { \"path\": \"battle_bar.png\", \"plistFile\": \"" +
                                 kBattleSheet + "\", \"resourceType\": 1 }, \"direction\": 0, \"percent\": 0"),
        label("label_population", 120, 280, 16),
    };
    const std::vector<std::string> top = {
        widget("Panel", place("Panel_color", 0, 0, rw, 120) +
                            ", \"colorType\": 1, \"bgColorR\": 35, \"bgColorG\": 59, \"bgColorB\": 116, \"bgColorOpacity\": 255"),
        image("bg_top_slip", "slip_self_fail.png", rw / 2, 150, rw, 30),
        // The words keep their shape: the frame stretched whole, not in nine slices.
        widget("ImageView", place("Imag_word", rw / 2, 210, 240, 72) +
                                ", \"ignoreSize\": false, \"fileNameData\": { \"path\": \"word_fail_eng.png\", "
                                "\"plistFile\": \"" + std::string(kBattleSheet) + "\", \"resourceType\": 1 }"),
        label("Label_destroy", 120, 60, 18), label("Label_per", 260, 60, 24),
        bitmapLabel("BitmapLabel_starts", rw / 2, 60),
    };
    // From the bottom: the buttons, the lost units under the losses' row (what was lost
    // reads as one), then the resources got.
    const std::vector<std::string> bottom = {
        label("Label_lose", 80, 216, 16),
        row("LoseListView", 160, 192, 500, 48),
        panel("losecell", 0, 0, 90, 46, nullptr, {image("icon", "ring.png", 20, 23, 24, 24), label("num", 60, 23, 16)}, false),
        list("SoldierListView", 20, 72, rw - 40, 116),
        panel("SoldierCell", 0, 0, 80, 110, &kPanel,
              {image("SoldierHead", "battle_cell.png", 40, 65, 56, 56), label("SoldierNum", 40, 20, 16),
               label("SoldierLv", 12, 100, 14), image("armyicon", "battle_cell.png", 40, 65, 56, 56, false),
               label("losenum", 40, 20, 16, false), label("armylvl", 12, 100, 14, false)},
              false),
        panel("slip_dowm", 0, 0, rw, 80, nullptr),
        panel("bg_get", 0, 244, rw, 48, nullptr,
              {row("GetListView", 160, 0, 500, 48),
               panel("Getcell", 0, 0, 90, 46, nullptr, {image("icon", "ring.png", 20, 23, 24, 24), label("num", 60, 23, 16)}, false),
               label("Label_got_resource", 80, 25, 16)}),
        button("btn_sure", rw - 120, 40, 160, 50), button("btn_replay", rw - 320, 40, 160, 50, false),
        button("btn_share", rw - 520, 40, 160, 50, false),
    };
    return layout(d, {
        panel("Defensing", 0, H - 130, W, 130, &kHud, defensing),
        panel("Panel_Online_Defend", W - 250, 120, 240, 300, nullptr, online),
        panel("trooplistbg", 0, 0, W - 260, 100, &kHud),
        image("ArmyCellTemp", "battle_cell.png", 50, 50, 90, 96, false,
              // Relative to the cell's middle, as the strip places them: the count above
              // the icon, the level below, all inside the cell.
              {image("Image_Army_Type", "battle_cell.png", 0, -2, 60, 60), label("num", 0, 38, 14),
               label("level", 0, -40, 12)}),
        image("GuildCellTemp", "battle_cell.png", 50, 50, 90, 96, false),
        image("CurCellFlag", "battle_mark.png", 50, 50, 92, 98, false),
        panel("star_bg", W / 2 - 60, H - 180, 120, 40, nullptr),
        wholeImage("Image_Countdown", "icon_countdown3.png", kBattleSheet, W / 2, H / 2, 160, 160, false),
        panel("arrow_airship", 0, 0, 60, 60, nullptr, {image("arrow", "battle_arrow.png", 30, 30, 40, 40)}, false),
        panel("bg_result_top", rx, 330, rw, H - 340, &kResult, top, false),
        panel("bg_result_down", rx, 20, rw, 300, &kResult, bottom, false),
        // The older result panel is the stage the landing stars fly on, over the newer
        // one that the sample's battles fill (its own widgets would stand under it).
        panel("DefendOver", 0, 0, W, H, nullptr, {}, false),
        label("Label_zhanlin", W / 2, 200, 24, false),
        bitmapLabel("BitmapLabel_star_action", W / 2, H / 2, "1"),
    });
}

// A looping effect's sheet: `count` frames of 16 x 16 named by `pattern` from `first`,
// their colour stepping from one end to the other.
bool writeEffectSheet(const std::filesystem::path& folder, const char* base, const char* pattern, int first, int count,
                      Colour from, Colour to) {
    std::vector<std::string> names(static_cast<size_t>(count));
    std::vector<SheetFrame> frames;
    for (int i = 0; i < count; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, pattern, first + i);
        names[static_cast<size_t>(i)] = name;
        const int t = count > 1 ? i * 255 / (count - 1) : 0;
        auto mix = [t](int a, int b) { return static_cast<uint8_t>(a + (b - a) * t / 255); };
        frames.push_back({names[static_cast<size_t>(i)].c_str(), 2 + (i % 8) * 20, 2 + (i / 8) * 20, 16, 16,
                          mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)});
    }
    std::string list;
    for (const SheetFrame& f : frames) {
        list += "  <key>" + std::string(f.name) + "</key>\n  <dict>\n   <key>frame</key><string>{{" + std::to_string(f.x) +
                "," + std::to_string(f.y) + "},{16,16}}</string>\n   <key>offset</key><string>{0,0}</string>\n"
                "   <key>rotated</key><false/>\n   <key>sourceSize</key><string>{16,16}</string>\n  </dict>\n";
    }
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n <key>frames</key>\n <dict>\n" + list +
        " </dict>\n <key>metadata</key>\n <dict>\n  <key>format</key><integer>2</integer>\n"
        "  <key>textureFileName</key><string>" + std::string(base) + ".png</string>\n </dict>\n</dict>\n</plist>\n";
    return writeTextFile(folder / (std::string(base) + ".plist"), plist) &&
           writeFlatSheet(folder / (std::string(base) + ".png"), frames.data(), frames.size(), 256, 64, 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path image = root / "datafiles/ui/image";
    const std::filesystem::path effects = root / "datafiles/fireeffect";
    std::vector<uint8_t> sheet = flatSheetPixels(kBattleFrames, std::size(kBattleFrames), kBattleSheetWidth,
                                                 kBattleSheetHeight, 1);
    bool ok = markFrames(sheet, kBattleSheetWidth, kBattleFrames, kBattleMarks) &&
              markFrames(sheet, kBattleSheetWidth, kBattleFrames, countdownMarks());
    // The words, each in its language, with a shadow that keeps them apart from the band.
    const struct {
        const char* frame;
        const char* words;
        Ink ink;
        const char* font;
    } banners[] = {
        {"word_win.png", "\u80DC\u5229", {255, 214, 60}, kChineseFont},
        {"word_fail.png", "\u5931\u8D25", {225, 232, 245}, kChineseFont},
        {"word_win_eng.png", "Victory", {255, 214, 60}, kWordFont},
        {"word_fail_eng.png", "Defeat", {225, 232, 245}, kWordFont},
    };
    for (const auto& banner : banners) {
        for (const SheetFrame& f : kBattleFrames) {
            if (std::string(f.name) != banner.frame) continue;
            clearFrame(sheet, kBattleSheetWidth, f, 1);
            ok = ok && drawLetters(sheet, kBattleSheetWidth, f.x + 3, f.y + 3, f.w - 3, f.h - 3, banner.words, {20, 16, 30},
                                   0.8f, banner.font) &&
                 drawLetters(sheet, kBattleSheetWidth, f.x, f.y, f.w - 3, f.h - 3, banner.words, banner.ink, 0.8f,
                             banner.font);
        }
    }
    ok = ok && writeTextFile(image / "battle.plist", sheetPlist(kBattleFrames, "battle.png")) &&
         writeRgbaPng((image / "battle.png").string(), kBattleSheetWidth, kBattleSheetHeight, sheet) &&
         writeStarFont(root / "datafiles/ui/font");
    ok = ok && writeEffectSheet(effects, "firemoat0", "firemoat_%d.png", 0, 16, {250, 200, 40}, {200, 40, 20});
    ok = ok && writeEffectSheet(effects, "freezemoat0", "freezemoat_%d.png", 0, 16, {220, 240, 255}, {60, 120, 220});
    ok = ok && writeEffectSheet(effects, "TownCtrEffect0", "TowerCtl_00%d.png", 1, 6, {255, 240, 120}, {240, 120, 30});
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(d.width) + "_" + number(d.height) + "_" + d.language);
        ok = ok && writeTextFile(folder / "BattleDefend.ejson", battleLayout(d));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
