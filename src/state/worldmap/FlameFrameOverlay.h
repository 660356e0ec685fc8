#pragma once

#include "wren/math/Geometry.h"

namespace wren {
class Node;
}

// Flames around the whole window, above everything else in the game scene, while the
// opponent search runs in its fight mode: looping flame sprites tile the left, top,
// bottom and right edges (the right one the left's mirror), each tile overlapping the
// next by a tenth. Built whole by the constructor, taken down by the destructor.
class FlameFrameOverlay {
public:
    static constexpr const char* kSheet = "datafiles/fireeffect/flagmode0.plist";
    static constexpr int kZOrder = 99999;
    static constexpr int kFrames = 8;
    static constexpr float kFrameSeconds = 0.1f;

    FlameFrameOverlay();
    ~FlameFrameOverlay();
    FlameFrameOverlay(const FlameFrameOverlay&) = delete;
    FlameFrameOverlay& operator=(const FlameFrameOverlay&) = delete;

    // Tiles along an edge of `length` for a frame side of `side`: a tile every nine
    // tenths of the side, rounded up; none when that step is under a pixel.
    static int tileCount(float length, float side);

    // Null once taken down, or without a game scene.
    wren::Node* container() const { return container_; }

private:
    wren::Node* container_ = nullptr;
};
