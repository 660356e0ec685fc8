// Writes the battle preparation screen's sample layout ("WarState.ejson") into the layout
// folder of each design of datafiles/ui/gui.cfg, over the plain panel that
// make-shell-sample.sh writes for it, with its sheet of flat-coloured frames
// (datafiles/ui/image/embattle.plist and .png, the 3-2-1 countdown among them), the four
// glow sheets of datafiles/embattleeffect/ and the flame sheet
// datafiles/fireeffect/flagmode0.plist. The embattle scene's test
// (tests/src/scenes/battle/EmbattleScene_test.cpp) reads these colours. Built and run by
// make-embattle-sample.sh.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_lettering.h"
#include "sample_resources.h"
#include "sample_support.h"

namespace {

constexpr const char* kSheet = "datafiles/ui/image/embattle.plist";

// Keep in step with EmbattleScene_test.cpp.
const SheetFrame kFrames[] = {
    {"war_button.png", 2, 2, 16, 16, 60, 120, 200},
    {"war_team.png", 22, 2, 16, 16, 40, 90, 170},
    {"war_bar.png", 42, 2, 16, 16, 40, 220, 60},
    // The route flag's buttons and the add-a-team button show their symbols (kMarks);
    // the buttons with captions take the plain frames.
    {"war_flag_ok.png", 2, 24, 56, 56, 40, 130, 60},
    {"war_flag_cancel.png", 62, 24, 56, 56, 200, 40, 40},
    {"war_go.png", 62, 2, 16, 16, 30, 100, 50},
    {"war_back.png", 82, 2, 16, 16, 200, 40, 40},
    // The plunder's resources, in the home screen's pictures.
    resourceFrame("war_crystal.png", 2, 84, 24, 24, kCrystalPicture),
    resourceFrame("war_spring.png", 30, 84, 24, 24, kMagicPicture),
    {"war_cell.png", 102, 2, 16, 16, 44, 48, 70},
    {"war_mark.png", 122, 2, 16, 16, 250, 250, 120},
    // The chosen troop's mark: the same colour round a clear middle (kCellMarkRing), so
    // that the troop's picture and count show through it.
    {"war_cell_mark.png", 222, 24, 16, 16, 250, 250, 120},
    {"war_knob.png", 142, 2, 16, 16, 250, 140, 20},
    {"war_add.png", 122, 24, 90, 90, 60, 120, 200},
    // Large enough for their digits to keep their shape when the image grows them.
    {"icon_countdown3.png", 2, 130, 56, 56, 230, 60, 60},
    {"icon_countdown2.png", 62, 130, 56, 56, 230, 150, 60},
    {"icon_countdown1.png", 122, 130, 56, 56, 60, 200, 60},
};

constexpr int kSheetWidth = 256, kSheetHeight = 192;
constexpr int kCellMarkRing = 2;
const std::vector<FrameMark> kMarks = {
    {"war_flag_ok.png", "\u2714", {255, 255, 255}},     {"war_flag_cancel.png", "\u2716", {255, 255, 255}},
    {"war_add.png", "+", {255, 255, 255}, 0.8f},
};

// The glows: eight frames each, one colour per kind, a little lighter every frame.
struct Glow {
    const char* sheet;
    const char* pattern;
    uint8_t r, g, b;
};
const Glow kGlows[] = {
    {"addairshipeffect0", "addairship_%d.png", 80, 200, 255},
    {"armyeffect0", "armyeffect_%d.png", 255, 220, 40},
    {"fighteffect0", "fighteffect_%d.png", 255, 80, 40},
    {"sureeffect0", "sureeffect_%d.png", 40, 255, 120},
};
constexpr int kGlowFrame = 32;
// A glow's edge, in pixels of its frame.
constexpr int kGlowRing = 6;

// The flames: 64 x 64 frames, eight of each edge.
const char* const kFlamePatterns[] = {"leftside_%d.png", "top_%d.png", "under_%d.png"};
constexpr int kFlameFrame = 64;

const Colour kPanel{30, 34, 52};
const Colour kDialog{50, 44, 70};

std::string frame(const char* name) {
    return std::string("{ \"path\": \"") + name + "\", \"plistFile\": \"" + kSheet + "\", \"resourceType\": 1 }";
}

std::string panel(const std::string& name, float x, float y, float w, float h, const Colour* colour,
                  const std::vector<std::string>& children = {}, bool visible = true) {
    const std::string fill = colour ? "\"colorType\": 1, \"bgColorR\": " + number(colour->r) + ", \"bgColorG\": " +
                                          number(colour->g) + ", \"bgColorB\": " + number(colour->b) +
                                          ", \"bgColorOpacity\": 200"
                                    : std::string("\"colorType\": 0");
    return widget("Panel", place(name, x, y, w, h, visible) + ", " + fill, children);
}

std::string image(const std::string& name, const char* picture, float x, float y, float w, float h, bool visible = true,
                  const std::vector<std::string>& children = {}) {
    return widget("ImageView",
                  place(name, x, y, w, h, visible) + ", \"ignoreSize\": false, \"scale9Enable\": true, "
                  "\"scale9Width\": " + number(w) + ", \"scale9Height\": " + number(h) + ", \"fileNameData\": " +
                      frame(picture),
                  children);
}

// A button whose picture is its symbol, stretched whole (nine slices would bend it).
std::string symbolButton(const std::string& name, const char* picture, float x, float y, float w, float h,
                         bool visible = true) {
    return widget("Button", place(name, x, y, w, h, visible) + ", \"touchAble\": true, \"ignoreSize\": false, "
                                "\"normalData\": " + frame(picture) + ", \"text\": \"\", \"fontSize\": 20");
}

std::string button(const std::string& name, const char* picture, float x, float y, float w, float h,
                   bool visible = true, const std::vector<std::string>& children = {}) {
    return widget("Button", place(name, x, y, w, h, visible) +
                                ", \"touchAble\": true, \"ignoreSize\": false, \"scale9Enable\": true, "
                                "\"scale9Width\": " + number(w) + ", \"scale9Height\": " + number(h) +
                                ", \"normalData\": " + frame(picture) + ", \"text\": \"\", \"fontSize\": 20",
                  children);
}

// Its left end at x. A button's children stand from its middle.
std::string bar(const std::string& name, float x, float y, float w, float h) {
    return widget("LoadingBar", place(name, x, y, w, h) +
                                    ", \"ignoreSize\": false, \"anchorPointX\": 0, \"anchorPointY\": 0.5, "
                                    "\"scale9Enable\": true, \"textureData\": " +
                                    frame("war_bar.png") + ", \"direction\": 0, \"percent\": 100");
}

std::string resourcePanel(const char* kind, float y) {
    const std::string k(kind);
    // The player's own amount beside its resource's picture, as on the home screen.
    const std::string picture = k == "crystal" ? "war_crystal.png" : "war_spring.png";
    return panel("bg_me_" + k, 0, y, 260, 50, &kPanel,
                 {image("icon_me_" + k, picture.c_str(), 22, 34, 20, 20), label("me_" + k, 75, 34, 18),
                  label("maxCapacity_" + k, 190, 34, 14), bar("LoadingBar_me_" + k, 20, 12, 220, 10)});
}

std::string dialog(const char* name, float y) {
    return panel(name, 0, y, 420, 160, &kDialog,
                 {panel("box", 120, 30, 280, 100, &kPanel, {label("say", 140, 50, 18)}), panel("pos", 20, 0, 10, 10, nullptr)},
                 false);
}

std::string warLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    const float teamY = 160, teamSize = 90, firstX = w / 2 - 110;
    std::vector<std::string> teams;
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        teams.push_back(button("Button_WarTeam" + n, "war_team.png", firstX + 110 * (i - 1), teamY, teamSize, teamSize,
                               i == 1,
                               {bar("ProgressBar_airship_warteam" + n, -35, -35, 70, 10),
                                image("airship", "war_button.png", 0, 5, 40, 30), label("Label_WarTeam" + n, 0, 35, 14)}));
    }
    std::vector<std::string> knobs;
    for (int i = 1; i <= 3; ++i) knobs.push_back(image("img_warTeam" + std::to_string(i), "war_knob.png", 0, 10, 18, 24, false));
    // The delay above the knob, read from the knob's place rightwards, so that it stays
    // on the track where the knob rests at the start.
    knobs.push_back(widget("Label", place("time", 0, 32, 0, 0) +
                                        ", \"anchorPointX\": 0, \"anchorPointY\": 0.5, \"text\": \"\", \"fontSize\": 14"));
    std::vector<std::string> rows = {
        panel("enemyinfo", 20, h - 182, 300, 150, &kPanel,
              // The loot, each figure after the picture of its resource.
              {label("tip", 150, 135, 16), image("icon_magicspring", "war_spring.png", 90, 100, 24, 24),
               label("enemy_magicspring", 150, 100, 20), image("icon_crystal", "war_crystal.png", 90, 70, 24, 24),
               label("enemy_crystal", 150, 70, 20),
               label("win", 80, 35, 18), label("faild", 220, 35, 18), label("faild_tips", 150, 12, 12)}),
        // The name above the opponent's panel, whole inside the screen.
        label("enemy_name", 170, h - 17, 20),
        image("ImageView_head", "war_mark.png", 40, h - 205, 40, 40, false, {label("guild_name", 90, 20, 16)}),
        panel("playerinfo", w - 280, h - 130, 260, 110, nullptr,
              {resourcePanel("magicspring", 60), resourcePanel("crystal", 0)}),
        label("LvName", w / 2, h - 30, 24),
        button("Button_Search", "war_button.png", w - 90, 160, 140, 60, true,
               {label("Label_Search", 0, 8, 18), label("cost_coin", 0, -16, 16)}),
        button("Button_Cancel", "war_back.png", 90, 160, 140, 60, true, {label("Label_Go_Home", 0, 0, 20)}),
        button("Button_OK", "war_go.png", w - 90, 160, 140, 60, false, {label("Label_Go_Fighting", 0, 0, 20)}),
    };
    rows.insert(rows.end(), teams.begin(), teams.end());
    const std::vector<std::string> more = {
        symbolButton("Button_Add_Warteam", "war_add.png", firstX + 110, teamY, teamSize, teamSize, false),
        panel("Slider_team_bg", w / 2 - 120, 240, 240, 50, &kPanel, {panel("Image_loading", 20, 3, 200, 44, nullptr, knobs)},
              false),
        panel("ArmyStoredTemp", 150, 0, w - 300, 100, &kPanel, {}, false),
        image("ArmyCellTemp", "war_cell.png", 32, 40, 64, 80, false,
              // Relative to the cell's middle: the count above the icon, the level below.
              {image("Image_Army_Type", "war_button.png", 0, -4, 40, 40), label("num", 0, 28, 14), label("level", 0, -32, 12)}),
        image("CurCellFlag", "war_cell_mark.png", 32, 40, 64, 80, false),
        label("label_DropSet", w / 2, 112, 16, false),
        label("Label_Tips", w / 2, 225, 20, false),
        image("Image_airship_selected", "war_mark.png", 0, 0, 24, 24, false),
        wholeImage("Image_Countdown", "icon_countdown3.png", kSheet, w / 2, h / 2, 160, 160, false),
        dialog("dialog_left", h / 2 + 20),
        dialog("dialog_right", h / 2 - 150),
        panel("Button_flag", 0, 0, 124, 60, nullptr,
              {symbolButton("Button_flag_ok", "war_flag_ok.png", 92, 30, 56, 56),
               symbolButton("Button_flag_cancel", "war_flag_cancel.png", 32, 30, 56, 56)},
              false),
    };
    rows.insert(rows.end(), more.begin(), more.end());
    return layout(d, rows);
}

// Frames of one size in rows of `perRow`.
struct Grid {
    std::vector<std::string> names;
    std::vector<Colour> colours;
    int size, perRow;
};

std::string gridPlist(const Grid& g, const std::string& texture) {
    std::string list;
    for (size_t i = 0; i < g.names.size(); ++i) {
        const int x = static_cast<int>(i % g.perRow) * g.size, y = static_cast<int>(i / g.perRow) * g.size;
        const std::string s = std::to_string(g.size);
        list += "  <key>" + g.names[i] + "</key>\n  <dict>\n   <key>frame</key><string>{{" + std::to_string(x) + "," +
                std::to_string(y) + "},{" + s + "," + s + "}}</string>\n   <key>offset</key><string>{0,0}</string>\n"
                "   <key>rotated</key><false/>\n   <key>sourceSize</key><string>{" + s + "," + s + "}</string>\n  </dict>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n <key>frames</key>\n <dict>\n" + list +
           " </dict>\n <key>metadata</key>\n <dict>\n  <key>format</key><integer>2</integer>\n"
           "  <key>textureFileName</key><string>" + texture + "</string>\n </dict>\n</dict>\n</plist>\n";
}

// `ring` draws each frame as a glow round its edge, `ring` pixels thick and fading over
// half as many again inward, clear in the middle: laid over a button or a troop's cell,
// it lets the symbol, caption or count under it show. 0 fills the frame.
bool writeGrid(const std::filesystem::path& plist, const std::string& texture, const Grid& g, int ring = 0) {
    const int rows = static_cast<int>((g.names.size() + g.perRow - 1) / g.perRow);
    const int width = g.perRow * g.size, height = rows * g.size;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < g.names.size(); ++i) {
        const int x0 = static_cast<int>(i % g.perRow) * g.size, y0 = static_cast<int>(i / g.perRow) * g.size;
        for (int y = y0; y < y0 + g.size; ++y) {
            for (int x = x0; x < x0 + g.size; ++x) {
                const int edge = std::min(std::min(x - x0, y - y0), std::min(x0 + g.size - 1 - x, y0 + g.size - 1 - y));
                const int fade = ring / 2 + 1;
                const int alpha = ring == 0 || edge < ring ? 255 : edge < ring + fade ? 255 * (ring + fade - edge) / (fade + 1) : 0;
                if (alpha == 0) continue;
                uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                p[0] = static_cast<uint8_t>(g.colours[i].r);
                p[1] = static_cast<uint8_t>(g.colours[i].g);
                p[2] = static_cast<uint8_t>(g.colours[i].b);
                p[3] = static_cast<uint8_t>(alpha);
            }
        }
    }
    return writeTextFile(plist, gridPlist(g, texture)) && writeRgbaPng((plist.parent_path() / texture).string(), width, height, rgba);
}

std::string frameName(const char* pattern, int i) {
    char name[48];
    std::snprintf(name, sizeof name, pattern, i);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path images = root / "datafiles/ui/image";
    std::vector<uint8_t> sheet = flatSheetPixels(kFrames, std::size(kFrames), kSheetWidth, kSheetHeight, 1);
    for (const SheetFrame& f : kFrames) {
        if (std::string(f.name) != "war_cell_mark.png") continue;
        for (int y = f.y + kCellMarkRing; y < f.y + f.h - kCellMarkRing; ++y) {
            for (int x = f.x + kCellMarkRing; x < f.x + f.w - kCellMarkRing; ++x) {
                sheet[(static_cast<size_t>(y) * kSheetWidth + x) * 4 + 3] = 0;
            }
        }
    }
    bool ok = markFrames(sheet, kSheetWidth, kFrames, kMarks) && markFrames(sheet, kSheetWidth, kFrames, countdownMarks()) &&
              writeTextFile(images / "embattle.plist", sheetPlist(kFrames, "embattle.png")) &&
              writeRgbaPng((images / "embattle.png").string(), kSheetWidth, kSheetHeight, sheet);
    for (const Glow& glow : kGlows) {
        Grid g{{}, {}, kGlowFrame, 8};
        for (int i = 0; i < 8; ++i) {
            g.names.push_back(frameName(glow.pattern, i));
            g.colours.push_back({glow.r, glow.g, glow.b});
        }
        ok = ok && writeGrid(root / "datafiles/embattleeffect" / (std::string(glow.sheet) + ".plist"),
                             std::string(glow.sheet) + ".png", g, kGlowRing);
    }
    Grid flames{{}, {}, kFlameFrame, 8};
    for (const char* pattern : kFlamePatterns) {
        for (int i = 0; i < 8; ++i) {
            flames.names.push_back(frameName(pattern, i));
            flames.colours.push_back({255, 60 + 20 * i, 20});
        }
    }
    ok = ok && writeGrid(root / "datafiles/fireeffect/flagmode0.plist", "flagmode0.png", flames);
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(static_cast<float>(d.width)) + "_" +
                                              number(static_cast<float>(d.height)) + "_" + d.language);
        ok = ok && writeTextFile(folder / "WarState.ejson", warLayout(d));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
