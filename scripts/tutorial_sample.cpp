// Writes the tutorial overlay's sample layout ("FirstGuideState.ejson") into the layout
// folder of each design resolution of datafiles/ui/gui.cfg, and its sheet of
// flat-coloured frames (datafiles/ui/image/firstguide.plist and .png): the dialogs'
// portraits and frames, the arrows and the hand. Built and run by
// make-tutorial-sample.sh.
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

constexpr const char* kSheet = "datafiles/ui/image/firstguide.plist";

// The scripts name the portraits and frames of their dialogs from this sheet.
const SheetFrame kFrames[] = {
    {"guide_dialog.png", 2, 2, 16, 16, 236, 222, 180},
    {"guide_advisor.png", 22, 2, 16, 16, 70, 120, 200},
    {"guide_frame.png", 42, 2, 16, 16, 150, 90, 50},
    {"guide_arrow.png", 62, 2, 16, 16, 250, 210, 40},
    {"guide_arrow_bias.png", 82, 2, 16, 16, 240, 150, 30},
    {"guide_hand.png", 102, 2, 16, 16, 250, 200, 170},
    {"guide_button.png", 122, 2, 16, 16, 60, 160, 80},
};
constexpr int kSheetWidth = 128;
constexpr int kSheetHeight = 32;

struct Colour {
    int r, g, b;
};
const Colour kCover{24, 30, 52};
const Colour kBox{250, 244, 220};
const Colour kPanel{48, 58, 84};
const Colour kShade{0, 0, 0};
// The naming field's box, so that the player sees where to type.
const Colour kField{24, 30, 44};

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

std::string panel(const char* name, float x, float y, float w, float h, const Colour* colour,
                  const std::vector<std::string>& children = {}, bool visible = true, bool touchable = false) {
    const std::string fill = colour ? "\"colorType\": 1, \"bgColorR\": " + number(colour->r) +
                                          ", \"bgColorG\": " + number(colour->g) + ", \"bgColorB\": " +
                                          number(colour->b) + ", \"bgColorOpacity\": 255"
                                    : std::string("\"colorType\": 0");
    return widget("Panel", place(name, x, y, w, h, visible) + ", " + fill + (touchable ? ", \"touchAble\": true" : ""),
                  children);
}

std::string image(const char* name, const char* frame, float x, float y, float w, float h, bool visible = true,
                  const std::vector<std::string>& children = {}) {
    return widget("ImageView",
                  place(name, x, y, w, h, visible) + ", \"ignoreSize\": false, \"scale9Enable\": true, "
                  "\"scale9Width\": " + number(w) + ", \"scale9Height\": " + number(h) + ", \"fileNameData\": " +
                      "{ \"path\": \"" + frame + "\", \"plistFile\": \"" + kSheet + "\", \"resourceType\": 1 }",
                  children);
}

std::string button(const char* name, float x, float y, float w, float h) {
    return widget("Button", place(name, x, y, w, h) +
                                ", \"touchAble\": true, \"ignoreSize\": false, \"scale9Enable\": true, \"scale9Width\": " +
                                number(w) + ", \"scale9Height\": " + number(h) +
                                ", \"normalData\": { \"path\": \"guide_button.png\", \"plistFile\": \"" + kSheet +
                                "\", \"resourceType\": 1 }, \"text\": \"\", \"fontSize\": 22");
}

std::string lightLabel(const char* name, float x, float y, int size, bool visible = true) {
    return widget("Label", place(name, x, y, 0, 0, visible) + ", \"text\": \"\", \"fontSize\": " + number(size));
}

// A text field that keeps its box whatever it shows: with nothing typed and its
// placeholder cleared by the touch that opens the keyboard, a field sized by its text
// would have no size left to touch.
// It takes a name of at most 16 width units (a Chinese character counts two), as the
// naming rule of the sample scripts (account.lua) allows: one line of its box.
std::string field(const char* name, float x, float y, float w, float h) {
    return widget("TextField", place(name, x, y, w, h) +
                                   ", \"ignoreSize\": false, \"text\": \"\", \"fontSize\": 24, \"touchAble\": true, "
                                   "\"maxLengthEnable\": true, \"maxLength\": 16");
}

// The advisor's words wrap inside the box, right of the framed portrait.
std::string sayLabel() {
    return widget("Label", place("say", 300, 80, 340, 130) +
                               ", \"text\": \"\", \"fontSize\": 22, \"areaWidth\": 340, \"areaHeight\": 130, "
                               "\"hAlignment\": 0, \"vAlignment\": 1, \"colorR\": 40, \"colorG\": 40, \"colorB\": 40");
}

// A dialog: the portrait's image with the framed text box beside it.
std::string dialog(const char* name, float x, float y) {
    return image(name, "guide_dialog.png", x, y, 520, 190, false,
                 {panel("box", 20, 15, 480, 160, &kBox,
                        {image("frame", "guide_frame.png", 70, 80, 100, 120), sayLabel()})});
}

std::string guideLayout(const Design& d) {
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    std::vector<std::string> items = {
        panel("cover", 0, 0, w, h, &kCover, {}, false),
        dialog("dialog_left", 290, 130),
        dialog("dialog_right", w - 290, 130),
        image("arrow", "guide_arrow.png", w / 2, h / 2, 48, 64, false,
              {lightLabel("title", 24, 90, 18), lightLabel("num", 24, -16, 18)}),
        image("arrow_bias", "guide_arrow_bias.png", w / 2, h / 2, 48, 64, false),
        panel("main_cover", 0, 0, w, h, nullptr),
        // Below the middle, where the tips (a refused name's among them) stack upwards.
        panel("nickname", (w - 440) / 2, h / 2 - 270, 440, 240, &kPanel,
              {lightLabel("title", 220, 205, 26), lightLabel("tips", 220, 170, 18),
               panel("input_bg", 40, 93, 360, 44, &kField), field("input", 220, 115, 360, 44),
               button("nickname_ok", 220, 45, 160, 50)},
              false),
        image("hander", "guide_hand.png", 0, 0, 48, 48, false),
        panel("shade", 0, 0, w, h, &kShade,
              {lightLabel("say1", w / 2, h * 0.65f, 26, false), lightLabel("say2", w / 2, h * 0.5f, 26, false),
               lightLabel("say3", w / 2, h * 0.35f, 26, false)},
              false, true),
    };
    std::string list;
    for (size_t i = 0; i < items.size(); ++i) list += (i ? ",\n    " : "    ") + items[i];
    return "{\n  \"version\": \"1.2.0.0\",\n  \"designWidth\": " + number(w) + ",\n  \"designHeight\": " + number(h) +
           ",\n  \"textures\": [],\n  \"widgetTree\": { \"classname\": \"Panel\", \"options\": { "
           "\"name\": \"root\", \"width\": " + number(w) + ", \"height\": " + number(h) +
           ", \"colorType\": 0 }, \"children\": [\n" + list + "\n  ] },\n  \"animation\": { \"actionlist\": [] }\n}\n";
}

bool writeSheetImage(const std::filesystem::path& path) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSheetWidth) * kSheetHeight * 4, 0);
    for (const SheetFrame& f : kFrames) {
        // One pixel more around each frame, so that filtering at its edges keeps its colour.
        for (int py = f.y - 1; py < f.y + f.h + 1; ++py) {
            for (int px = f.x - 1; px < f.x + f.w + 1; ++px) {
                uint8_t* p = &rgba[(static_cast<size_t>(py) * kSheetWidth + px) * 4];
                p[0] = f.r;
                p[1] = f.g;
                p[2] = f.b;
                p[3] = 255;
            }
        }
    }
    return writeRgbaPng(path.string(), kSheetWidth, kSheetHeight, rgba);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path images = root / "datafiles/ui/image";
    bool ok = writeTextFile(images / "firstguide.plist", sheetPlist(kFrames, "firstguide.png")) &&
              writeSheetImage(images / "firstguide.png");
    for (const Design& d : kDesigns) {
        const std::filesystem::path folder =
            root / "datafiles/ui/layout" / (number(d.width) + "_" + number(d.height) + "_" + d.language);
        ok = ok && writeTextFile(folder / "FirstGuideState.ejson", guideLayout(d));
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
