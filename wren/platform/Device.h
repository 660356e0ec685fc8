#pragma once

#include "wren/base/Data.h"
#include "wren/math/Geometry.h"
#include "wren/platform/FontDefinition.h"

namespace wren {

// What the engine asks of the device itself: screen density, the accelerometer, and
// text rendered into RGBA bitmaps by the device's font system.
class Device {
public:
    // High 4 bits: vertical placement (1 top, 2 bottom, 3 centre); low 4 bits:
    // horizontal (1 left, 2 right, 3 centre).
    enum class TextAlign {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // Computed on the first call from the screen scale and the interface idiom, then
    // kept for the life of the process.
    static int getDPI();

    static void setAccelerometerEnabled(bool enabled);
    static void setAccelerometerInterval(float seconds);

    // `text` rendered as width x height premultiplied RGBA pixels (4 bytes each).
    // Empty on failure; the out values are then left untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& definition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);
    // The width and height getTextureDataForText gives `text`, found without drawing it;
    // false where it would give nothing.
    static bool measureTextureForText(const char* text, const FontDefinition& definition, TextAlign align,
                                      int& width, int& height);

    // How getTextureDataForText lays `text` out in the definition's box: the lines the
    // box's width wraps it into (a line a paragraph without a width), how many of them
    // its height shows (only whole lines, at least one; all without a height), and the
    // size of the lines shown, outline included. All zero when the device has no font.
    struct TextLines {
        int lines = 0;
        int shown = 0;
        Size size;
    };
    static TextLines measureText(const char* text, const FontDefinition& definition);

private:
    Device() = delete;
};

}  // namespace wren
