#pragma once

// Builders for the image and container bytes the decoding tests and the image fuzz
// target feed in: PNGs written with libpng, gzip / zlib / WRZ wrappers written with
// zlib, packed texture records, the headers of every image kind, compressed-texture
// blocks and little-endian header fields.

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wren::test {

using Bytes = std::vector<unsigned char>;

inline void putLE16(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void putLE32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void putLE64(Bytes& b, size_t at, uint64_t v) {
    putLE32(b, at, uint32_t(v));
    putLE32(b, at + 4, uint32_t(v >> 32));
}
inline void putBE16(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
inline void putBE32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
inline void putText(Bytes& b, size_t at, const char* text) {
    const size_t n = std::strlen(text);
    if (b.size() < at + n) b.resize(at + n);
    std::memcpy(b.data() + at, text, n);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The 16-byte header of a PKM (ETC1) file: the block-padded size, then the image's.
inline Bytes pkmHeader(uint32_t encodedW, uint32_t encodedH, uint32_t w, uint32_t h, uint32_t format = 0,
                       const char* magic = "PKM 10") {
    Bytes b(16, 0);
    putText(b, 0, magic);
    putBE16(b, 6, format);
    putBE16(b, 8, encodedW);
    putBE16(b, 10, encodedH);
    putBE16(b, 12, w);
    putBE16(b, 14, h);
    return b;
}

// The colour half of an S3TC or ATC block: two 16-bit end colours, then 2-bit indices
// for the 16 texels in row order, low bits first.
inline Bytes colourBlock(uint16_t c0, uint16_t c1, uint32_t indices) {
    Bytes b;
    putLE16(b, 0, c0);
    putLE16(b, 2, c1);
    putLE32(b, 4, indices);
    return b;
}

// Indices 0, 1, 2, 3 for texels 0..3 of a block, 0 for the rest.
constexpr uint32_t kFirstFourIndices = 0b11100100;

// Memory bytes 0..3 of texel (x, y) of decoded 32-bit texels with a row stride of `width`.
inline std::array<int, 4> texelBytes(const std::vector<uint32_t>& out, int width, int x, int y) {
    const auto* p = reinterpret_cast<const unsigned char*>(&out[size_t(y) * width + x]);
    return {p[0], p[1], p[2], p[3]};
}

// deflate with the given window bits: 15 zlib wrapper, 31 gzip wrapper.
inline Bytes deflateBytes(const Bytes& in, int windowBits, int level = Z_BEST_COMPRESSION) {
    z_stream s;
    std::memset(&s, 0, sizeof(s));
    if (deflateInit2(&s, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    Bytes out(deflateBound(&s, uLong(in.size())) + 64);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = uInt(in.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    const int rc = deflate(&s, Z_FINISH);
    out.resize(out.size() - s.avail_out);
    deflateEnd(&s);
    return rc == Z_STREAM_END ? out : Bytes{};
}
inline Bytes gzipBytes(const Bytes& in) { return deflateBytes(in, 15 + 16); }
inline Bytes zlibBytes(const Bytes& in) { return deflateBytes(in, 15); }

// A WRZ container around `in`: big-endian header, then one zlib stream.
inline Bytes wrzBytes(const Bytes& in, const char* signature = "WRZ!", uint16_t type = 0, uint16_t version = 2,
                      uint32_t announced = 0xFFFFFFFF) {
    Bytes out(16, 0);
    putText(out, 0, signature);
    putBE16(out, 4, type);
    putBE16(out, 6, version);
    putBE32(out, 12, announced == 0xFFFFFFFF ? uint32_t(in.size()) : announced);
    append(out, zlibBytes(in));
    return out;
}

struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    Bytes pixels;                    // rows top first, packed as libpng takes them
    std::vector<png_color> palette;  // for palette images
    Bytes paletteAlpha;              // tRNS entries for palette images
    bool interlaced = false;
};

inline void pngWriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void pngFlushNothing(png_structp) {}

inline Bytes makePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWriteToVector, pngFlushNothing);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.paletteAlpha.empty()) {
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    }
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    const size_t rowBytes = png_get_rowbytes(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < spec.height; ++y) {
            png_write_row(png, const_cast<png_bytep>(spec.pixels.data() + size_t(y) * rowBytes));
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline Bytes makeRgbaPng(int width, int height, const Bytes& rgba) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.pixels = rgba;
    return makePng(spec);
}

// The texture record of the engine layer's texture files: 16-byte header and texels.
inline Bytes textureRecord(uint16_t width, uint16_t height, uint32_t format, const Bytes& texels,
                           uint32_t magic = 0x027CC250) {
    Bytes out;
    putLE16(out, 0, width);
    putLE16(out, 2, height);
    putLE32(out, 4, format);
    putLE32(out, 8, uint32_t(texels.size()));
    putLE32(out, 12, magic);
    append(out, texels);
    return out;
}

// A packed data file around `body`: zlib-compressed when `compress`, stored otherwise.
inline Bytes packedFile(const Bytes& body, bool compress) {
    Bytes stored = compress ? zlibBytes(body) : body;
    Bytes out(76, 0);
    putLE32(out, 0, 0x0138D470);
    putLE32(out, 4, uint32_t(stored.size()));
    putLE32(out, 8, uint32_t(body.size()));
    putText(out, 12, "0123456789abcdef0123456789abcdef");
    append(out, stored);
    return out;
}

// Image files of each kind, their header fields as given and the rest zero.
inline Bytes pvr2(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& texels,
                  uint32_t dataLength = 0xFFFFFFFF) {
    Bytes b(52, 0);
    putLE32(b, 0, 52);
    putLE32(b, 4, height);
    putLE32(b, 8, width);
    putLE32(b, 16, pixelType);
    putLE32(b, 20, dataLength == 0xFFFFFFFF ? uint32_t(texels.size()) : dataLength);
    putText(b, 44, "PVR!");
    append(b, texels);
    return b;
}

inline constexpr uint64_t kPvr3RGBA8888 = 0x0808080861626772ULL;

inline Bytes pvr3(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t mipmaps, const Bytes& texels,
                  uint32_t flags = 0, uint32_t metadataLength = 8) {
    Bytes b(52, 0);
    putLE32(b, 0, 0x03525650);
    putLE32(b, 4, flags);
    putLE64(b, 8, pixelFormat);
    putLE32(b, 24, height);
    putLE32(b, 28, width);
    putLE32(b, 44, mipmaps);
    putLE32(b, 48, metadataLength);
    b.resize(b.size() + 8, 0xAB);  // metadata actually present
    append(b, texels);
    return b;
}

inline Bytes pkm(uint32_t width, uint32_t height, const Bytes& blocks) {
    Bytes b = pkmHeader((width + 3) & ~3u, (height + 3) & ~3u, width, height);
    append(b, blocks);
    return b;
}

inline Bytes dds(uint32_t width, uint32_t height, uint32_t mipmaps, const char* fourCC, const Bytes& levels) {
    Bytes b(128, 0);
    putText(b, 0, "DDS ");
    putLE32(b, 4, 124);
    putLE32(b, 12, height);
    putLE32(b, 16, width);
    putLE32(b, 28, mipmaps);
    putText(b, 84, fourCC);
    append(b, levels);
    return b;
}

inline Bytes ktx(uint32_t width, uint32_t height, uint32_t internalFormat, const std::vector<Bytes>& levels,
                 uint32_t keyValueLength = 4) {
    Bytes b(64, 0);
    const unsigned char id[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    std::memcpy(b.data(), id, 12);
    putLE32(b, 12, 0x04030201);
    putLE32(b, 28, internalFormat);
    putLE32(b, 36, width);
    putLE32(b, 40, height);
    putLE32(b, 56, uint32_t(levels.size()));
    putLE32(b, 60, keyValueLength);
    b.resize(b.size() + 4, 0);  // the key/value data
    for (const auto& level : levels) {
        const size_t at = b.size();
        putLE32(b, at, uint32_t(level.size()));
        append(b, level);
    }
    return b;
}

inline Bytes tga(uint8_t type, uint8_t bpp, uint16_t w, uint16_t h, const Bytes& pixels) {
    Bytes b(18, 0);
    b[2] = type;
    putLE16(b, 12, w);
    putLE16(b, 14, h);
    b[16] = bpp;
    append(b, pixels);
    return b;
}

}  // namespace wren::test
