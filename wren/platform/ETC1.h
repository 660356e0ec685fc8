#pragma once

#include <cstdint>

namespace wren {

// PKM files: a 16-byte big-endian header followed by ETC1 blocks.
inline constexpr int kPkmHeaderSize = 16;

// The header checks: magic "PKM 10", format 0, encoded size at least the real size
// and less than 4 above it. Reads exactly `kPkmHeaderSize` bytes.
bool etc1_pkm_is_valid(const uint8_t* header);
// The real (not the block-rounded) size.
uint32_t etc1_pkm_get_width(const uint8_t* header);
uint32_t etc1_pkm_get_height(const uint8_t* header);

// Bytes of ETC1 blocks that cover a width x height image.
uint32_t etc1_get_encoded_data_size(uint32_t width, uint32_t height);

// Decodes the blocks of a width x height image; texel (x, y) goes to
// out + y * stride + x * pixelSize. Pixel size 3 writes R, G, B; 2 writes RGB565 as a
// little-endian word. Texels outside the image are not written. The input must hold
// `etc1_get_encoded_data_size` bytes. 0 on success, -1 for another pixel size.
int etc1_decode_image(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height,
                      uint32_t pixelSize, uint32_t stride);

}  // namespace wren
