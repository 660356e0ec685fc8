// Each resource's one picture, as the home screen's heads-up display draws it: a
// sheet that shows a resource anywhere (a cost, a price, plunder) draws it alike, so
// that a player knows the resource by its picture on every screen.
#pragma once

#include <cstdint>

#include "sample_sheet.h"

struct ResourcePicture {
    uint8_t r, g, b;
};

constexpr ResourcePicture kCrystalPicture{220, 120, 230};
constexpr ResourcePicture kMagicPicture{90, 170, 250};
constexpr ResourcePicture kGemPicture{60, 220, 120};

// A sheet's frame of a resource, at its place in that sheet.
constexpr SheetFrame resourceFrame(const char* name, int x, int y, int w, int h, const ResourcePicture& picture) {
    return SheetFrame{name, x, y, w, h, picture.r, picture.g, picture.b};
}
