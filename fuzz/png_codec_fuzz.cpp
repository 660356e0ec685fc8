// PNG images arrive with the asset update and are decoded by the texture worker.
#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "Kestrel/src/scene/PngCodec.h"
#include "Kestrel/src/scene/TextureSurface.h"
#include "fuzz/FuzzTarget.h"

namespace {

// Decodes each input with one codec kept for the whole run and a new surface each time, then reads
// the last byte of the texels the surface's header promises. The seeds are small images that
// libpng writes into a string through this callback, which finds the string in the writer's io
// pointer.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A small PNG of the given kind, written by libpng, as a starting point.
std::string png(int width, int height, int colorType, int bitDepth, bool interlaced, bool palette = false) {
    std::string out;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(writer);
    // libpng reports an error by jumping back here, where the writer is freed and an empty string
    // returned.
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return {};
    }
    png_set_write_fn(writer, &out, appendBytes, nullptr);
    png_set_IHDR(writer, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[2] = {{255, 0, 0}, {0, 0, 255}};
    png_byte alphas[2] = {0, 200};
    if (palette) {
        png_set_PLTE(writer, info, colours, 2);
        png_set_tRNS(writer, info, alphas, 2, nullptr);
    }
    png_write_info(writer, info);
    // Seven passes for an interlaced image, otherwise one. Each pass is given every row in full,
    // and libpng picks out the pixels that belong to it.
    const int passes = png_set_interlace_handling(writer);
    // With a palette every pixel is index 1, the blue entry with alpha 200; the index must stay
    // below the two entries set above.
    std::vector<png_byte> row(png_get_rowbytes(writer, info), palette ? 0x01 : 0x33);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) png_write_row(writer, row.data());
    }
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kestrel::PngCodec* codec = new kestrel::PngCodec();
    kestrel::ref_ptr<kestrel::TextureSurface> surface(new kestrel::TextureSurface("fuzz.png"));
    if (codec->decode(data, size, surface.get())) {
        const wren::TextureFileHeader& h = surface->header();
        // Widening before multiplying keeps the product from overflowing a narrower type. A 3 by 2
        // image of format 0 takes 24 bytes, so byte 23 is read.
        const size_t bytes = size_t(h.width) * h.height * (h.format == 0 ? 4 : 3);
        // An empty image has no last byte, and the index would wrap round; the volatile target
        // keeps the read from being optimised away.
        volatile uint8_t sink = bytes > 0 ? surface->texels()[bytes - 1] : 0;
        (void)sink;
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("rgba", png(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false));
    seeds.add("rgb 16 bit", png(2, 2, PNG_COLOR_TYPE_RGB, 16, false));
    // Nine one-bit pixels need two bytes a row, the second barely used.
    seeds.add("grey 1 bit", png(9, 3, PNG_COLOR_TYPE_GRAY, 1, false));
    seeds.add("grey alpha interlaced", png(9, 9, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true));
    seeds.add("palette with alpha", png(4, 4, PNG_COLOR_TYPE_PALETTE, 8, false, true));
}
