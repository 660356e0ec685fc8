// What the generators of the screens' sample layouts share on top of the sheets: the
// design resolutions, the layout file's widgets written as JSON and sheet images of
// flat-coloured frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_sheet.h"

struct Design {
    int width, height;
    const char* language;
};
// As datafiles/ui/gui.cfg lists them.
inline const Design kDesigns[] = {{960, 640, "ENG"}, {1136, 640, "ENG"}, {1024, 768, "ENG"}};

struct Colour {
    int r, g, b;
};

inline std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

inline std::string widget(const char* classname, const std::string& options,
                          const std::vector<std::string>& children = {}) {
    std::string list;
    for (size_t i = 0; i < children.size(); ++i) list += (i ? ", " : "") + children[i];
    return std::string("{ \"classname\": \"") + classname + "\", \"options\": { " + options + " }, \"children\": [" +
           list + "] }";
}

inline std::string place(const std::string& name, float x, float y, float w, float h, bool visible = true) {
    return "\"name\": \"" + name + "\", \"x\": " + number(x) + ", \"y\": " + number(y) + ", \"width\": " + number(w) +
           ", \"height\": " + number(h) + ", \"visible\": " + (visible ? "true" : "false");
}

// A label of `size` centred on (x, y), its text left to the screen.
inline std::string label(const std::string& name, float x, float y, int size, bool visible = true) {
    return widget("Label", place(name, x, y, 0, 0, visible) + ", \"text\": \"\", \"fontSize\": " + number(size));
}

// A frame of a sheet stretched whole over w x h, centred on (x, y): a picture that must
// keep its shape (a digit, words), where nine slices would stretch its middle alone.
inline std::string wholeImage(const std::string& name, const std::string& frame, const std::string& sheet, float x,
                              float y, float w, float h, bool visible = true) {
    return widget("ImageView", place(name, x, y, w, h, visible) +
                                   ", \"ignoreSize\": false, \"fileNameData\": { \"path\": \"" + frame +
                                   "\", \"plistFile\": \"" + sheet + "\", \"resourceType\": 1 }");
}

// A clear vertical list that clips and bounces, its items 4 apart.
inline std::string list(const std::string& name, float x, float y, float w, float h, bool visible = true) {
    return widget("ListView", place(name, x, y, w, h, visible) +
                                  ", \"direction\": 1, \"gravity\": 2, \"itemMargin\": 4, \"clipAble\": true, "
                                  "\"touchAble\": true, \"bounceEnable\": true, \"innerWidth\": " + number(w) +
                                  ", \"innerHeight\": " + number(h) + ", \"colorType\": 0");
}

// A layout file whose clear root panel covers the design and holds `children`.
inline std::string layout(const Design& d, const std::vector<std::string>& children) {
    std::string items;
    for (size_t i = 0; i < children.size(); ++i) items += (i ? ",\n    " : "    ") + children[i];
    return "{\n  \"version\": \"1.2.0.0\",\n  \"designWidth\": " + number(d.width) + ",\n  \"designHeight\": " +
           number(d.height) + ",\n  \"textures\": [],\n  \"widgetTree\": { \"classname\": \"Panel\", \"options\": { "
           "\"name\": \"root\", \"width\": " + number(d.width) + ", \"height\": " + number(d.height) +
           ", \"colorType\": 0 }, \"children\": [\n" + items + "\n  ] },\n  \"animation\": { \"actionlist\": [] }\n}\n";
}

// Each frame in its colour on a clear sheet, ringed by `bleed` more pixels of it so that
// filtering at a stretched frame's edges keeps its colour. A frame reaching past the right
// edge runs on into the next row, as the sheets written so far have it; nothing is
// written outside the image.
inline std::vector<uint8_t> flatSheetPixels(const SheetFrame* frames, size_t count, int width, int height, int bleed) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 0; i < count; ++i) {
        const SheetFrame& f = frames[i];
        for (int py = f.y - bleed; py < f.y + f.h + bleed; ++py) {
            for (int px = f.x - bleed; px < f.x + f.w + bleed; ++px) {
                if (px < 0 || py < 0) continue;
                const size_t at = (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
                if (at >= rgba.size()) continue;
                uint8_t* p = &rgba[at];
                p[0] = f.r;
                p[1] = f.g;
                p[2] = f.b;
                p[3] = 255;
            }
        }
    }
    return rgba;
}

inline bool writeFlatSheet(const std::filesystem::path& path, const SheetFrame* frames, size_t count, int width,
                           int height, int bleed) {
    return writeRgbaPng(path.string(), width, height, flatSheetPixels(frames, count, width, height, bleed));
}

template <size_t N>
bool writeFlatSheet(const std::filesystem::path& path, const SheetFrame (&frames)[N], int width, int height,
                    int bleed) {
    return writeFlatSheet(path, frames, N, width, height, bleed);
}
