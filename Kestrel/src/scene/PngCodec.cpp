#include "Kestrel/src/scene/PngCodec.h"

#include <png.h>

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
    if (rowBytes / width == 4) {
        header.format = TEX_RGBA8888;
        // Premultiplied once here, so that blending with a source factor of one needs
        // nothing at draw time; (a + 1) / 256 keeps a colour of full alpha as it is.
        uint8_t* p = texels;
        for (size_t i = 0, n = size_t(width) * height; i < n; ++i, p += 4) {
            const unsigned a = p[3] + 1u;
            p[0] = static_cast<uint8_t>((p[0] * a) >> 8);
            p[1] = static_cast<uint8_t>((p[1] * a) >> 8);
            p[2] = static_cast<uint8_t>((p[2] * a) >> 8);
        }
    }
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
