// Writes the mail box's sample layout ("MailState.ejson") into the layout folder of each
// design resolution of datafiles/ui/gui.cfg, over the plain panel that
// make-shell-sample.sh writes for it, and the mail's sheet of flat-coloured frames
// (datafiles/ui/image/mail.plist and .png): the tab images, the badges, the header
// stripes and icons. The mail scene's test (tests/src/scenes/screens/MailScene_test.cpp) reads these
// colours. Built and run by make-mail-sample.sh.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_stars.h"
#include "sample_support.h"

namespace {

constexpr const char* kMailSheet = "datafiles/ui/image/mail.plist";

// Keep in step with MailScene_test.cpp.
const SheetFrame kMailFrames[] = {
    {"mail_tab.png", 2, 2, 16, 16, 60, 70, 120},
    {"mail_tab_click.png", 22, 2, 16, 16, 150, 100, 20},
    {"mail_badge.png", 42, 2, 16, 16, 220, 40, 40},
    {"mail_cell_win_title.png", 62, 2, 16, 16, 30, 44, 70},
    {"mail_cell_def_title.png", 82, 2, 16, 16, 60, 30, 30},
    {"mail_cell_win_title_click.png", 102, 2, 16, 16, 50, 70, 110},
    {"mail_cell_def_title_click.png", 122, 2, 16, 16, 90, 45, 45},
    {"battle_icon.png", 142, 2, 16, 16, 200, 60, 60},
    {"pillage_icon.png", 162, 2, 16, 16, 230, 170, 40},
    {"mail_button.png", 182, 2, 16, 16, 120, 80, 150},
    {"mail_menu.png", 202, 2, 16, 16, 90, 40, 110},
    {"mail_unit.png", 222, 2, 16, 16, 140, 140, 150},
};
constexpr int kMailSheetWidth = 256;
constexpr int kMailSheetHeight = 32;

const Colour kDim{10, 12, 20};
const Colour kWindow{36, 42, 62};
const Colour kList{28, 32, 48};
const Colour kHeader{64, 74, 98};
const Colour kDetail{40, 110, 70};
const Colour kPart{50, 90, 70};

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

// A frame of the mail sheet stretched over w x h, centred on (x, y).
std::string image(const char* name, const char* frame, float x, float y, float w, float h, bool visible = true,
                  const std::vector<std::string>& children = {}) {
    return widget("ImageView",
                  place(name, x, y, w, h, visible) + ", \"ignoreSize\": false, \"scale9Enable\": true, "
                  "\"scale9Width\": " + number(w) + ", \"scale9Height\": " + number(h) + ", \"fileNameData\": " +
                      "{ \"path\": \"" + frame + "\", \"plistFile\": \"" + kMailSheet + "\", \"resourceType\": 1 }",
                  children);
}

std::string button(const char* name, float x, float y, float w, float h, bool visible = true,
                   const std::vector<std::string>& children = {}, const char* title = "") {
    return widget("Button", place(name, x, y, w, h, visible) +
                                ", \"touchAble\": true, \"ignoreSize\": false, \"normalData\": { \"path\": \"mail_button.png\", \"plistFile\": \"" + kMailSheet +
                                "\", \"resourceType\": 1 }, \"text\": \"" + title + "\", \"fontSize\": 20",
                  children);
}

// A resource's picture as the home screen's counters draw it (the home sheet, made by
// make-shell-sample.sh), so that a figure of crystal or magic water looks the same here.
std::string resourceIcon(const char* name, const char* frame, float x, float y, float size,
                         const std::vector<std::string>& children = {}) {
    return widget("ImageView",
                  place(name, x, y, size, size, true) + ", \"ignoreSize\": false, \"fileNameData\": { \"path\": \"" +
                      frame + "\", \"plistFile\": \"datafiles/ui/image/home.plist\", \"resourceType\": 1 }",
                  children);
}

// A reward's figure beside its picture (a 16-point one, whose children stand relative to
// its middle), read from its left end.
std::string amount(const char* name) {
    return widget("Label", place(name, 13, 0, 0, 0, true) + ", \"text\": \"\", \"fontSize\": 15, \"anchorPointX\": 0, "
                           "\"anchorPointY\": 0.5");
}

// The star mask ("110") in the star font (sample_stars.h), at half its size.
std::string bitmapLabel(const char* name, float x, float y) {
    return widget("TextBMFont", place(name, x, y, 0, 0) + ", \"scaleX\": 0.5, \"scaleY\": 0.5, " + starFontOptions("000"));
}

// The army strip of a report: its caption, its list and the unit template. Only the
// battle reports' strip is captioned (the troops sent); a defence's shows the
// attacker's army without a word.
std::string armyPanel(float x, float y, float w, bool captioned) {
    // The units side by side after the caption (from the strip's left end without one),
    // four of them whole in the narrowest strip.
    const float listX = captioned ? 100 : 10;
    return panel("bg_loss", x, y, w, 60, &kPart,
                 {label("label", 50, 45, 16, captioned),
                  widget("ListView", place("army_list", listX, 0, w - listX - 10, 60) +
                                         ", \"direction\": 2, \"gravity\": 5, \"itemMargin\": 4, \"clipAble\": true, "
                                         "\"touchAble\": true, \"bounceEnable\": true, \"innerWidth\": " +
                                         number(w - listX - 10) + ", \"innerHeight\": 60, \"colorType\": 0"),
                  panel("army_cell", 0, 0, 64, 56, nullptr,
                        {image("head", "mail_unit.png", 32, 32, 36, 36), label("num", 32, 10, 16),
                         label("grade", 56, 46, 14, false), label("name", 32, 46, 14, false)},
                        false)});
}

// The detail below an expanded header: the opponent, the result, the army and the
// buttons (the defence's with revenge).
std::string detailCell(const char* name, float w, bool defence) {
    std::vector<std::string> parts = {
        panel("bg_info", 10, 150, 380, 44, &kPart,
              {label("label_name", 60, 22, 18), label("name", 200, 22, 20), label("ring", 330, 22, 18)}),
        panel("bg_result", 400, 150, w - 410, 44, &kPart,
              {label("label_result", 120, 22, 20),
               panel("label_damage", 0, 0, w - 410, 44, nullptr,
                     {label("label_info", 60, 22, 18),
                      panel("crystal", 140, 0, 80, 44, nullptr,
                            {resourceIcon("icon", "home_crystal.png", 0, 22, 18), label("num", 44, 22, 18)}),
                      panel("magicspring", 230, 0, 80, 44, nullptr,
                            {resourceIcon("icon", "home_magic.png", 0, 22, 18), label("num", 44, 22, 18)})},
                     false)}),
        panel("battle_result", 10, 100, 260, 44, &kPart, {label("result_ring", 60, 22, 20), bitmapLabel("BitmapLabel_star", 180, 22)}),
        panel("battle_percent", 280, 100, 200, 44, &kPart, {label("result", 100, 22, 20)}),
        // A defence's army strip ends short of its revenge button.
        armyPanel(10, 30, defence ? w - 420 : w - 300, !defence),
        button("btn_replay", w - 210, 40, 120, 40),
        button("btn_share_video", w - 80, 40, 120, 40, false),
        label("label_replay_failed", w - 210, 80, 16, false),
        label("Label_cannot_revenge", w - 350, 80, 16, false),
    };
    if (defence) parts.push_back(button("btn_revenge", w - 350, 40, 120, 40));
    return panel(name, 0, 0, w, 200, &kDetail, parts, true, true);
}

// A report in one cell, for scripts that send whole reports.
std::string reportCell(const char* name, float w, bool defence) {
    std::vector<std::string> parts = {
        label("name", 120, 125, 20), label("ring_num", 300, 125, 18), label("time", w - 120, 125, 16),
        image("bg_win", "mail_cell_win_title.png", 500, 125, 160, 30, false), label("result", 500, 125, 20),
        label("result_ring", 120, 95, 18), resourceIcon("crystal_icon", "home_crystal.png", 215, 95, 18),
        label("crystal_num", 260, 95, 18), resourceIcon("magicspring_icon", "home_magic.png", 335, 95, 18),
        label("magicspring_num", 380, 95, 18),
        label("result_ratio", 500, 95, 18), bitmapLabel("BitmapLabel_star", 650, 125),
        armyPanel(10, 10, defence ? w - 420 : w - 300, !defence),
        button("btn_replay", w - 210, 40, 120, 40), button("btn_share_video", w - 80, 40, 120, 40, false),
        label("label_replay_failed", w - 210, 80, 16, false), label("Label_cannot_revenge", w - 350, 80, 16, false),
        button(defence ? "btn_revenge" : "btn_clear", w - 350, 40, 120, 40, !defence ? false : true)};
    return panel(name, 0, 0, w, 150, &kHeader, parts, true, true);
}

std::string mailLayout(const Design& d) {
    const float w = 960, h = 560, x = (d.width - w) / 2, y = (d.height - h) / 2;
    const float listX = 210, listW = w - listX - 20, cellW = listW - 10;
    auto tab = [&](const char* layer, const char* button, const char* badge, float ty) {
        // The mark of the chosen tab lies under the tab's words: below zero, as a tab's
        // drawn words go ahead of a mark not yet drawn at the tabs' next sort.
        std::string mark = image("image_click", "mail_tab_click.png", 90, 35, 180, 70, false);
        mark.insert(mark.find("\"name\""), "\"ZOrder\": -1, ");
        return panel(layer, 10, ty, 180, 70, nullptr,
                     {mark,
                      // The badge goes with its button, which the screen raises over the
                      // others when its tab is chosen.
                      ::button(button, 90, 35, 180, 70, true,
                               {image(badge, "mail_badge.png", 75, 25, 34, 34, false, {label("num", 0, 0, 18)})}),
                      label("name", 90, 35, 20)});
    };
    // "title" only marks where the screen puts the report's title, a rich text of its own.
    const std::vector<std::string> header = {
        image("bg_title", "mail_cell_def_title.png", cellW / 2, 30, cellW, 60), panel("title", 20, 30, 0, 0, nullptr),
        image("icon", "pillage_icon.png", cellW - 30, 30, 40, 40), label("time", cellW - 150, 30, 16)};
    const std::vector<std::string> mail = {
        label("content", cellW / 2 - 60, 30, 18),
        panel("Panel_sender_info", 10, 55, 420, 30, nullptr,
              {label("name", 80, 15, 18), label("guild_name", 250, 15, 16),
               image("guild_icon", "mail_badge.png", 380, 15, 24, 24)}),
        label("sys_name", 100, 70, 18, false),
        button("reward", cellW - 90, 30, 140, 44, false,
               // What it gives stands left of the button, clear of its caption: a
               // picture a line, its figure read from just right of it.
               {resourceIcon("Image_crystal", "home_crystal.png", -140, 17, 16, {amount("Label_crystal_num")}),
                resourceIcon("Image_spring", "home_magic.png", -140, 0, 16, {amount("Label_spring_num")}),
                resourceIcon("Image_gems", "home_gem.png", -140, -17, 16, {amount("Label_gems_num")})}),
        button("Button_accept", cellW - 260, 30, 110, 40, false, {button("Button_refuse", 170, 20, 110, 40)}),
        label("time", cellW - 120, 75, 14)};
    return layout(d, {
        panel("main_cover", 0, 0, d.width, d.height, &kDim, {}, true, true),
        panel("window", x, y, w, h, &kWindow,
              {label("title", w / 2, h - 25, 28), button("exit", w - 20, h - 20, 50, 50, true, {}, "X"),
               tab("bt_layer_battle", "btn_battle", "battle_new", h - 150),
               tab("bt_layer_defense", "btn_defense", "defense_new", h - 240),
               tab("bt_layer_normal", "btn_normal", "normal_new", h - 330),
               label("label_battle", 100, 60, 14, false), label("label_defense", 100, 40, 14, false),
               label("label_normal", 100, 20, 14, false),
               list("battle_list", listX, 20, listW, h - 80, false),
               list("defense_list", listX, 20, listW, h - 80, false),
               list("nromal_list", listX, 20, listW, h - 80, false),
               panel("cell_head", 0, 0, cellW, 60, &kHeader, header, false, true),
               detailCell("cell_battle", cellW, false), detailCell("cell_defense", cellW, true),
               reportCell("battle_cell", cellW, false), reportCell("defense_cell", cellW, true),
               panel("normal_cell", 0, 0, cellW, 90, &kHeader, mail, false, true)}),
        image("bg_menu", "mail_menu.png", d.width / 2.0f, d.height / 2.0f, 200, 190, false,
              {button("more", 100, 160, 170, 36), button("visitor", 100, 115, 170, 36),
               button("look_guild", 100, 70, 170, 36), image("Image_104", "mail_tab.png", 100, 25, 170, 20),
               image("Image_105", "mail_tab_click.png", 100, 25, 170, 20)}),
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path image = root / "datafiles/ui/image";
    bool ok = writeTextFile(image / "mail.plist", sheetPlist(kMailFrames, "mail.png")) &&
              writeFlatSheet(image / "mail.png", kMailFrames, kMailSheetWidth, kMailSheetHeight, 1);
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(d.width) + "_" + number(d.height) + "_" + d.language);
        ok = ok && writeTextFile(folder / "MailState.ejson", mailLayout(d));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
