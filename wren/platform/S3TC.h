#pragma once

#include <cstdint>

namespace wren {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Bytes of whole 4 x 4 blocks that `s3tcDecode` reads for a width x height level.
uint32_t s3tcEncodedDataSize(uint32_t width, uint32_t height, S3TCDecodeFlag flag);

// Decodes whole 4 x 4 blocks (width / 4 across, height / 4 down) into 32-bit texels whose
// bytes in memory are R, G, B, A, with a row stride of `width` texels. A level narrower
// or lower than 4 texels writes nothing. The input must hold `s3tcEncodedDataSize` bytes.
void s3tcDecode(const uint8_t* in, uint32_t* out, uint32_t width, uint32_t height,
                S3TCDecodeFlag flag);

}  // namespace wren
