#pragma once

#include <cstdint>

namespace wren {

enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Bytes of the 4 x 4 blocks that `atitcDecode` reads for a width x height level, as for
// `s3tcEncodedDataSize`.
uint32_t atitcEncodedDataSize(uint32_t width, uint32_t height, ATITCDecodeFlag flag);

// Decodes the blocks of a level like `s3tcDecode`, edge blocks included, into 32-bit
// texels with a row stride of `width` texels. The input must hold `atitcEncodedDataSize`
// bytes.
void atitcDecode(const uint8_t* in, uint32_t* out, uint32_t width, uint32_t height,
                 ATITCDecodeFlag flag);

}  // namespace wren
