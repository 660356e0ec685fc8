/*
 * Turns image bytes into texels or GPU-compressed blocks in one malloc'd buffer, with their size,
 * format and mipmap table. Loading from a file ends in initWithImageData, which tries the packed
 * container first, then undoes WRZ or gzip compression, picks a format by signature and calls its
 * loader. PVR levels stay as stored; DDS and KTX levels stay compressed if Configuration reports
 * support and are decoded to RGBA8888 otherwise; PNG, ETC1 and TGA give plain texels. Loaders have
 * their new buffer ready before they discard the old one, so a failed load keeps the earlier
 * pixels, though the recorded path and file type may have changed.
 */
#include "wren/platform/Image.h"

#include "wren/base/Configuration.h"
#include "wren/base/ZipUtils.h"
#include "wren/platform/ATITC.h"
#include "wren/platform/ETC1.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/PackedFormats.h"
#include "wren/platform/S3TC.h"
#include "wren/platform/TGALib.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>

namespace wren {

namespace {

using PF = Texture2D::PixelFormat;

// No image of the game comes near these; headers that claim more are damaged.
constexpr int64_t kMaxImageBytes = int64_t(256) << 20;
// With both sides at this limit, width * height * 4 is 2^34, which fits easily in the 64-bit
// arithmetic used for sizes.
constexpr int64_t kMaxDimension = int64_t(1) << 16;

// Builds the value byte by byte, so it works at any alignment and on any byte order: 01 02 00 00
// gives 513. Each byte is widened first because shifting a promoted int by 24 could reach its sign
// bit. Four bytes must be readable at p.
uint32_t readLE32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t readLE64(const unsigned char* p) { return uint64_t(readLE32(p)) | (uint64_t(readLE32(p + 4)) << 32); }

// Zero passes here, so a loader that cannot take an empty image has to refuse it itself. A side of
// exactly 65536 still passes.
bool dimensionsSane(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= kMaxDimension && height <= kMaxDimension;
}

// ---- packed texture records ------------------------------------------------------

PF renderFormatForRecordCode(uint32_t code) {
    // The position in the table is the code stored in the file, so entries must not be moved or
    // inserted in between. Code 1 gives RGBA4444; codes of 12 and above give AUTO.
    static const PF table[] = {PF::RGBA8888, PF::RGBA4444, PF::RGB888,  PF::ETC,
                               PF(21),       PF::ATC_RGB,  PF::ATC_EXPLICIT_ALPHA, PF::PVRTC4,
                               PF::AUTO,     PF::PVRTC4A,  PF::PVRTC2,  PF::PVRTC2A};
    return code < std::size(table) ? table[code] : PF::AUTO;
}

// ---- PVR ---------------------------------------------------------------------------

constexpr int64_t kPVRHeaderSize = 52;
constexpr uint32_t kPVRv3Version = 0x03525650;

// Version 2 pixel types (low byte of the flags word) to render formats.
const std::map<uint32_t, PF> g_pvr2Formats = {
    {0x10, PF::RGBA4444}, {0x11, PF::RGB5A1}, {0x12, PF::RGBA8888}, {0x13, PF::RGB565},
    {0x15, PF::RGB888},   {0x16, PF::I8},     {0x17, PF::AI88},     {0x18, PF::PVRTC2A},
    {0x19, PF::PVRTC4A},  {0x1A, PF::BGRA8888}, {0x1B, PF::A8},
};

// Version 3 pixel formats (channel letters in the low bytes, bits per channel above).
const std::map<uint64_t, PF> g_pvr3Formats = {
    {0, PF::PVRTC2},
    {1, PF::PVRTC2A},
    {2, PF::PVRTC4},
    {3, PF::PVRTC4A},
    {0x0808080861726762ULL, PF::BGRA8888},
    {0x0808080861626772ULL, PF::RGBA8888},
    {0x0404040461626772ULL, PF::RGBA4444},
    {0x0105050561626772ULL, PF::RGB5A1},
    {0x0005060500626772ULL, PF::RGB565},
    {0x0008080800626772ULL, PF::RGB888},
    {0x0000000800000061ULL, PF::A8},
    {0x000000080000006CULL, PF::I8},
    {0x000008080000616CULL, PF::AI88},
};

// v & (v - 1) clears the lowest set bit, so only a single-bit value leaves 0: 8 & 7 is 0, but 6 &
// 5 is 4. Zero needs its own test because it would pass the bit test.
bool isPowerOfTwo(int64_t v) { return v > 0 && (v & (v - 1)) == 0; }

// ---- PNG ---------------------------------------------------------------------------

struct PngSource {
    // Borrowed from the caller; it has to stay valid until libpng has finished reading.
    const unsigned char* data;
    int64_t size;
    // The next byte to hand out, kept between 0 and size.
    int64_t offset;
};

void pngReadCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to the offset. png_error does not return: it
    // jumps back to the setjmp in initWithPngData, so the copy below is never reached with too few
    // bytes.
    if (int64_t(length) > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += int64_t(length);
}

// The bytes of all image data (IDAT) chunks, counted from the chunk headers up to the
// first chunk that does not fit in the data.
int64_t pngImageDataLength(const unsigned char* data, int64_t dataLen) {
    int64_t total = 0;
    // Starts after the 8-byte signature. A chunk takes 12 bytes beyond its content: length, type
    // and checksum. A 13-byte header chunk at 8 is thus followed by the next chunk at 33.
    for (int64_t at = 8; at + 12 <= dataLen;) {
        // The top byte is widened to 64 bits before its shift, so a damaged length cannot turn
        // negative and move the walk backwards.
        const int64_t length = (int64_t(data[at]) << 24) | (data[at + 1] << 16) | (data[at + 2] << 8) | data[at + 3];
        if (length > dataLen - at - 12) break;
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) total += length;
        at += length + 12;
    }
    return total;
}

// ---- DDS / KTX ---------------------------------------------------------------------

constexpr int64_t kDDSHeaderSize = 128;
// The first level's 4-byte image-size field comes after this header and the key-value data, and is
// not counted here.
constexpr int64_t kKTXHeaderSize = 64;

// Partly covered blocks are stored whole, so both sides round up to a multiple of 4: a 5 x 5 image
// with 8-byte blocks takes 2 x 2 blocks, or 32 bytes.
int64_t blockCompressedSize(int64_t blockSize, int64_t w, int64_t h) { return blockSize * ((w + 3) / 4) * ((h + 3) / 4); }

// ---- levels ------------------------------------------------------------------------

// A stored mipmap level: its size in texels and where its bytes lie.
struct Level {
    int64_t w, h, offset, size;
};

// Lays out the block-compressed levels of a width x height image, halving down to 1 x 1 or
// `levelCount` levels (room for which `levels` must have), each followed by `gap` bytes, in
// `available` bytes. Adds up in `decodedTotal` what they take decoded to RGBA8888. The
// number of levels, or -1 when one of them is cut short.
int layOutBlockLevels(int64_t width, int64_t height, int64_t levelCount, int64_t blockSize, int64_t available,
                      int64_t gap, Level* levels, int64_t& decodedTotal) {
    // For 8 x 8 texels, 8-byte blocks, no gap and at least four levels, the sizes are 32, 8, 8 and
    // 8 at offsets 0, 32, 40 and 48. Decoded, they take 256 + 64 + 16 + 4 = 340 bytes.
    int count = 0;
    decodedTotal = 0;
    int64_t w = width, h = height, offset = 0;
    for (int i = 0; i < levelCount; ++i) {
        // The shorter side reaches 0 before the longer one reaches 1: 8 x 2 goes to 4 x 1 and then
        // 2 x 0, which is stored as 2 x 1.
        const int64_t lw = std::max<int64_t>(w, 1), lh = std::max<int64_t>(h, 1);
        const int64_t size = blockCompressedSize(blockSize, lw, lh);
        // The offset is tested first because the gap after the previous level can carry it past
        // the end, which would make the subtraction negative.
        if (offset > available || size > available - offset) return -1;  // truncated level data
        levels[count++] = {lw, lh, offset, size};
        decodedTotal += lw * lh * 4;
        offset += size + gap;
        // A header may count more levels than the size allows; nothing is stored after 1 x 1.
        if (lw == 1 && lh == 1) break;
        w /= 2;
        h /= 2;
    }
    return count;
}

// A malloc'd copy of `length` bytes (at least one byte is allocated); null when memory runs out.
unsigned char* copyBytes(const unsigned char* bytes, int64_t length) {
    // malloc(0) may return null, which callers would take for lack of memory.
    auto* copy = static_cast<unsigned char*>(std::malloc(size_t(std::max<int64_t>(length, 1))));
    if (copy) std::memcpy(copy, bytes, size_t(length));
    return copy;
}

// Every level at `blocks` decoded by decode(levelBlocks, texels, w, h) to RGBA8888, one after
// another in a malloc'd buffer of `decodedTotal` bytes; the levels are moved to point into it.
// Null when memory runs out.
template <typename Decode>
unsigned char* decodeBlockLevels(const unsigned char* blocks, Level* levels, int count, int64_t decodedTotal,
                                 Decode decode) {
    auto* pixels = static_cast<unsigned char*>(std::malloc(size_t(decodedTotal)));
    // One scratch buffer serves all levels because the first is the largest. It also means that
    // count must be at least 1, which both callers ensure by asking for at least one level.
    auto* scratch = static_cast<unsigned char*>(std::malloc(size_t(levels[0].w * levels[0].h * 4)));
    // Either allocation may have failed alone, so both pointers are freed; free ignores null.
    if (!pixels || !scratch) {
        std::free(pixels);
        std::free(scratch);
        return nullptr;
    }
    int64_t decodedOffset = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t bytes = levels[i].w * levels[i].h * 4;
        // Cleared for each level, so a texel the decoder leaves untouched is 0 and not a remnant
        // of the level before.
        std::memset(scratch, 0, size_t(bytes));
        decode(blocks + levels[i].offset, reinterpret_cast<uint32_t*>(scratch), uint32_t(levels[i].w),
               uint32_t(levels[i].h));
        std::memcpy(pixels + decodedOffset, scratch, size_t(bytes));
        // The offset has pointed into the compressed blocks until now, so it may be replaced only
        // after the decode call has used it. From here it counts from the start of the decoded
        // buffer.
        levels[i].offset = decodedOffset;
        levels[i].size = bytes;
        decodedOffset += bytes;
    }
    std::free(scratch);
    return pixels;
}

}  // namespace

// Takes ownership of `bytes`, which must come from malloc because discardData and the destructor
// free it, and must not be the buffer the image already holds. Level offsets count from its start
// and become pointers here. `count` may not exceed MIPMAP_MAX. The premultiplied flag is left to
// the caller.
template <typename LevelRecord>
void Image::adoptLevels(unsigned char* bytes, int64_t length, Texture2D::PixelFormat format, int64_t width,
                        int64_t height, const LevelRecord* levels, int count) {
    discardData();
    data_ = bytes;
    dataLen_ = length;
    renderFormat_ = format;
    width_ = int(width);
    height_ = int(height);
    for (int i = 0; i < count; ++i) mipmaps_[i] = {data_ + levels[i].offset, int32_t(levels[i].size)};
    numberOfMipmaps_ = count;
}

Image::Image() {
    for (auto& m : mipmaps_) m = MipmapInfo{};
}

Image::~Image() { std::free(data_); }

// Size, format and the mipmap entries keep their old values. The entries then point into freed
// memory, and the count of 0 is what marks them as unused. Clearing data_ prevents a second free
// by the destructor.
void Image::discardData() {
    std::free(data_);
    data_ = nullptr;
    dataLen_ = 0;
    numberOfMipmaps_ = 0;
}

Data Image::readFileData(const std::string& path) {
    // The writable folder first, so that downloaded images replace the bundle's.
    FileUtils* fileUtils = FileUtils::getInstance();
    return fileUtils ? fileUtils->getDataFromFile(path) : Data();
}

bool Image::initWithImageFile(const std::string& path) {
    // Recorded before the read, so it names the last file asked for even when loading fails.
    filePath_ = path;
    // Owns the file's bytes for the whole decode. The loaders copy or decode what they keep, so
    // nothing points into it afterwards.
    const Data data = readFileData(path);
    if (data.isNull()) return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageFileThreadSafe(const std::string& path) { return initWithImageFile(path); }

bool Image::initWithImageData(const unsigned char* data, int64_t dataLen) {
    // The pointer and length are tested before the packed check looks at the bytes. If the packed
    // loader refuses them, the same bytes go on through the ordinary formats below.
    if (data && dataLen > 0 && isPackedFile(data, size_t(dataLen)) && initWithPackedTexture(data, dataLen)) {
        return true;
    }
    if (!data || dataLen <= 0) return false;

    unsigned char* unpacked = nullptr;
    int64_t unpackedLen = 0;
    if (ZipUtils::isWRZBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateWRZBuffer(data, dataLen, &unpacked);
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateMemory(data, dataLen, &unpacked);
    } else {
        // Plain data is used in place. `unpacked` then equals `data`, which belongs to the caller,
        // so every free below first compares the two pointers.
        unpacked = const_cast<unsigned char*>(data);
        unpackedLen = dataLen;
    }
    if (!unpacked || unpackedLen <= 0) {
        std::free(unpacked == data ? nullptr : unpacked);
        return false;
    }

    fileType_ = detectFormat(unpacked, unpackedLen);
    bool ok = false;
    switch (fileType_) {
        case Format::PNG: ok = initWithPngData(unpacked, unpackedLen); break;
        case Format::PVR: ok = initWithPVRData(unpacked, unpackedLen); break;
        case Format::ETC: ok = initWithETCData(unpacked, unpackedLen); break;
        case Format::S3TC: ok = initWithS3TCData(unpacked, unpackedLen); break;
        case Format::ATITC: ok = initWithATITCData(unpacked, unpackedLen); break;
        case Format::JPG:
        case Format::TIFF:
        case Format::WEBP: ok = false; break;  // no decoder for these
        // TGA has no signature that detectFormat tests, so whatever it does not recognise is tried
        // as TGA. initWithTGAData records the file type if that succeeds.
        default: {
            TGAInfo* tga = tgaLoadBuffer(unpacked, unpackedLen);
            if (tga && tga->status == TGA_OK) ok = initWithTGAData(tga);
            tgaDestroy(tga);
            break;
        }
    }

    // Safe to free here because a loader that succeeded holds its own buffer and not a pointer
    // into this one.
    if (unpacked != data) std::free(unpacked);
    return ok;
}

bool Image::initWithPackedTexture(const unsigned char* data, int64_t dataLen) {
    PackedFileHeader header;
    // The order matters: the subtraction is unsigned and would wrap around if the data were
    // shorter than the header, so the header has to be read successfully first.
    if (!readPackedFileHeader(data, size_t(dataLen), header) ||
        !packedHeaderFits(header, size_t(dataLen) - PackedFileHeader::kSize)) {
        return false;
    }

    const unsigned char* stored = data + PackedFileHeader::kSize;
    unsigned char* inflated = nullptr;
    // An uncompressed body is read where it lies and `inflated` stays null, so the single free at
    // the end serves both cases.
    const unsigned char* body = stored;
    const int64_t bodyLen = header.unpackedSize;
    if (header.isCompressed()) {
        inflated = static_cast<unsigned char*>(std::malloc(header.unpackedSize));
        if (!inflated || !unpackPackedBody(header, stored, inflated)) {
            std::free(inflated);
            return false;
        }
        body = inflated;
    }

    TextureFileHeader record;
    // The record's fields are tested only after it has been read. Its texels must fit in what the
    // body holds after the record header.
    bool ok = readTextureFileHeader(body, size_t(bodyLen), record) && record.magic == TextureFileHeader::kMagic &&
              record.dataSize > 0 && int64_t(record.dataSize) <= bodyLen - int64_t(TextureFileHeader::kSize);
    const PF format = renderFormatForRecordCode(record.format);
    if (ok) {
        // An uncompressed layout must hold every texel its size announces; a GL upload
        // would otherwise read past the end of the copy.
        const Texture2D::PixelFormatInfo* info = Texture2D::findPixelFormatInfo(format);
        if (info && !info->compressed) {
            // Widening the width first keeps the product in 64 bits. At 16 bits per texel, a 4 x 4
            // image needs 32 bytes. More than that is accepted.
            ok = int64_t(record.dataSize) >= int64_t(record.width) * record.height * info->bpp / 8;
        }
    }
    unsigned char* texels = ok ? static_cast<unsigned char*>(std::malloc(record.dataSize)) : nullptr;
    // Reached with null both when a check failed and when memory ran out; either way the image
    // keeps what it had.
    if (texels) {
        std::memcpy(texels, body + TextureFileHeader::kSize, record.dataSize);
        discardData();
        data_ = texels;
        dataLen_ = record.dataSize;
        width_ = record.width;
        height_ = record.height;
        renderFormat_ = format;
    }
    std::free(inflated);
    return texels != nullptr;
}

// Each test checks the length first, so that it reads only bytes that exist. The first match wins,
// and the marks are not all at the start: a version 2 PVR file has its own at byte 44, while
// version 3 has it in the first word.
Image::Format Image::detectFormat(const unsigned char* data, int64_t dataLen) {
    static const unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || dataLen <= 0) return Format::UNKNOWN;
    if (dataLen >= 9 && std::memcmp(data, kPngSignature, 8) == 0) return Format::PNG;
    if (dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8) return Format::JPG;
    if (dataLen > 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 0x2A && data[3] == 0x00) ||
                        (data[0] == 'M' && data[1] == 'M' && data[2] == 0x00 && data[3] == 0x2A))) {
        return Format::TIFF;
    }
    if (dataLen > 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return Format::WEBP;
    }
    if (dataLen >= kPVRHeaderSize &&
        (std::memcmp(data + 44, "PVR!", 4) == 0 || readLE32(data) == kPVRv3Version)) {
        return Format::PVR;
    }
    if (dataLen >= kPkmHeaderSize && etc1_pkm_is_valid(data)) return Format::ETC;
    if (dataLen >= 3 && std::memcmp(data, "DDS", 3) == 0) return Format::S3TC;
    // The name follows one leading byte, which is not compared.
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) return Format::ATITC;
    return Format::UNKNOWN;
}

bool Image::initWithRawData(const unsigned char* data, int64_t dataLen, int width, int height,
                            int /*bitsPerComponent*/, bool preMulti) {
    // Positive sizes are needed for the byte count below to be meaningful: 2 x 2 pixels need 16
    // bytes, and anything the caller holds beyond that is ignored.
    if (width <= 0 || height <= 0 || !data) return false;
    const int64_t bytes = int64_t(width) * height * 4;
    // The pixels are always taken as 4 bytes each: never read more than the caller holds.
    if (bytes > kMaxImageBytes || dataLen < bytes) return false;
    auto* copy = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    if (!copy) return false;
    std::memcpy(copy, data, size_t(bytes));
    discardData();
    data_ = copy;
    dataLen_ = bytes;
    width_ = width;
    height_ = height;
    renderFormat_ = PF::RGBA8888;
    // Only records what the caller says about the pixels; they are copied unchanged.
    premultipliedAlpha_ = preMulti;
    return true;
}

bool Image::hasAlpha() const {
    // Answers from the format and not from the pixels, and gives false when the format has no
    // entry in the table.
    const Texture2D::PixelFormatInfo* info = Texture2D::findPixelFormatInfo(renderFormat_);
    return info && info->alpha;
}

// ---- PNG ---------------------------------------------------------------------------

bool Image::initWithPngData(const unsigned char* data, int64_t dataLen) {
    // png_sig_cmp returns 0 on a match. The signature is only looked at here, so the read below
    // starts at offset 0 and libpng reads it again.
    if (!data || dataLen < 8 || png_sig_cmp(const_cast<png_bytep>(data), 0, 8) != 0) return false;

    png_structp png = png_create_read_struct("1.6.2", nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }

    // Everything that must be released after a libpng error lives outside the registers.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    PngSource source{data, dataLen, 0};

    // setjmp returns 0 on the first pass. Any later png_error, from libpng or from this method,
    // comes back here with a nonzero value and frees whatever had been allocated. The image's own
    // members are changed only after the last libpng call, so none of these jumps can leave it
    // half updated.
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    png_set_read_fn(png, &source, pngReadCallback);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    // Every row as stored (a filter byte and the packed samples) comes out of the
    // image data chunks: a few bytes cannot stand for a huge image, whatever the header
    // claims, and are refused before the pixels are allocated.
    const int64_t storedRows = int64_t(height) * (int64_t(png_get_rowbytes(png, info)) + 1);
    if (storedRows > ZipUtils::maxInflatedLength(pngImageDataLength(data, dataLen), INT64_MAX)) {
        png_error(png, "image data too short for the image size");
    }

    // These requests bring the samples to 8 bits each and the colours to grey or RGB, with or
    // without alpha. A palette image with a tRNS chunk therefore comes out as RGBA, and a grey one
    // as grey with alpha.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    // Interlaced files are de-interlaced by the whole-image read.
    png_set_interlace_handling(png);
    // Makes the colour type and row size below describe the converted rows. Read before this call,
    // they would still be those of the file, and the buffer could be too small.
    png_read_update_info(png, info);

    PF format = PF::NONE;
    switch (png_get_color_type(png, info)) {
        case PNG_COLOR_TYPE_GRAY: format = PF::I8; break;
        case PNG_COLOR_TYPE_RGB: format = PF::RGB888; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: format = PF::AI88; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: format = PF::RGBA8888; break;
        default: png_error(png, "unexpected colour type");
    }

    const png_size_t rowBytes = png_get_rowbytes(png, info);
    const int64_t total = int64_t(rowBytes) * int64_t(height);
    // Checked before anything is allocated from these numbers. A 1000 x 500 RGBA image has rows of
    // 4000 bytes and a total of 2,000,000.
    if (width == 0 || height == 0 || !dimensionsSane(width, height) || total <= 0 || total > kMaxImageBytes) {
        png_error(png, "image size out of range");
    }
    pixels = static_cast<unsigned char*>(std::malloc(size_t(total)));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows) png_error(png, "out of memory");
    // The rows lie one after another without padding, so the buffer can be kept as the image's
    // data once the row table is freed.
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = pixels + size_t(i) * rowBytes;
    png_read_image(png, rows);
    // Reads on to the end of the file, so an error that libpng raises after the pixels still fails
    // the load.
    png_read_end(png, nullptr);

    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);

    discardData();
    // Ownership passes to the image here; past the destroy call above, nothing can jump back to
    // the cleanup that would free the pixels.
    data_ = pixels;
    dataLen_ = total;
    width_ = int(width);
    height_ = int(height);
    renderFormat_ = format;
    // Only four-channel pixels are multiplied. Grey with alpha keeps its colours as stored, and
    // the flag says so.
    if (format == PF::RGBA8888) {
        premultiplyAlpha();
    } else {
        premultipliedAlpha_ = false;
    }
    return true;
}

// Works in place on data_ as 4-byte pixels, so data_ and dataLen_ must be set first. It does not
// look at the flag: a second run would darken the colours again.
void Image::premultiplyAlpha() {
    // A factor of (a + 1) / 256 with truncation: alpha 255 keeps the colour, 0 clears it.
    const int64_t count = dataLen_ / 4;
    for (int64_t i = 0; i < count; ++i) {
        unsigned char* p = data_ + i * 4;
        // A colour of 200 with alpha 127 becomes (200 * 128) >> 8 = 100. The alpha byte itself is
        // not changed.
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    premultipliedAlpha_ = true;
}

// ---- PVR ---------------------------------------------------------------------------

bool Image::initWithPVRData(const unsigned char* data, int64_t dataLen) {
    // Each loader tests its own version mark before anything else, so the one that does not apply
    // returns at once.
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

bool Image::initWithPVRv2Data(const unsigned char* data, int64_t dataLen) {
    if (!data || dataLen < kPVRHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0) return false;
    premultipliedAlphaKnown_ = false;

    auto* conf = Configuration::getInstance();
    const int64_t height = readLE32(data + 4);
    const int64_t width = readLE32(data + 8);
    const uint32_t pixelType = readLE32(data + 16) & 0xFF;
    const int64_t headerDataLength = readLE32(data + 20);

    if (!dimensionsSane(width, height)) return false;
    // Without support for other sizes, both sides must be powers of two: 64 x 32 passes and 48 x
    // 64 is refused.
    if (!conf->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) return false;
    const bool pvrtc = pixelType == 0x18 || pixelType == 0x19;
    // PVRTC blocks are handed on as stored, with no software decoder here, so the GPU has to
    // support them.
    if (pvrtc && !conf->supportsPVRTC()) return false;
    auto it = g_pvr2Formats.find(pixelType);
    if (it == g_pvr2Formats.end()) return false;
    const Texture2D::PixelFormatInfo* info = Texture2D::findPixelFormatInfo(it->second);
    if (!info) return false;
    if (pixelType == 0x1A && !conf->supportsBGRA8888()) return false;

    // Levels never reach past the texels the file holds, whatever its header says.
    const int64_t payload = dataLen - kPVRHeaderSize;
    const int64_t dataLength = std::min(headerDataLength, payload);

    Level levels[MIPMAP_MAX];
    int count = 0;
    int64_t w = width, h = height, offset = 0;
    // The number of levels comes from the data length and not from a header count: levels are
    // taken until the bytes run out. With no bytes the image has no mipmaps.
    while (offset < dataLength) {
        if (count == MIPMAP_MAX) return false;  // more levels than an image can keep
        // `across` and `down` count blocks, and blockSize is the texels in one. The 2-bit format
        // packs 8 x 4 texels in a block and the 4-bit one 4 x 4; other formats count single
        // texels.
        int64_t blockSize = 1, across = w, down = h;
        if (pixelType == 0x18) {
            blockSize = 32; across = w / 8; down = h / 4;
        } else if (pixelType == 0x19) {
            blockSize = 16; across = w / 4; down = h / 4;
        }
        // PVRTC levels take at least 2 x 2 blocks. At 4 bits per texel a 4 x 4 level is one block
        // across but counts as 2 x 2 blocks of 8 bytes, or 32 bytes.
        across = std::max<int64_t>(across, 2);
        down = std::max<int64_t>(down, 2);
        int64_t length = across * down * (blockSize * info->bpp / 8);
        // The last level takes what is left, so the offset ends exactly at dataLength and the loop
        // stops.
        length = std::min(length, dataLength - offset);
        levels[count++] = {w, h, offset, length};
        offset += length;
        w = std::max<int64_t>(w / 2, 1);
        h = std::max<int64_t>(h / 2, 1);
    }

    // Copies the whole payload, since the level offsets count from its first byte.
    unsigned char* copy = copyBytes(data + kPVRHeaderSize, payload);
    if (!copy) return false;
    adoptLevels(copy, payload, it->second, width, height, levels, count);
    return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, int64_t dataLen) {
    if (!data || dataLen < kPVRHeaderSize || readLE32(data) != kPVRv3Version) return false;

    auto* conf = Configuration::getInstance();
    const uint32_t flags = readLE32(data + 4);
    // Either a small number for a PVRTC variant or channel letters with their bit counts, which is
    // why it needs all 64 bits.
    const uint64_t pixelFormat = readLE64(data + 8);
    const int64_t height = readLE32(data + 24);
    const int64_t width = readLE32(data + 28);
    const int64_t mipmapCount = readLE32(data + 44);
    const int64_t metadataLength = readLE32(data + 48);

    // Values 0 to 3 are the PVRTC entries of the format table.
    if (pixelFormat <= 3 && !conf->supportsPVRTC()) return false;
    auto it = g_pvr3Formats.find(pixelFormat);
    if (it == g_pvr3Formats.end()) return false;
    const Texture2D::PixelFormatInfo* info = Texture2D::findPixelFormatInfo(it->second);
    if (!info) return false;
    if (it->second == PF::BGRA8888 && !conf->supportsBGRA8888()) return false;
    // The level count has to be bounded before the loop below, which writes that many entries into
    // a fixed array.
    if (!dimensionsSane(width, height) || mipmapCount > MIPMAP_MAX) return false;
    // Keeps the payload length from going negative. The metadata lies between the header and the
    // texels and is skipped unread.
    if (metadataLength > dataLen - kPVRHeaderSize) return false;

    const int64_t payload = dataLen - kPVRHeaderSize - metadataLength;
    Level levels[MIPMAP_MAX];
    int64_t w = width, h = height, offset = 0;
    // Here the header gives the number of levels, unlike in version 2. The sizes follow the same
    // block rules, and the minimum with the remaining bytes keeps each level inside the payload.
    for (int i = 0; i < mipmapCount; ++i) {
        int64_t blockSize = 1, across = w, down = h;
        if (pixelFormat == 2 || pixelFormat == 3) {
            blockSize = 16; across = w / 4; down = h / 4;
        } else if (pixelFormat == 0 || pixelFormat == 1) {
            blockSize = 32; across = w / 8; down = h / 4;
        }
        across = std::max<int64_t>(across, 2);
        down = std::max<int64_t>(down, 2);
        int64_t length = across * down * (blockSize * info->bpp / 8);
        length = std::min(length, payload - offset);
        levels[i] = {w, h, offset, length};
        offset += length;
        w = std::max<int64_t>(w / 2, 1);
        h = std::max<int64_t>(h / 2, 1);
    }

    unsigned char* copy = copyBytes(data + kPVRHeaderSize + metadataLength, payload);
    if (!copy) return false;
    adoptLevels(copy, payload, it->second, width, height, levels, int(mipmapCount));
    if (flags & 2) premultipliedAlpha_ = true;
    return true;
}

// ---- ETC1 (PKM) --------------------------------------------------------------------

bool Image::initWithETCData(const unsigned char* data, int64_t dataLen) {
    // The PKM header is validated before its size fields are read.
    if (!data || dataLen < kPkmHeaderSize || !etc1_pkm_is_valid(data)) return false;
    const uint32_t width = etc1_pkm_get_width(data);
    const uint32_t height = etc1_pkm_get_height(data);
    if (width == 0 || height == 0) return false;
    // The blocks that cover the image must all be there.
    if (int64_t(etc1_get_encoded_data_size(width, height)) > dataLen - kPkmHeaderSize) return false;

    // ETC1 is always decoded in software to 3 bytes per pixel, so no GPU support is asked for. A
    // 10 x 10 image is stored as 3 x 3 blocks of 8 bytes, 72 in all, and decodes to 300 bytes.
    const int64_t bytes = int64_t(width) * 3 * height;
    auto* pixels = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    if (!pixels) return false;
    if (etc1_decode_image(data + kPkmHeaderSize, pixels, width, height, 3, width * 3) != 0) {
        std::free(pixels);
        return false;
    }
    discardData();
    data_ = pixels;
    dataLen_ = bytes;
    width_ = int(width);
    height_ = int(height);
    renderFormat_ = PF::RGB888;
    return true;
}

// ---- S3TC (DDS) --------------------------------------------------------------------

bool Image::initWithS3TCData(const unsigned char* data, int64_t dataLen) {
    if (!data || dataLen < kDDSHeaderSize) return false;
    const int64_t height = readLE32(data + 12);
    const int64_t width = readLE32(data + 16);
    const int64_t mipmapCount = readLE32(data + 28);
    const unsigned char* fourCC = data + 84;

    S3TCDecodeFlag flag;
    PF compressedFormat;
    // The four-character code settles the decoder's mode and the GPU format together, so the two
    // cannot disagree.
    if (std::memcmp(fourCC, "DXT1", 4) == 0) {
        flag = S3TCDecodeFlag::DXT1;
        compressedFormat = PF::S3TC_DXT1;
    } else if (std::memcmp(fourCC, "DXT3", 4) == 0) {
        flag = S3TCDecodeFlag::DXT3;
        compressedFormat = PF::S3TC_DXT3;
    } else if (std::memcmp(fourCC, "DXT5", 4) == 0) {
        flag = S3TCDecodeFlag::DXT5;
        compressedFormat = PF::S3TC_DXT5;
    } else {
        return false;  // nothing this decoder knows
    }
    if (!dimensionsSane(width, height)) return false;
    // A count of 0 or 1 both mean just the main image.
    const int64_t levelCount = mipmapCount < 2 ? 1 : mipmapCount;
    // Checked before the layout, which trusts the array to have room for this many levels.
    if (levelCount > MIPMAP_MAX) return false;

    const int64_t blockSize = flag == S3TCDecodeFlag::DXT1 ? 8 : 16;
    const unsigned char* compressed = data + kDDSHeaderSize;
    const int64_t compressedLen = dataLen - kDDSHeaderSize;
    const bool hardware = Configuration::getInstance()->supportsS3TC();

    // Walk the levels once to check that every one of them is complete.
    Level levels[MIPMAP_MAX];
    int64_t decodedTotal = 0;
    // DDS levels follow each other directly, so the gap is 0.
    const int count = layOutBlockLevels(width, height, levelCount, blockSize, compressedLen, 0, levels, decodedTotal);
    if (count < 0) return false;
    // Only the levels actually recorded count as mipmaps: the header may count more than reach 1 x 1.

    if (hardware) {
        // The blocks are kept as they are, so the offsets from the layout also hold in the copy.
        unsigned char* copy = copyBytes(compressed, compressedLen);
        if (!copy) return false;
        adoptLevels(copy, compressedLen, compressedFormat, width, height, levels, count);
    } else {
        // Decoding multiplies the size: an 8-byte DXT1 block becomes 16 texels of 4 bytes, or 64.
        // The limit is therefore needed on this path, even though the compressed data is already
        // in memory.
        if (decodedTotal > kMaxImageBytes) return false;
        unsigned char* pixels = decodeBlockLevels(
            compressed, levels, count, decodedTotal,
            [flag](const unsigned char* blocks, uint32_t* out, uint32_t w, uint32_t h) { s3tcDecode(blocks, out, w, h, flag); });
        if (!pixels) return false;
        adoptLevels(pixels, decodedTotal, PF::RGBA8888, width, height, levels, count);
    }
    return true;
}

// ---- ATC (KTX) ---------------------------------------------------------------------

bool Image::initWithATITCData(const unsigned char* data, int64_t dataLen) {
    if (!data || dataLen < kKTXHeaderSize) return false;
    const uint32_t internalFormat = readLE32(data + 28);
    const int64_t width = readLE32(data + 36);
    const int64_t height = readLE32(data + 40);
    const int64_t levelCountField = readLE32(data + 56);
    const int64_t keyValueLength = readLE32(data + 60);

    ATITCDecodeFlag flag;
    PF compressedFormat;
    int64_t blockSize;
    // The internal format chooses the decoder's mode, the GPU format and the block size together;
    // a new format needs all three.
    switch (internalFormat) {
        case 0x87EE:
            flag = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
            compressedFormat = PF::ATC_INTERPOLATED_ALPHA;
            blockSize = 16;
            break;
        case 0x8C93:
            flag = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
            compressedFormat = PF::ATC_EXPLICIT_ALPHA;
            blockSize = 16;
            break;
        case 0x8C92:
            flag = ATITCDecodeFlag::ATC_RGB;
            compressedFormat = PF::ATC_RGB;
            blockSize = 8;
            break;
        default: return false;  // nothing this decoder knows
    }
    if (!dimensionsSane(width, height)) return false;
    // A level count of 0 in a KTX file still means one stored level.
    const int64_t levelCount = std::max<int64_t>(levelCountField, 1);
    if (levelCount > MIPMAP_MAX) return false;
    // Written as a subtraction from the file's length, and done before `base` is used, so that
    // `available` below cannot be negative.
    if (keyValueLength > dataLen - kKTXHeaderSize - 4) return false;

    // Offsets count from just past the first level's image-size field.
    const int64_t base = kKTXHeaderSize + keyValueLength + 4;
    const int64_t available = dataLen - base;
    const bool hardware = Configuration::getInstance()->supportsATITC();

    // Each level is followed by the next one's image-size field.
    Level levels[MIPMAP_MAX];
    int64_t decodedTotal = 0;
    // The gap of 4 skips the size field between levels: with 8-byte blocks, an 8 x 8 level takes
    // 32 bytes at offset 0 and the 4 x 4 level starts at 36. The fields are skipped, and the sizes
    // are computed from the dimensions.
    const int count = layOutBlockLevels(width, height, levelCount, blockSize, available, 4, levels, decodedTotal);
    if (count < 0) return false;

    if (hardware) {
        // The size fields between the levels are copied too, because the level offsets allow for
        // them.
        unsigned char* copy = copyBytes(data + base, available);
        if (!copy) return false;
        adoptLevels(copy, available, compressedFormat, width, height, levels, count);
    } else {
        if (decodedTotal > kMaxImageBytes) return false;
        unsigned char* pixels = decodeBlockLevels(
            data + base, levels, count, decodedTotal,
            [flag](const unsigned char* blocks, uint32_t* out, uint32_t w, uint32_t h) { atitcDecode(blocks, out, w, h, flag); });
        if (!pixels) return false;
        // The decoded levels lie next to each other without the gaps, at the offsets that
        // decodeBlockLevels wrote.
        adoptLevels(pixels, decodedTotal, PF::RGBA8888, width, height, levels, count);
    }
    return true;
}

// ---- TGA ---------------------------------------------------------------------------

bool Image::initWithTGAData(TGAInfo* tga) {
    PF format = PF::NONE;
    // Types 2 and 10 take their format from the pixel depth; type 3 is accepted only as 8-bit
    // grey. Any other pair leaves the format at NONE and is refused below.
    if (tga->type == 2 || tga->type == 10) {
        switch (tga->pixelDepth) {
            case 32: format = PF::RGBA8888; break;
            case 24: format = PF::RGB888; break;
            case 16: format = PF::RGB5A1; break;
            default: break;
        }
    } else if (tga->type == 3 && tga->pixelDepth == 8) {
        format = PF::I8;
    }
    if (format == PF::NONE) {
        // The pixels are freed here and the pointer cleared, so the caller's tgaDestroy finds
        // nothing left to release.
        std::free(tga->imageData);
        tga->imageData = nullptr;
        return false;
    }
    discardData();
    data_ = tga->imageData;
    // The pixels now belong to the image. Without this, tgaDestroy would still see the buffer that
    // data_ points to.
    tga->imageData = nullptr;
    width_ = tga->width;
    height_ = tga->height;
    // Computed from the depth in bits: 2 x 2 pixels of 24 bits give 12 bytes.
    dataLen_ = int64_t(width_) * height_ * tga->pixelDepth / 8;
    renderFormat_ = format;
    fileType_ = Format::TGA;
    premultipliedAlpha_ = false;
    return true;
}

}  // namespace wren
