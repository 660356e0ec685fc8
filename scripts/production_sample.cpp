// Adds the production buildings' windows to the operation bar's sample layout
// ("BuildingOpWindow.ejson", in the layout folder of each design resolution of
// datafiles/ui/gui.cfg): the bar's train, spell, research and defence buttons and the
// panels of the troop, spell, laboratory and defence-facility windows that
// datafiles/ui/Actionbutton.xml names; and their sheet of flat-coloured frames
// (datafiles/ui/image/production.plist and .png). The training scene's test
// (tests/src/scenes/screens/TrainingScene_test.cpp) reads these colours. Built and run by
// make-production-sample.sh, after make-shell-sample.sh, which writes the bar.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "sample_lettering.h"
#include "sample_resources.h"
#include "sample_support.h"

namespace {

constexpr const char* kSheet = "datafiles/ui/image/production.plist";
constexpr const char* kDialogSheet = "datafiles/ui/image/dialogs.plist";

// Keep in step with TrainingScene_test.cpp.
const SheetFrame kFrames[] = {
    {"bg_soldierCell.png", 2, 2, 16, 16, 70, 80, 110},
    {"bg_soldierCell_select.png", 22, 2, 16, 16, 230, 200, 60},
    {"prod_unit.png", 42, 2, 16, 16, 200, 120, 40},
    {"activeower.png", 62, 2, 16, 16, 80, 120, 170},
    {"activeower_selected.png", 82, 2, 16, 16, 110, 110, 120},
    {"prod_bar.png", 102, 2, 16, 16, 40, 200, 220},
    {"prod_slot.png", 122, 2, 16, 16, 90, 90, 100},
    {"prod_button.png", 142, 2, 16, 16, 60, 160, 70},
    {"prod_close.png", 2, 22, 32, 32, 200, 50, 50},
    // A dark strip under a count or a price: white or red, either reads on it.
    {"prod_strip.png", 162, 2, 16, 16, 30, 34, 44},
    {"prod_info.png", 38, 22, 32, 32, 60, 110, 170},
    // The price of a unit: crystal, in the home screen's picture of it (under its name,
    // so that a cost shows the one picture wherever the sheets are loaded from).
    resourceFrame("home_crystal.png", 74, 22, 16, 16, kCrystalPicture),
};
constexpr int kSheetWidth = 192;
constexpr int kSheetHeight = 64;
// The buttons that show a symbol only: removing a queued unit, a unit's details.
const std::vector<FrameMark> kMarks = {
    {"prod_close.png", "\u2716", {255, 255, 255}},
    {"prod_info.png", "i", {255, 255, 255}, 0.8f},
};

const Colour kWindow{36, 42, 62};
const Colour kBody{48, 56, 80};
const Colour kQueue{28, 32, 48};

struct Look {
    bool visible = true;
    int tag = 0;
    bool touchable = false;
};

std::string place(const char* name, float x, float y, float w, float h, const Look& look) {
    return std::string(look.tag ? "\"tag\": " + number(float(look.tag)) + ", " : "") + "\"name\": \"" + name +
           "\", \"x\": " + number(x) + ", \"y\": " + number(y) + ", \"width\": " + number(w) + ", \"height\": " +
           number(h) + ", \"visible\": " + (look.visible ? "true" : "false") +
           (look.touchable ? ", \"touchAble\": true" : "");
}

std::string frameData(const char* frame, const char* sheet = kSheet) {
    return std::string("{ \"path\": \"") + frame + "\", \"plistFile\": \"" + sheet + "\", \"resourceType\": 1 }";
}

// A panel (lower-left corner at x, y) in one colour, or clear without one.
std::string panel(const char* name, float x, float y, float w, float h, const Colour* colour,
                  const std::vector<std::string>& children = {}, const Look& look = {}) {
    const std::string fill = colour ? "\"colorType\": 1, \"bgColorR\": " + number(float(colour->r)) +
                                          ", \"bgColorG\": " + number(float(colour->g)) + ", \"bgColorB\": " +
                                          number(float(colour->b)) + ", \"bgColorOpacity\": 255"
                                    : std::string("\"colorType\": 0");
    return widget("Panel", place(name, x, y, w, h, look) + ", " + fill, children);
}

// A frame stretched over w x h, centred on (x, y); its children stand relative to its
// middle.
std::string image(const char* name, const char* frame, float x, float y, float w, float h,
                  const std::vector<std::string>& children = {}, const Look& look = {}) {
    return widget("ImageView",
                  place(name, x, y, w, h, look) + ", \"ignoreSize\": false, \"fileNameData\": " + frameData(frame),
                  children);
}

std::string button(const char* name, const char* frame, float x, float y, float w, float h,
                   const std::vector<std::string>& children = {}, Look look = {}, const char* title = "") {
    look.touchable = true;
    return widget("Button",
                  place(name, x, y, w, h, look) + ", \"ignoreSize\": false, \"normalData\": " + frameData(frame) +
                      ", \"text\": \"" + title + "\", \"fontSize\": 20",
                  children);
}

// A label the window fills; `shown` until it does (a locked cell keeps its template's).
std::string label(const char* name, float x, float y, int size, bool visible = true, const char* shown = "") {
    Look look;
    look.visible = visible;
    return widget("Label", place(name, x, y, 0, 0, look) + ", \"text\": \"" + shown + "\", \"fontSize\": " +
                               number(float(size)));
}

std::string bar(const char* name, float x, float y, float w, float h) {
    return widget("LoadingBar", place(name, x, y, w, h, {}) +
                                    ", \"ignoreSize\": false, \"anchorPointX\": 0, \"anchorPointY\": 0.5, "
                                    "\"scale9Enable\": true, \"textureData\": " + frameData("prod_bar.png") +
                                    ", \"direction\": 0, \"percent\": 0");
}

Look hidden() {
    Look look;
    look.visible = false;
    return look;
}

// A cell's lock note: two centred lines at most, broken within the cell's width.
std::string note(const char* name, float x, float y, float w) {
    return widget("Label", place(name, x, y, 0, 0, hidden()) +
                               ", \"text\": \"\", \"fontSize\": 12, \"areaWidth\": " + number(w) +
                               ", \"areaHeight\": 28, \"hAlignment\": 1, \"vAlignment\": 1");
}

Look tagged(int tag, bool visible = true) {
    Look look;
    look.tag = tag;
    look.visible = visible;
    return look;
}

// The queue of a production window: eight slots in two rows, the times, the bar and
// finish-now (tagged -11 where the window's count line does not tag it).
std::string queuePanel(int finishTag) {
    std::vector<std::string> parts = {
        label("train_title", 70, 260, 16), label("train_num", 190, 260, 16), label("label_jianzao", 70, 235, 16),
        label("timelable", 60, 210, 16, false), label("time", 170, 210, 18, false),
        label("taskTime", 125, 185, 16, false), bar("taskProgress", 25, 165, 200, 16),
        image("arrows", "prod_slot.png", 125, 140, 16, 8, {}, hidden()),
        button("fastDone", "prod_button.png", 125, 35, 150, 50, {label("cost", 0, 0, 20)}, tagged(finishTag, false)),
        label("train_fastDone", 125, 75, 16, false),
    };
    for (int k = 1; k <= 8; ++k) {
        const std::string name = "task" + std::to_string(k);
        const float x = 35.0f + 60.0f * float((k - 1) % 4);
        const float y = k <= 4 ? 120.0f : 95.0f;
        parts.push_back(image(name.c_str(), "prod_slot.png", x, y + (k <= 4 ? 0.0f : -30.0f), 44, 44,
                              {button("removeTask", "prod_close.png", 18, 18, 18, 18),
                               image("numBack", "prod_strip.png", 0, -13, 40, 15), label("num", 0, -13, 14)},
                              hidden()));
    }
    return panel("TrainingPanel", 530, 20, 250, 280, &kQueue, parts, hidden());
}

// The window's frame: its body (which takes the touches), its title line (the label the
// window writes its title into), close and back.
std::vector<std::string> windowFrame(const char* body, const char* close, const char* title = "name") {
    Look touchable;
    touchable.touchable = true;
    return {panel(body, 0, 0, 800, 500, &kWindow, {}, touchable),
            label(title, 400, 475, 22),
            button(close, "prod_close.png", 770, 470, 44, 44, {}, tagged(-1)),
            button("BackButton", "prod_button.png", 30, 470, 44, 44, {}, tagged(-2, false), "<")};
}

std::string trainPanel(const Design& d) {
    std::vector<std::string> rows = windowFrame("TrainTroopWindow", "exit_TrainTroop");
    // The list stops short of the close button in the corner above it.
    rows.push_back(widget("ListView", place("ListView_info", 20, 310, 720, 150, {}) +
                                          ", \"direction\": 2, \"gravity\": 5, \"itemMargin\": 6, \"clipAble\": true, "
                                          "\"touchAble\": true, \"bounceEnable\": false, \"innerWidth\": 720, "
                                          "\"innerHeight\": 150, \"colorType\": 0"));
    Look layer;
    layer.touchable = true;
    rows.push_back(panel("SoliderCell", 0, 0, 100, 146, nullptr,
                         {image("img_nor", "bg_soldierCell.png", 50, 73, 100, 146),
                          image("img_name", "bg_soldierCell_select.png", 50, 8, 100, 16, {}, hidden()),
                          image("Solider_0", "prod_unit.png", 50, 75, 90, 136,
                                {image("Image_head", "prod_slot.png", 0, 26, 52, 52), label("soliderName", 0, 59, 12),
                                 image("renkouIcon", "prod_slot.png", -30, -12, 14, 14), label("renkou", -12, -12, 14),
                                 note("tip", 0, -36, 90), image("costBack", "prod_strip.png", 0, -58, 86, 16),
                                 label("resNum", 10, -58, 14), image("resIcon", "home_crystal.png", -28, -58, 14, 14)}),
                          panel("touchLayer", 0, 0, 100, 146, nullptr, {}, layer)},
                         hidden()));
    rows.push_back(panel(
        "InfoPanel", 20, 20, 500, 280, &kBody,
        {panel("Info", 0, 60, 330, 190, nullptr,
               {label("pianhao", 220, 160, 16), label("label_pianhao", 70, 160, 16), label("mubiao", 220, 125, 16),
                label("label_mubiao", 70, 125, 16), label("leixing", 220, 90, 16), label("label_leixing", 70, 90, 16),
                label("shijian", 200, 55, 16), label("label_shijian", 70, 55, 16)}),
         panel("Pro", 0, 60, 330, 190, nullptr,
               {label("label_lv", 50, 175, 16), label("label_name", 160, 175, 16), label("label_shengming", 70, 145, 16),
                label("shengming", 220, 145, 16), label("label_gongjili", 70, 120, 16), label("gongjili", 220, 120, 16),
                label("label_gongsu", 70, 95, 16), label("gongsu", 220, 95, 16), label("label_mofa", 70, 70, 16),
                label("mofa", 220, 70, 16), label("label_fangyu", 70, 45, 16), label("fangyu", 220, 45, 16),
                label("label_yisu", 70, 20, 16), label("yisu", 220, 20, 16)},
               hidden()),
         // The two tabs, their marks under them and their captions over them.
         button("btn_info", "prod_slot.png", 60, 264, 100, 28), button("btn_pro", "prod_slot.png", 170, 264, 100, 28),
         image("img_info", "prod_bar.png", 60, 248, 90, 4), image("img_pro", "prod_bar.png", 170, 248, 90, 4, {}, hidden()),
         label("label_info", 60, 264, 16), label("label_pro", 170, 264, 16),
         button("btn_xunlian", "prod_button.png", 420, 40, 140, 56), label("lockInfo", 420, 100, 16, false),
         panel("vipBox", 360, 170, 120, 80, nullptr,
               {button("btn_vip", "prod_button.png", 60, 40, 100, 44, {label("num", 0, 0, 18)})})}));
    rows.push_back(queuePanel(0));
    return panel("TrainPanel", (float(d.width) - 800) / 2, 70, 800, 500, nullptr, rows, hidden());
}

// The spell factory's and the defence facility's windows have the same parts.
std::string unitTablePanel(const Design& d, const char* name, const char* body) {
    std::vector<std::string> rows = windowFrame(body, "exit_TrainTroop");
    Look touchable;
    touchable.touchable = true;
    rows.push_back(label("prepared_spell", 120, 290, 18));
    rows.push_back(panel("hint", 240, 280, 280, 24, nullptr, {label("hinttext", 140, 12, 13)}, touchable));
    rows.push_back(panel("tempTableSize", 20, 320, 760, 140, nullptr));
    rows.push_back(image("templeteSolider", "activeower.png", 60, 60, 96, 130,
                         {image("Spell_type", "prod_slot.png", 0, 14, 56, 56),
                          button("infoCheck", "prod_info.png", 34, 48, 24, 24), note("tip", 0, -30, 96),
                          image("bg_lv", "prod_slot.png", -34, 48, 22, 22), label("level", -34, 48, 14, true, "1"),
                          image("costBack", "prod_strip.png", 0, -56, 86, 18), label("resNum", 10, -56, 14),
                          image("resIcon", "home_crystal.png", -26, -56, 14, 14)},
                         hidden()));
    rows.push_back(image("templeteReadyItem", "activeower.png", 40, 40, 64, 64,
                         {image("Spell_type", "prod_slot.png", 0, 4, 44, 44), label("num", 0, -24, 14),
                          // The level on a dark mark of its own: the spell's picture under
                          // it may be of any colour.
                          image("bg_lv", "prod_strip.png", -22, 22, 20, 20), label("level", -22, 22, 14)},
                         hidden()));
    rows.push_back(panel("tempReadyTableSize", 20, 190, 500, 80, &kBody));
    rows.push_back(queuePanel(-11));
    return panel(name, (float(d.width) - 800) / 2, 70, 800, 500, nullptr, rows, hidden());
}

std::string labPanel(const Design& d) {
    std::vector<std::string> rows = windowFrame("LaboratoryWindow", "close", "title");
    rows.push_back(label("Label_Loboratory_introduce", 400, 180, 16));
    rows.push_back(panel("tempTableSize", 20, 200, 760, 250, nullptr));
    rows.push_back(image("templeteCell", "activeower.png", 60, 60, 96, 120,
                         {image("icon_type", "prod_slot.png", 0, 6, 60, 60), image("bg_lv", "prod_slot.png", -34, 44, 22, 22),
                          // Why the kind cannot be researched, wrapped within the cell.
                          label("level", -34, 44, 14), note("tip", 0, -38, 90)},
                         hidden()));
    rows.push_back(panel("UpgradeWindow", 20, 20, 760, 150, &kQueue,
                         {label("lableTimeTip", 220, 130, 16), label("timelable", 220, 105, 16),
                          label("time", 220, 80, 18), bar("taskProgress", 120, 55, 200, 16),
                          image("task", "prod_slot.png", 60, 75, 60, 60), label("finishNow", 620, 125, 16),
                          button("fastDone", "prod_button.png", 620, 60, 150, 56, {label("cost", 0, 0, 20)}, tagged(-11))},
                         hidden()));
    return panel("LabPanel", (float(d.width) - 800) / 2, 70, 800, 500, nullptr, rows, hidden());
}

// The bar's buttons of the production buildings, as the bar lays its others out.
std::vector<std::string> barButtons() {
    std::vector<std::string> out;
    for (const char* name : {"btn_train", "btn_spell", "btn_research", "btn_defense"}) {
        out.push_back(widget("Button", place(name, -200, -200, 110, 90, {}) +
                                           ", \"touchAble\": true, \"ignoreSize\": false, \"normalData\": " +
                                           frameData("dlg_green.png", kDialogSheet) + ", \"text\": \"\", \"fontSize\": 24",
                             {label("TypeName", 0, 24, 18), image("costResIcon", "prod_slot.png", -34, -22, 20, 20, {}, hidden()),
                              label("costResNum", 10, -22, 18, false)}));
    }
    return out;
}

bool addToBar(const std::filesystem::path& file, const Design& d) {
    std::ifstream in(file, std::ios::binary);
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (json.empty()) {
        std::fprintf(stderr, "%s is missing: run make-shell-sample.sh first\n", file.c_str());
        return false;
    }
    // Once only: make-shell-sample.sh writes the bar anew.
    if (json.find("\"TrainPanel\"") != std::string::npos) return true;
    const std::string end = "\n    ]\n  },\n  \"animation\"";
    const size_t at = json.rfind(end);
    if (at == std::string::npos) {
        std::fprintf(stderr, "%s: not the bar's layout\n", file.c_str());
        return false;
    }
    std::vector<std::string> parts = barButtons();
    parts.push_back(trainPanel(d));
    parts.push_back(unitTablePanel(d, "SpellPanel", "CreateSpellWindow"));
    parts.push_back(unitTablePanel(d, "DefensePanel", "DefenseFactorWindow"));
    parts.push_back(labPanel(d));
    std::string added;
    for (const std::string& p : parts) added += ",\n" + p;
    json.insert(at, added);
    return writeTextFile(file, json);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path image = root / "datafiles/ui/image";
    std::vector<uint8_t> sheet = flatSheetPixels(kFrames, std::size(kFrames), kSheetWidth, kSheetHeight, 1);
    bool ok = markFrames(sheet, kSheetWidth, kFrames, kMarks) &&
              writeTextFile(image / "production.plist", sheetPlist(kFrames, "production.png")) &&
              writeRgbaPng((image / "production.png").string(), kSheetWidth, kSheetHeight, sheet);
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(float(d.width)) + "_" + number(float(d.height)) + "_" + d.language);
        ok = ok && addToBar(folder / "BuildingOpWindow.ejson", d);
    }
    return ok ? 0 : 1;
}
