#include "Kestrel/src/scene/PngCodec.h"

#include <png.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <csetjmp>
#include <cstring>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/scene/TextureSurface.h"

namespace kestrel {
namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->size - reader->position) png_error(png, "pngReaderCallback failed");
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
}

// Premultiplies each row as libpng hands it over, while it is still in the cache,
// rather than in a second pass over the whole image. Called after every other
// transform, so a row of four channels is the final 8-bit RGBA. Each colour becomes
// c * (a + 1) / 256, which keeps a colour of full alpha as it is, so that blending
// with a source factor of one needs nothing at draw time.
void premultiplyRow(png_structp, png_row_infop row, png_bytep data) {
    if (row->channels != 4 || row->bit_depth != 8) return;
    uint8_t* p = data;
    size_t count = row->width;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: c * (a + 1) is at most 255 * 256, so it
    // fits a lane, and the result is the scalar one bit for bit.
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
    for (; count >= 4; count -= 4, p += 16) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i low = _mm_unpacklo_epi8(pixels, zero);
        __m128i high = _mm_unpackhi_epi8(pixels, zero);
        const __m128i lowAlpha =
            _mm_add_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(low, 0xFF), 0xFF), one);
        const __m128i highAlpha =
            _mm_add_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(high, 0xFF), 0xFF), one);
        low = _mm_srli_epi16(_mm_mullo_epi16(low, lowAlpha), 8);
        high = _mm_srli_epi16(_mm_mullo_epi16(high, highAlpha), 8);
        const __m128i colours = _mm_andnot_si128(alphaBytes, _mm_packus_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(colours, _mm_and_si128(pixels, alphaBytes)));
    }
#endif
    for (; count > 0; --count, p += 4) {
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<uint8_t>((p[0] * a) >> 8);
        p[1] = static_cast<uint8_t>((p[1] * a) >> 8);
        p[2] = static_cast<uint8_t>((p[2] * a) >> 8);
    }
}

}  // namespace

PngCodec::PngCodec() { registerCodec(this); }

bool PngCodec::decode(const uint8_t* data, size_t size, TextureSurface* out) {
    if (!data || !out || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // What an error must free lives outside the registers that longjmp restores.
    uint8_t* volatile texels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        freeMemory(rows);
        freeMemory(texels);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);

    MemoryReader reader{data, size, 0};
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);

    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    } else if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // The whole-image read below then undoes interlacing.
    png_set_interlace_handling(png);
    png_set_read_user_transform_fn(png, premultiplyRow);

    rows = static_cast<png_bytep*>(allocMemory(sizeof(png_bytep) * height));
    if (!rows) png_error(png, "out of memory");
    png_read_update_info(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    texels = static_cast<uint8_t*>(allocMemory(rowBytes * height));
    if (!texels) png_error(png, "out of memory");
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = texels + rowBytes * i;
    png_read_image(png, rows);
    png_read_end(png, nullptr);

    wren::TextureFileHeader header;
    header.width = static_cast<uint16_t>(width);
    header.height = static_cast<uint16_t>(height);
    header.format = TEX_RGB888;
    if (rowBytes / width == 4) header.format = TEX_RGBA8888;  // premultiplied row by row
    header.dataSize = static_cast<uint32_t>(rowBytes * height);
    freeMemory(rows);
    rows = nullptr;
    uint8_t* image = texels;
    texels = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    out->setImageData(header, image);
    return true;
}

}  // namespace kestrel
