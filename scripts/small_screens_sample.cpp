// Writes the sample layouts of the small screens into the layout folder of each
// design resolution of datafiles/ui/gui.cfg, over the plain panels that
// make-shell-sample.sh writes for them: the daily tasks, the login rewards, the notice
// board, the camp choice, the settings and the help. Flat colours only, so that the
// camp-choice scene's test (tests/src/scenes/screens/CampChoiceScene_test.cpp) tells the parts
// apart. Built and run by make-small-screens-sample.sh.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_support.h"

namespace {

constexpr const char* kDialogSheet = "datafiles/ui/image/dialogs.plist";

// A panel (lower-left corner at x, y) in one colour, or clear without one.
std::string panel(const char* name, float x, float y, float w, float h, const Colour* colour,
                  const std::vector<std::string>& children = {}, bool visible = true, bool touchable = false,
                  bool clip = false) {
    const std::string fill = colour ? "\"colorType\": 1, \"bgColorR\": " + number(colour->r) +
                                          ", \"bgColorG\": " + number(colour->g) + ", \"bgColorB\": " +
                                          number(colour->b) + ", \"bgColorOpacity\": 255"
                                    : std::string("\"colorType\": 0");
    return widget("Panel", place(name, x, y, w, h, visible) + ", " + fill +
                               (touchable ? ", \"touchAble\": true" : "") + (clip ? ", \"clipAble\": true" : ""),
                  children);
}

// A frame of the dialogs' sheet stretched over w x h, centred on (x, y).
std::string image(const char* name, const char* frame, float x, float y, float w, float h, bool visible = true) {
    return widget("ImageView", place(name, x, y, w, h, visible) + ", \"ignoreSize\": false, \"fileNameData\": " +
                                   "{ \"path\": \"" + frame + "\", \"plistFile\": \"" + kDialogSheet +
                                   "\", \"resourceType\": 1 }");
}

std::string button(const char* name, const char* frame, float x, float y, float w, float h, bool visible = true,
                   const char* title = "") {
    return widget("Button", place(name, x, y, w, h, visible) +
                                ", \"touchAble\": true, \"ignoreSize\": false, \"normalData\": { \"path\": \"" + frame +
                                "\", \"plistFile\": \"" + kDialogSheet +
                                "\", \"resourceType\": 1 }, \"text\": \"" + title + "\", \"fontSize\": 26");
}

std::string text(const char* name, float x, float y, int size, bool visible = true) {
    return widget("Label", place(name, x, y, 0, 0, visible) + ", \"text\": \"\", \"fontSize\": " + number(size));
}

// A text wrapped into a w x h area and centred in it both ways; its anchor in the
// area's middle across, and at `anchorY` of its height.
std::string textArea(const char* name, float x, float y, float w, float h, int size, float anchorY = 0.5f,
                     bool visible = true) {
    return widget("Label", place(name, x, y, 0, 0, visible) + ", \"anchorPointX\": 0.5, \"anchorPointY\": " +
                               number(anchorY) + ", \"areaWidth\": " + number(w) + ", \"areaHeight\": " + number(h) +
                               ", \"hAlignment\": 1, \"vAlignment\": 1, \"text\": \"\", \"fontSize\": " +
                               number(size));
}

std::string screenLayout(const Design& d, const std::vector<std::string>& children, bool opaque = true) {
    std::string list;
    for (size_t i = 0; i < children.size(); ++i) list += (i ? ",\n    " : "    ") + children[i];
    return "{\n  \"version\": \"1.2.0.0\",\n  \"designWidth\": " + number(d.width) + ",\n  \"designHeight\": " +
           number(d.height) + ",\n  \"textures\": [],\n  \"widgetTree\": { \"classname\": \"Panel\", \"options\": { "
           "\"name\": \"root\", \"width\": " + number(d.width) + ", \"height\": " + number(d.height) +
           (opaque ? ", \"colorType\": 1, \"bgColorR\": 12, \"bgColorG\": 12, \"bgColorB\": 18, \"bgColorOpacity\": 255"
                   : ", \"colorType\": 0") +
           " }, \"children\": [\n" + list + "\n  ] },\n  \"animation\": { \"actionlist\": [] }\n}\n";
}

// The camp choice: mankind on the left, the orcs on the right, each half a touch area
// holding its figure's place and the cover that dims it when the other is chosen; the
// pointer at the top, the description panel and the join button at the bottom, and the
// clear preface over everything (keep in step with CampChoiceScene_test.cpp).
const Colour kMankindSide{30, 60, 150};
const Colour kOrcSide{150, 60, 30};
const Colour kCover{20, 20, 28};
const Colour kDescription{60, 50, 90};
const Colour kPreface{18, 20, 32};

std::string coverPanel(const char* name, float w, float h) {
    return widget("Panel", place(name, 0, 0, w, h, false) + ", \"ZOrder\": 10, \"colorType\": 1, \"bgColorR\": " +
                               number(kCover.r) + ", \"bgColorG\": " + number(kCover.g) + ", \"bgColorB\": " +
                               number(kCover.b) + ", \"bgColorOpacity\": 255");
}

std::string campLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    const float half = w / 2;
    // Each side above the bottom strip where the join button stands, so that the button
    // lies in neither side's touch.
    const float strip = 100;
    auto side = [&](const char* area, float x, const Colour& colour, const char* holder, const char* cover) {
        return panel(area, x, strip, half, h - strip, &colour,
                     // The figure takes the holder's place at one and a quarter
                     // times its own size (the holder's frame is 16 x 16), standing on
                     // the holder's point; the cover lies over the figure.
                     {image(holder, "dlg_grey.png", half / 2, h / 2 - 100 - strip, 20, 40, false),
                      coverPanel(cover, half, h - strip)},
                     true, true);
    };
    return screenLayout(d, {side("touchLayerMand", 0, kMankindSide, "spineNodeMand", "coverMand"),
                      side("touchLayerOrc", half, kOrcSide, "spineNodeOrc", "coverOrc"),
                      image("TopPanel", "dlg_gem.png", half, h - 30, 24, 90),
                      text("textTitle", half, h - 110, 34),
                      // Over the figures' heads, clear of them and of the camp's name
                      // between them, above the description that comes in under them
                      // when a camp is chosen.
                      textArea("textMand", half / 2, h / 2 + 100, half - 120, 52, 20),
                      textArea("textOrc", half + half / 2, h / 2 + 100, half - 120, 52, 20),
                      text("textCamp", half, h - 160, 40, false),
                      image("fireMand_line", "dlg_red.png", half / 2, 20, half - 80, 12, false),
                      image("fireOrc_line", "dlg_red.png", half + half / 2, 20, half - 80, 12, false),
                      image("effectSelectMand", "dlg_gem.png", half / 2, h / 2, 200, 200, false),
                      image("effectSelectOrc", "dlg_gem.png", half + half / 2, h / 2, 200, 200, false),
                      // The screen slides the description up to the panel's lower edge;
                      // the panel clips it, so it comes in from its edge and is not drawn
                      // below it on the way.
                      panel("contentPanel", half - 260, 110, 520, 140, &kDescription,
                            {textArea("content", 260, 0, 480, 100, 22, 0.0f)}, false, false, true),
                      button("JoinButton", "dlg_green.png", half, 60, 200, 64, false),
                      // The preface stands alone on its own ground until a tap moves it on.
                      panel("preface", 0, 0, w, h, &kPreface,
                            {text("sya1", half, h / 2 + 80, 28), text("sya2", half, h / 2, 28),
                             text("sya3", half, h / 2 - 80, 28)},
                            true, true)});
}

// A vertical list that clips and takes touches.
std::string list(const char* name, float x, float y, float w, float h, bool visible = true) {
    return widget("ListView", place(name, x, y, w, h, visible) +
                                  ", \"direction\": 1, \"gravity\": 2, \"clipAble\": true, \"touchAble\": true, "
                                  "\"bounceEnable\": true, \"innerWidth\": " + number(w) + ", \"innerHeight\": " +
                                  number(h) + ", \"colorType\": 0");
}

std::string labelAt(const char* name, float x, float y, int size, const char* content = "") {
    return widget("Label", place(name, x, y, 0, 0) + ", \"text\": \"" + content + "\", \"fontSize\": " +
                               number(size));
}

// A popup: a dim cover that closes it (`coverName`), the window in the middle.
const Colour kWindow{44, 52, 72};
const Colour kDim{8, 8, 12};

// A popup's cover over the screen below: dark enough to set the window apart, clear
// enough that the base stays in view, as the home's other popups leave it.
std::string seeThroughCover(const char* name, const Design& d) {
    return widget("Panel", place(name, 0, 0, d.width, d.height) +
                               ", \"touchAble\": true, \"colorType\": 1, \"bgColorR\": " + number(kDim.r) +
                               ", \"bgColorG\": " + number(kDim.g) + ", \"bgColorB\": " + number(kDim.b) +
                               ", \"bgColorOpacity\": 160");
}
const Colour kCell{64, 74, 98};
const Colour kTitleBar{80, 60, 110};

// The daily tasks: the list window and the details window in the same place, the
// group and row templates beside the list.
std::string dailyTaskLayout(const Design& d) {
    const float w = 760, h = 520, x = (d.width - w) / 2, y = (d.height - h) / 2;
    const Colour black{0, 0, 0};
    const std::vector<std::string> group = {
        panel("bg_title", 0, 90, 700, 40, &kTitleBar,
              {labelAt("Label_tasktype", 200, 20, 22), image("dot", "dlg_gem.png", 20, 20, 14, 14),
               image("bg_Recommend", "dlg_recommend.png", 600, 20, 60, 26, false),
               image("bg_Recommend_long", "dlg_recommend_long.png", 620, 20, 110, 26, false)})};
    const std::vector<std::string> row = {button("Button_receive", "dlg_green.png", 620, 40, 120, 56),
                                          labelAt("Label_taskname", 250, 40, 22)};
    const std::vector<std::string> details = {
        labelAt("Label_content_title", w / 2, h - 40, 26), labelAt("Label_name", w / 2, h - 90, 24),
        labelAt("Label_content", w / 2, h - 140, 20), labelAt("Label_award", w / 2, 230, 22),
        image("icon_crystal", "dlg_gem.png", 150, 180, 30, 30), labelAt("Label_crystal", 200, 180, 20),
        image("icon_magicspring", "dlg_green.png", 330, 180, 30, 30), labelAt("Label_magicspring", 380, 180, 20),
        image("icon_gems", "dlg_red.png", 510, 180, 30, 30), labelAt("Label_gems", 560, 180, 20),
        image("texture_soldier", "dlg_grey.png", 160, 330, 120, 120, false),
        image("texture_build", "dlg_grey.png", 600, 330, 120, 120, false),
        button("Button_receive", "dlg_green.png", w / 2, 60, 160, 56, false)};
    return screenLayout(d, {seeThroughCover("main_cover", d),
                      panel("main_cover_0", 0, 0, d.width, d.height, &black, {}, false, true),
                      panel("window", x, y, w, h, &kWindow,
                            {labelAt("title", w / 2, h - 30, 30), list("list", 30, 20, 700, h - 80),
                             panel("cell", 30, 20, 700, 130, &kCell, group, false),
                             panel("cell2", 40, 30, 680, 80, &kCell, row, false)}),
                      panel("window_content", x, y, w, h, &kWindow, details, false),
                      button("exit", "dlg_red.png", x + w - 10, y + h - 10, 50, 50, true, "X"),
                      button("return", "dlg_grey.png", x + 10, y + h - 10, 50, 50, false)},
                        false);
}

std::string loginRewardLayout(const Design& d) {
    const float w = 720, h = 520, x = (d.width - w) / 2, y = (d.height - h) / 2;
    const std::vector<std::string> cell = {
        image("bg_cell", "task_bg_1.png", 330, 40, 660, 76), labelAt("day", 90, 40, 22),
        image("icon", "dlg_gem.png", 230, 40, 48, 48), labelAt("desc", 330, 40, 22),
        button("reward", "dlg_green.png", 560, 40, 140, 56, false)};
    return screenLayout(d, {seeThroughCover("cover", d),
                      panel("window", x, y, w, h, &kWindow,
                            {labelAt("title", w / 2, h - 30, 30), labelAt("label_content", w / 2, h - 70, 20),
                             list("list", 30, 20, 660, h - 110), panel("cell", 30, 20, 660, 80, &kCell, cell, false),
                             button("close", "dlg_red.png", w - 10, h - 10, 50, 50, true, "X")})},
                        false);
}

// The board opens on the first home entry: a window at the foot of the middle, clear of
// the town hall the home's picture shows as well as of the tips, over a cover that dims
// the screen below, which takes no touch until the board is closed (from the settings'
// News too: their buttons wait under the cover).
std::string noticeLayout(const Design& d) {
    const float w = 600, h = 230, x = (d.width - w) / 2, y = 16;
    const Colour page{24, 28, 40};
    return screenLayout(d, {seeThroughCover("cover", d),
                            panel("window", x, y, w, h, &kWindow,
                                  {labelAt("title", w / 2, h - 30, 30), panel("bg_content", 20, 20, w - 40, h - 80, &page),
                                   button("Button_6", "dlg_red.png", w - 10, h - 10, 50, 50, true, "X")})},
                  false);
}

std::string settingsLayout(const Design& d) {
    const float w = 680, h = 520, x = (d.width - w) / 2, y = (d.height - h) / 2;
    // Three rows, each a caption and its control: music, sound and the language, whose
    // button shows the flag of the language in use.
    std::vector<std::string> panelChildren = {labelAt("Label_Music", 120, 430, 24), labelAt("Label_Audio", 120, 350, 24),
                                              labelAt("Label_Language", 120, 270, 24)};
    for (const char* kind : {"Music", "Audio"}) {
        const std::string control = std::string("Image_") + kind;
        const float row = std::string(kind) == "Music" ? 430 : 350;
        const std::string open = "Label_" + std::string(kind) + "_Open", close = "Label_" + std::string(kind) + "_Close";
        const std::string knob = control + "_Switch";
        panelChildren.push_back(widget(
            "ImageView",
            place(control.c_str(), 400, row, 160, 50) +
                ", \"touchAble\": true, \"ignoreSize\": false, \"fileNameData\": { \"path\": \"dlg_grey.png\", "
                "\"plistFile\": \"" + kDialogSheet + "\", \"resourceType\": 1 }",
            // Relative to the switch's middle: "off" on the left, "on" on the right,
            // the knob over the one that holds.
            {image(knob.c_str(), "dlg_gem.png", -40, 0, 44, 44), labelAt(open.c_str(), 40, 0, 18),
             labelAt(close.c_str(), -40, 0, 18)}));
    }
    const std::vector<std::string> languageRow = [] {
        std::vector<std::string> cells;
        for (int n = 1; n <= 4; ++n) {
            const std::string b = "Button_Language_" + std::to_string(n), l = "Label_Language_" + std::to_string(n);
            const float cx = 70.0f + 130.0f * static_cast<float>(n - 1);
            cells.push_back(button(b.c_str(), "dlg_grey.png", cx, 60, 110, 50));
            cells.push_back(labelAt(l.c_str(), cx, 18, 18));
        }
        return cells;
    }();
    const std::vector<std::string> rest = {
        labelAt("changTips", w / 2, 260, 18), labelAt("bindText", w / 2, 230, 18),
        button("Button_Change_User", "dlg_grey.png", w / 2, 200, 180, 44, false),
        button("Button_Help", "dlg_green.png", 160, 130, 180, 56), button("Button_New", "dlg_gem.png", 520, 130, 180, 56),
        button("Button_Bound_User", "dlg_grey.png", w / 2, 50, 200, 56),
        widget("ImageView", place("Image_Language_Bg", 400, 270, 120, 56) +
                                ", \"ignoreSize\": false, \"fileNameData\": { \"path\": \"dlg_grey.png\", "
                                "\"plistFile\": \"" + std::string(kDialogSheet) + "\", \"resourceType\": 1 }",
               {button("Button_Choice_Language", "lang_eng.png", 0, 0, 100, 44)})};
    panelChildren.insert(panelChildren.end(), rest.begin(), rest.end());
    const Colour languageBack{36, 40, 56};
    return screenLayout(d, {panel("GameSetPanel", 0, 0, d.width, d.height, &kDim, {}, true, true),
                      panel("window", x, y, w, h, &kWindow,
                            {labelAt("Label_Set", w / 2, h - 30, 30), panel("Panel_Set", 0, 0, w, h - 60, nullptr,
                                                                             panelChildren),
                             button("Button_Exit", "dlg_red.png", w - 10, h - 10, 50, 50, true, "X")}),
                      panel("Image_Language_bg", x + 60, y + 80, 560, 300, &languageBack,
                            {list("List_Language", 10, 10, 540, 280),
                             panel("Panel_Language_Cell", 10, 10, 540, 100, &kCell, languageRow, false)},
                            false),
                      panel("Image_Bound_Bg", x + 60, y + 80, 560, 300, &languageBack,
                            {list("List_Bound", 10, 10, 540, 280),
                             panel("Panel_Bound_Cell", 10, 10, 540, 80, &kCell,
                                   {image("Image_Bound_Logo", "dlg_grey.png", 50, 40, 56, 56),
                                    button("Button_Bound", "dlg_green.png", 380, 40, 200, 50)},
                                   false)},
                            false)});
}

std::string helpLayout(const Design& d) {
    const float w = 760, h = 520, x = (d.width - w) / 2, y = (d.height - h) / 2;
    const std::vector<std::string> cell = {labelAt("Label_Question", 340, 70, 22), labelAt("Label_Answer", 340, 30, 18),
                                           image("Image_Line", "dlg_grey.png", 340, 50, 640, 2)};
    return screenLayout(d, {panel("GameHelpPanel", 0, 0, d.width, d.height, &kDim, {}, true, true),
                      panel("window", x, y, w, h, &kWindow,
                            {panel("Image_Help_Bg", 20, 20, w - 40, h - 130, nullptr,
                                   {list("List_Help", 0, 0, w - 80, h - 130),
                                    panel("Panel_Cell", 0, 0, w - 80, 100, &kCell, cell, false),
                                    image("Image_Up", "dlg_gem.png", w - 60, h - 150, 24, 24, false),
                                    image("Image_Down", "dlg_gem.png", w - 60, 10, 24, 24)}),
                             panel("Game_Help_Bg", 20, h - 100, w - 40, 90, nullptr,
                                   {labelAt("Label_Help", 120, 45, 30),
                                    button("Button_Email", "dlg_green.png", w - 200, 45, 200, 56)}),
                             button("Button_Back", "dlg_grey.png", 10, h - 10, 50, 50, true, "<"),
                             button("Button_Exit", "dlg_red.png", w - 10, h - 10, 50, 50, true, "X"),
                             panel("Image_Email_Bg", w / 2 - 160, 120, 320, 200, &kCell,
                                   {labelAt("QQ", 160, 150, 20), labelAt("phone", 160, 100, 20),
                                    labelAt("Mail", 160, 50, 20)},
                                   false)})});
}

// The soldier picture of a daily task about battles, one a camp
// (datafiles/ui/solider_high/<camp>/Battle.png): two crossed blades over a round shield
// in the camp's colour, on a clear ground.
bool writeBattlePicture(const std::filesystem::path& path, uint8_t r, uint8_t g, uint8_t b) {
    constexpr int kSide = 96;
    std::vector<uint8_t> rgba(kSide * kSide * 4, 0);
    auto put = [&](int x, int y, uint8_t pr, uint8_t pg, uint8_t pb) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4];
        p[0] = pr;
        p[1] = pg;
        p[2] = pb;
        p[3] = 255;
    };
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int dx = x - kSide / 2;
            const int dy = y - kSide / 2;
            if (dx * dx + dy * dy <= 30 * 30) put(x, y, r, g, b);
            // The blades: the two diagonals, five pixels wide, inside a margin.
            const bool blade = (std::abs(x - y) <= 2 || std::abs(x + y - (kSide - 1)) <= 2) && x >= 10 && x < kSide - 10;
            if (blade) put(x, y, 220, 220, 230);
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return writeRgbaPng(path.string(), kSide, kSide, rgba);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool ok = true;
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder = root / "datafiles/ui/layout" /
                                             (number(d.width) + "_" + number(d.height) + "_" + d.language);
        ok = ok && writeTextFile(folder / "RegisterState.ejson", campLayout(d)) &&
             writeTextFile(folder / "DailyTaskState.ejson", dailyTaskLayout(d)) &&
             writeTextFile(folder / "LoginReward.ejson", loginRewardLayout(d)) &&
             writeTextFile(folder / "NoticeState.ejson", noticeLayout(d)) &&
             writeTextFile(folder / "GameSet.ejson", settingsLayout(d)) &&
             writeTextFile(folder / "GameHelp.ejson", helpLayout(d));
    }
    const std::filesystem::path pictures = root / "datafiles/ui/solider_high";
    ok = ok && writeBattlePicture(pictures / "mankind/Battle.png", 60, 110, 200) &&
         writeBattlePicture(pictures / "orc/Battle.png", 170, 60, 40);
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
