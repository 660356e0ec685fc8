#pragma once

#include <cstdint>

namespace wren {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Bytes of the 4 x 4 blocks that `s3tcDecode` reads for a width x height level: every
// row of blocks holds ceil(width / 4) of them, as stored.
uint32_t s3tcEncodedDataSize(uint32_t width, uint32_t height, S3TCDecodeFlag flag);

// Decodes the 4 x 4 blocks of a level (ceil(width / 4) across, ceil(height / 4) down) into
// 32-bit texels whose bytes in memory are R, G, B, A, with a row stride of `width` texels;
// the texels of edge blocks that fall outside the level are dropped. The input must hold
// `s3tcEncodedDataSize` bytes.
void s3tcDecode(const uint8_t* in, uint32_t* out, uint32_t width, uint32_t height,
                S3TCDecodeFlag flag);

}  // namespace wren
