#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace wren {

// A font of the device at one pixel size, as text rendered whole into a bitmap needs
// it: line metrics, advances, kerning and glyph coverage. Letters the font lacks come
// from the device's fallback fonts where one has them.
class SystemFont {
public:
    virtual ~SystemFont() = default;

    // Pixels from one baseline to the next, and from a line's top down to its baseline.
    virtual int lineHeight() const = 0;
    virtual int ascender() const = 0;
    // How far the pen moves after `c`, in pixels.
    virtual float advance(char32_t c) = 0;
    // The adjustment between two neighbours, in pixels (0 where the font says nothing).
    virtual float kerning(char32_t left, char32_t right) = 0;
    // Adds the coverage of `c`, its pen at x = `penX` on the baseline row `baseline`, to
    // `plane` (width x height bytes, first row at the top), clipped to the plane. With
    // `strokeWidth` above 0 the glyph's outline stroked that wide is drawn instead.
    virtual void drawGlyph(char32_t c, float penX, int baseline, float strokeWidth, uint8_t* plane, int width,
                           int height) = 0;
};

// The device's font named `name` (a base name: no folder, no extension) at `pixelSize`,
// else its default font at that size; null when it has neither. The last few fonts
// opened stay open, with the letters they rendered, for the next texts.
std::shared_ptr<SystemFont> openSystemFont(const std::string& name, int pixelSize);

}  // namespace wren
