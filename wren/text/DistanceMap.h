#pragma once

#include <cstdint>
#include <vector>

namespace wren {

// A signed distance field of a glyph's coverage, for text that scales and glows: a grid
// `spread` x 2 pixels larger than the glyph each way (the glyph at its top, centred
// across), one byte a pixel, 128 on the edge, 16 levels a pixel, brighter inside.
std::vector<uint8_t> makeDistanceMap(const uint8_t* coverage, int width, int height, int spread);

}  // namespace wren
