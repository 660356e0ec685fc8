// Writes the replay screen's sample layout ("ReplayState.ejson") into the layout folder
// of each design resolution of datafiles/ui/gui.cfg, over the plain panel that
// make-shell-sample.sh writes for it, and the replay's sheet of flat-coloured frames
// (datafiles/ui/image/replay.plist and .png): the countdown's pictures, the buttons,
// the resource icons and the off-screen arrow. The screen's root is clear, so that the
// battle shows through it. The replay scene's test (tests/src/scenes/battle/ReplayScene_test.cpp)
// reads these colours. Built and run by make-replay-sample.sh.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_lettering.h"
#include "sample_stars.h"
#include "sample_support.h"

namespace {

constexpr const char* kReplaySheet = "datafiles/ui/image/replay.plist";
// The shell's sheet, with the unknown guild's picture and the guild icons.
constexpr const char* kListSheet = "datafiles/ui/image/lists.plist";

// Keep in step with ReplayScene_test.cpp.
// The countdown's pictures are large enough for their digits to keep their shape when
// the image grows them.
const SheetFrame kReplayFrames[] = {
    {"icon_countdown3.png", 2, 22, 64, 64, 240, 80, 60},
    {"icon_countdown2.png", 70, 22, 64, 64, 240, 160, 60},
    {"icon_countdown1.png", 138, 22, 64, 64, 90, 220, 90},
    {"replay_button.png", 62, 2, 16, 16, 180, 110, 20},
    {"replay_home.png", 82, 2, 16, 16, 200, 90, 40},
    {"replay_crystal.png", 102, 2, 16, 16, 220, 120, 230},
    {"replay_magic.png", 122, 2, 16, 16, 90, 170, 250},
    {"replay_arrow.png", 142, 2, 16, 16, 250, 250, 120},
    {"replay_speed.png", 162, 2, 16, 16, 120, 200, 220},
};
constexpr int kReplaySheetWidth = 256;
constexpr int kReplaySheetHeight = 128;

const Colour kResult{46, 62, 104};
const Colour kAttacker{104, 46, 46};
const Colour kDefender{46, 90, 64};
const Colour kHud{30, 34, 52};
const Colour kStrip{36, 44, 70};
const Colour kCell{70, 80, 110};

// A panel (lower-left corner at x, y) in one colour, or clear without one.
std::string panel(const char* name, float x, float y, float w, float h, const Colour* colour,
                  const std::vector<std::string>& children = {}, bool visible = true) {
    const std::string fill = colour ? "\"colorType\": 1, \"bgColorR\": " + number(colour->r) +
                                          ", \"bgColorG\": " + number(colour->g) + ", \"bgColorB\": " +
                                          number(colour->b) + ", \"bgColorOpacity\": 255"
                                    : std::string("\"colorType\": 0");
    return widget("Panel", place(name, x, y, w, h, visible) + ", " + fill, children);
}

// A frame of a sheet stretched over w x h, centred on (x, y).
std::string image(const char* name, const char* frame, const char* sheet, float x, float y, float w, float h,
                  bool visible = true, const std::vector<std::string>& children = {}) {
    return widget("ImageView",
                  place(name, x, y, w, h, visible) + ", \"ignoreSize\": false, \"scale9Enable\": true, "
                  "\"scale9Width\": " + number(w) + ", \"scale9Height\": " + number(h) + ", \"fileNameData\": " +
                      "{ \"path\": \"" + frame + "\", \"plistFile\": \"" + sheet + "\", \"resourceType\": 1 }",
                  children);
}

std::string button(const char* name, const char* frame, float x, float y, float w, float h,
                   const std::vector<std::string>& children = {}, const char* title = "") {
    return widget("Button", place(name, x, y, w, h) + ", \"touchAble\": true, \"ignoreSize\": false, "
                                "\"scale9Enable\": true, \"scale9Width\": " + number(w) + ", \"scale9Height\": " +
                                number(h) + ", \"normalData\": { \"path\": \"" + frame + "\", \"plistFile\": \"" +
                                kReplaySheet + "\", \"resourceType\": 1 }, \"text\": \"" + title +
                                "\", \"fontSize\": 20",
                  children);
}

// A resource count, which the battle's plunder makes grow from nothing.
std::string count(const char* name, float x, float y) {
    return widget("Label", place(name, x, y, 0, 0) + ", \"text\": \"0\", \"fontSize\": 18");
}

// One side's panel: its caption, name, guild and the resources it took or keeps.
std::string sidePanel(const char* name, const char* caption, float x, float y, const Colour* colour) {
    return panel(name, x, y, 300, 150, colour,
                 {label(caption, 150, 135, 18), label("name", 150, 110, 22),
                  image("icon_guild", "Icon_TableView_Unknow.png", kListSheet, 30, 75, 36, 36, true),
                  label("name_guild", 140, 75, 16),
                  panel("Panel_Resouces", 0, 0, 300, 50, nullptr,
                        {label("label_tips", 150, 42, 14), image("crystal", "replay_crystal.png", kReplaySheet, 30, 18, 24, 24),
                         count("crystal_num", 90, 18), image("magicspring", "replay_magic.png", kReplaySheet, 170, 18, 24, 24),
                         count("magicspring_num", 230, 18)})});
}

// A text of the star font (sample_stars.h), centred on (x, y).
std::string stars(const char* name, float x, float y, bool visible, const std::vector<std::string>& children = {}) {
    return widget("TextBMFont", place(name, x, y, 0, 0, visible) + ", " + starFontOptions("000"), children);
}

std::string replayLayout(const Design& d) {
    // The end's card under the HUD's place: at the end the screen hides the HUD, the
    // sides and everything the card holds but its replay button. The outcome (the stars
    // as the viewer's side won them, the destruction and the words under them) stands
    // on that button over the card's top: the battle's results set it from the first
    // building down, and only the end shows it, never a replay still running.
    const float w = 360, h = 170, x = (d.width - w) / 2, y = d.height - 270;
    std::vector<std::string> result = {
        panel("armybg", 0, 0, 70, 70, &kCell,
              {image("armyicon", "Icon_TableView_Unknow.png", kListSheet, 35, 40, 44, 44), label("losenum", 35, 10, 16),
               label("armylvl", 58, 60, 14)},
              false),
        // A button's children stand relative to its middle. The stars are the first the
        // screen's search of the whole tree finds, before the HUD's own.
        button("btn_replay", "replay_button.png", w / 2, 34, 200, 52,
               {label("name", 0, 0, 24),
                panel("outcome", -170, 30, 340, 104, nullptr,
                      {stars("BitmapLabel_starts", 170, 82, true), label("Label_Result_percent", 170, 50, 18),
                       widget("Label", place("Label_Result", 170, 18, 0, 0) +
                                           ", \"areaWidth\": 340, \"areaHeight\": 30, \"hAlignment\": 1, "
                                           "\"vAlignment\": 1, \"text\": \"\", \"fontSize\": 22")})}),
        // What the card holds besides, which the end hides; before it the whole card
        // stays hidden.
        label("Label_attacker", 200, h - 100, 18), label("Label_defender", 600, h - 100, 18),
        label("Label_attacker_name", 200, h - 125, 20), label("Label_defender_name", 600, h - 125, 20),
        image("Image_attacker_guild_icon", "Icon_TableView_Unknow.png", kListSheet, 80, h - 125, 30, 30, true,
              {label("label_guild_name", 15, -12, 14)}),
        image("Image_defender_guild_icon", "Icon_TableView_Unknow.png", kListSheet, 480, h - 125, 30, 30, true,
              {label("label_guild_name", 15, -12, 14)}),
        label("Label_got_resource", 200, h - 155, 16), label("Label_end_resource", 600, h - 155, 16),
        label("attacker_crystalveinnum", 150, h - 180, 18), label("attacker_magicspringnum", 250, h - 180, 18),
        label("defender_crystalveinnum", 550, h - 180, 18), label("defender_magicspringnum", 650, h - 180, 18),
        label("mojietext_0", 120, h - 205, 16), label("attacker_mojienum", 260, h - 205, 18),
        label("mojietext_0_0", 520, h - 205, 16), label("defender_mojienum", 660, h - 205, 18),
        label("Label_attacker_send_army", 200, 195, 16), label("Label_defender_send_army", 600, 195, 16),
        list("attacker_end_armylist", 20, 110, 360, 74), list("defender_end_armylist", 420, 110, 360, 74),
        label("Label_attacker_lose_army", 60, 95, 14), label("Label_defender_lose_army", 460, 95, 14),
        list("attacker_lose_armylist", 100, 20, 280, 70), list("defender_lose_armylist", 500, 20, 280, 70),
    };
    return layout(d, {
        panel("result", x, y, w, h, &kResult, result, false),
        panel("Panel_other", (d.width - 360) / 2, d.height - 106, 360, 100, &kHud,
              // The stars show with the first result the battle reaches.
              {label("time", 60, 78, 22), stars("BitmapLabel_starts", 200, 78, false), label("label_tip", 120, 48, 16),
               button("btn_replay_speed", "replay_speed.png", 310, 56, 80, 44, {}, "X 1"),
               panel("bg_star", 10, 6, 230, 26, &kStrip, {label("battle_result", 115, 13, 16)})}),
        sidePanel("defense_info", "label_defense", 10, d.height - 160, &kAttacker),
        sidePanel("battle_info", "label_battle", d.width - 310, d.height - 160, &kDefender),
        button("btn_go_home", "replay_home.png", 80, 40, 140, 52, {label("title", 0, 0, 20)}),
        wholeImage("Image_Countdown", "icon_countdown3.png", kReplaySheet, d.width / 2, d.height / 2, 160, 160, false),
        panel("arrow_airship", 0, 0, 60, 60, nullptr,
              {image("arrow", "replay_arrow.png", kReplaySheet, 30, 30, 40, 24)}, false),
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path assets = argv[1];
    const std::filesystem::path sheet = assets / kReplaySheet;
    std::vector<uint8_t> pixels = flatSheetPixels(kReplayFrames, std::size(kReplayFrames), kReplaySheetWidth,
                                                  kReplaySheetHeight, 1);
    if (!markFrames(pixels, kReplaySheetWidth, kReplayFrames, countdownMarks()) ||
        !writeTextFile(sheet, sheetPlist(kReplayFrames, "replay.png")) ||
        !writeRgbaPng((sheet.parent_path() / "replay.png").string(), kReplaySheetWidth, kReplaySheetHeight, pixels)) {
        std::fprintf(stderr, "cannot write %s\n", sheet.c_str());
        return 1;
    }
    for (const Design& d : kDesigns) {
        const std::filesystem::path file = assets / "datafiles/ui/layout" /
                                           (std::to_string(d.width) + "_" + std::to_string(d.height) + "_" + d.language) /
                                           "ReplayState.ejson";
        if (!writeTextFile(file, replayLayout(d))) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
