// Writes the sample layouts of the small screens into the layout folder of each
// design resolution of datafiles/ui/gui.cfg, over the plain panels that
// make-shell-sample.sh writes for them: the camp choice (RegisterState.ejson). Flat
// colours only, so that the camp-choice scene's test (tests/src/app/CampChoiceScene_test.cpp)
// tells the parts apart. Built and run by make-small-screens-sample.sh.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_sheet.h"

namespace {

struct Design {
    int width, height;
    const char* language;
};
// As datafiles/ui/gui.cfg lists them.
const Design kDesigns[] = {{960, 640, "ENG"}, {1136, 640, "ENG"}, {1024, 768, "ENG"}};

constexpr const char* kDialogSheet = "datafiles/ui/image/dialogs.plist";

std::string number(float value) {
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

std::string place(const char* name, float x, float y, float w, float h, bool visible = true) {
    return std::string("\"name\": \"") + name + "\", \"x\": " + number(x) + ", \"y\": " + number(y) +
           ", \"width\": " + number(w) + ", \"height\": " + number(h) + ", \"visible\": " + (visible ? "true" : "false");
}

struct Colour {
    int r, g, b;
};

// A panel (lower-left corner at x, y) in one colour, or clear without one.
std::string panel(const char* name, float x, float y, float w, float h, const Colour* colour,
                  const std::vector<std::string>& children = {}, bool visible = true, bool touchable = false) {
    const std::string fill = colour ? "\"colorType\": 1, \"bgColorR\": " + number(colour->r) +
                                          ", \"bgColorG\": " + number(colour->g) + ", \"bgColorB\": " +
                                          number(colour->b) + ", \"bgColorOpacity\": 255"
                                    : std::string("\"colorType\": 0");
    return widget("Panel", place(name, x, y, w, h, visible) + ", " + fill +
                               (touchable ? ", \"touchAble\": true" : ""), children);
}

// A frame of the dialogs' sheet stretched over w x h, centred on (x, y).
std::string image(const char* name, const char* frame, float x, float y, float w, float h, bool visible = true) {
    return widget("ImageView", place(name, x, y, w, h, visible) + ", \"ignoreSize\": false, \"fileNameData\": " +
                                   "{ \"path\": \"" + frame + "\", \"plistFile\": \"" + kDialogSheet +
                                   "\", \"resourceType\": 1 }");
}

std::string button(const char* name, const char* frame, float x, float y, float w, float h, bool visible = true) {
    return widget("Button", place(name, x, y, w, h, visible) +
                                ", \"touchAble\": true, \"ignoreSize\": false, \"normalData\": { \"path\": \"" + frame +
                                "\", \"plistFile\": \"" + kDialogSheet +
                                "\", \"resourceType\": 1 }, \"text\": \"\", \"fontSize\": 26");
}

std::string text(const char* name, float x, float y, int size, bool visible = true) {
    return widget("Label", place(name, x, y, 0, 0, visible) + ", \"text\": \"\", \"fontSize\": " + number(size));
}

std::string layout(const Design& d, const std::vector<std::string>& children) {
    std::string list;
    for (size_t i = 0; i < children.size(); ++i) list += (i ? ",\n    " : "    ") + children[i];
    return "{\n  \"version\": \"1.2.0.0\",\n  \"designWidth\": " + number(d.width) + ",\n  \"designHeight\": " +
           number(d.height) + ",\n  \"textures\": [],\n  \"widgetTree\": { \"classname\": \"Panel\", \"options\": { "
           "\"name\": \"root\", \"width\": " + number(d.width) + ", \"height\": " + number(d.height) +
           ", \"colorType\": 1, \"bgColorR\": 12, \"bgColorG\": 12, \"bgColorB\": 18, \"bgColorOpacity\": 255 }, "
           "\"children\": [\n" + list + "\n  ] },\n  \"animation\": { \"actionlist\": [] }\n}\n";
}

// The camp choice: mankind on the left, the orcs on the right, each half a touch area
// holding its figure's place and the cover that dims it when the other is chosen; the
// pointer at the top, the description panel and the join button at the bottom, and the
// clear preface over everything (keep in step with CampChoiceScene_test.cpp).
const Colour kMankindSide{30, 60, 150};
const Colour kOrcSide{150, 60, 30};
const Colour kCover{20, 20, 28};
const Colour kDescription{60, 50, 90};

std::string coverPanel(const char* name, float w, float h) {
    return widget("Panel", place(name, 0, 0, w, h, false) + ", \"ZOrder\": 10, \"colorType\": 1, \"bgColorR\": " +
                               number(kCover.r) + ", \"bgColorG\": " + number(kCover.g) + ", \"bgColorB\": " +
                               number(kCover.b) + ", \"bgColorOpacity\": 255");
}

std::string campLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    const float half = w / 2;
    auto side = [&](const char* area, float x, const Colour& colour, const char* holder, const char* cover) {
        return panel(area, x, 0, half, h, &colour,
                     // The figure takes the holder's place at twice its picture's
                     // size (the frame is 16 x 16); the cover lies over the figure.
                     {image(holder, "dlg_grey.png", half / 2, h / 2 - 100, 32, 64, false),
                      coverPanel(cover, half, h)},
                     true, true);
    };
    return layout(d, {side("touchLayerMand", 0, kMankindSide, "spineNodeMand", "coverMand"),
                      side("touchLayerOrc", half, kOrcSide, "spineNodeOrc", "coverOrc"),
                      image("TopPanel", "dlg_gem.png", half, h - 30, 24, 90),
                      text("textTitle", half, h - 110, 34),
                      text("textMand", half / 2, 200, 22),
                      text("textOrc", half + half / 2, 200, 22),
                      text("textCamp", half, h - 160, 40, false),
                      image("fireMand_line", "dlg_red.png", half / 2, 20, half - 80, 12, false),
                      image("fireOrc_line", "dlg_red.png", half + half / 2, 20, half - 80, 12, false),
                      image("effectSelectMand", "dlg_gem.png", half / 2, h / 2, 200, 200, false),
                      image("effectSelectOrc", "dlg_gem.png", half + half / 2, h / 2, 200, 200, false),
                      panel("contentPanel", half - 260, 110, 520, 140, &kDescription, {text("content", 260, 0, 22)},
                            false),
                      button("JoinButton", "dlg_green.png", half, 60, 200, 64, false),
                      panel("preface", 0, 0, w, h, nullptr,
                            {text("sya1", half, h / 2 + 80, 28), text("sya2", half, h / 2, 28),
                             text("sya3", half, h / 2 - 80, 28)},
                            true, true)});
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
        ok = ok && writeTextFile(folder / "RegisterState.ejson", campLayout(d));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
