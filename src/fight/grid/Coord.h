#pragma once

#include <cstdint>

#include "Kestrel/src/common/Vector2F.h"

// A cell of the 40 x 40 map as objects and the scripts hold it: column, row, and
// whether the object's scene point is the cell's centre (odd footprints) or its
// corner (even footprints, a quarter cell lower on both axes).
struct Coord {
    int32_t x = 0;
    int32_t y = 0;
    bool odd = true;

    // The scene point: (x / 2, y / 2) in map units, less 0.25 on both axes for an
    // even footprint, through the map-to-scene transform.
    kestrel::Vector2F toScene() const;

    friend bool operator==(const Coord& a, const Coord& b) = default;
};

// The map's constants.
inline constexpr Coord kMapSize{40, 40, true};
inline constexpr Coord kMapCentre{20, 20, true};
// The cell of an object not placed yet.
inline constexpr Coord kNoCell{999, 999, true};
