#pragma once

// What a sprite's picture holds, read back from its texture: the colour under a part of
// it, and whether it draws a symbol rather than one flat colour. The screen check asks it
// what lies under a text and what a button shows. Texels are read through a framebuffer
// over the texture (the GL context must be current) and kept per frame until the sampler
// goes, so that a screen's many texts over one panel read its picture once.

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "wren/math/Geometry.h"

namespace wren {
class Sprite;
}

namespace skyfort::test {

class TexelSampler {
public:
    // Straight colour (0..1) averaged by coverage, and the mean coverage; unknown when
    // the texture cannot be read.
    struct Mean {
        float r = 0, g = 0, b = 0, a = 0;
        bool known = false;
    };

    TexelSampler() = default;
    ~TexelSampler();
    TexelSampler(const TexelSampler&) = delete;
    TexelSampler& operator=(const TexelSampler&) = delete;

    // The mean over `part` of the sprite's box, given in fractions of the box (x right,
    // y up, 0..1).
    Mean mean(const wren::Sprite* sprite, const wren::Rect& part);
    // Whether the picture draws a shape: texels of clearly different colours, or an
    // opaque shape on clear ground. False when it cannot be read.
    bool showsSymbol(const wren::Sprite* sprite);

private:
    struct Frame {
        int width = 0;
        int height = 0;
        bool premultiplied = false;
        bool rotated = false;
        // RGBA rows from the frame's top, empty when unreadable.
        std::vector<uint8_t> rgba;
    };
    const Frame& frameOf(const wren::Sprite* sprite);

    std::map<std::tuple<unsigned, int, int, int, int>, Frame> frames_;
    unsigned framebuffer_ = 0;
};

}  // namespace skyfort::test
