/*
 * Builds TGA files in memory, hands them to tgaLoadBuffer and checks the status and pixels that
 * come back. A Header and a pixel stream go through tga() into bytes, load() puts the result under
 * an owner that destroys it, and pixelsOf() copies the decoded image out for comparison. The tests
 * cover uncompressed images, run-length packets and input that is refused. A refused file still
 * yields a TGAInfo, with an error status and no image data, so the status is checked before pixels
 * are read; a null buffer yields a null pointer instead.
 */
#include "wren/platform/TGALib.h"

#include "tests/wren/platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace wren {
namespace {

using test::Bytes;

// Releases the info through tgaDestroy, also when a failed ASSERT leaves the test early.
struct TgaDeleter {
    void operator()(TGAInfo* info) const { tgaDestroy(info); }
};
using TgaPtr = std::unique_ptr<TGAInfo, TgaDeleter>;

// The defaults describe a 2 by 2 uncompressed 24-bit image without ID or colour map, so a case
// sets just the fields it is about.
struct Header {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t type = 2;
    uint16_t colourMapLength = 0;
    uint8_t colourMapEntryBits = 0;
    uint16_t width = 2;
    uint16_t height = 2;
    uint8_t bpp = 24;
    uint8_t descriptor = 0;
};

// Follows the TGA order: 18 header bytes, image ID, colour map, pixels. Header bytes that no field
// covers, such as the origin at 8 to 11, stay zero.
Bytes tga(const Header& h, const Bytes& pixels) {
    Bytes b(18, 0);
    b[0] = h.idLength;
    b[1] = h.colourMapType;
    b[2] = h.type;
    test::putLE16(b, 5, h.colourMapLength);
    b[7] = h.colourMapEntryBits;
    test::putLE16(b, 12, h.width);
    test::putLE16(b, 14, h.height);
    b[16] = h.bpp;
    b[17] = h.descriptor;
    for (int i = 0; i < h.idLength; ++i) b.push_back(uint8_t('I'));
    // Entries take whole bytes: 3 entries of 24 bits give 3 * ((24 + 7) / 8) = 9 bytes. With
    // colourMapType 0 no map is written, whatever length the header states.
    const int mapBytes = h.colourMapType ? h.colourMapLength * ((h.colourMapEntryBits + 7) / 8) : 0;
    // 0x77 is not among the pixel values of the case with a map, so a loader that did not skip the
    // map would fail the comparison.
    for (int i = 0; i < mapBytes; ++i) b.push_back(0x77);
    test::append(b, pixels);
    return b;
}

// Needs an info with image data, so check the status first. A 2 by 2 image of 24 bits gives 2 * 2
// * 3 = 12 bytes.
Bytes pixelsOf(const TGAInfo& info) {
    const size_t n = size_t(info.width) * info.height * (info.pixelDepth / 8);
    return Bytes(info.imageData, info.imageData + n);
}

TgaPtr load(const Bytes& b) { return TgaPtr(tgaLoadBuffer(b.data(), int64_t(b.size()))); }

// Two rows of two BGR pixels as stored: row 0 = (1,2,3) (4,5,6), row 1 = (7,8,9) (10,11,12).
const Bytes kBgr2x2 = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};

TEST(TGALibTest, UncompressedTrueColourAndGrey) {
    struct Case {
        const char* name;
        Header header;
        Bytes stored;
        Bytes expected;
    };
    Header withId;
    withId.idLength = 5;
    Header withMap;
    withMap.colourMapType = 1;
    withMap.colourMapLength = 3;
    withMap.colourMapEntryBits = 24;
    Header topDown;
    topDown.descriptor = 0x20;
    Header bgra;
    bgra.bpp = 32;
    Header grey;
    grey.type = 3;
    grey.bpp = 8;
    grey.idLength = 2;
    const Case cases[] = {
        // Bottom-up rows stay as stored; bytes 0 and 2 swap.
        {"24-bit, no ID", Header{}, kBgr2x2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"24-bit after an image ID field", withId, kBgr2x2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"24-bit after a colour map", withMap, kBgr2x2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // Descriptor bit 5 reverses the rows.
        {"24-bit, bit 5 set", topDown, kBgr2x2, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        {"32-bit", bgra, {3, 2, 1, 40, 6, 5, 4, 50, 9, 8, 7, 60, 12, 11, 10, 70},
         {1, 2, 3, 40, 4, 5, 6, 50, 7, 8, 9, 60, 10, 11, 12, 70}},
        {"8-bit grey after an image ID", grey, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = load(tga(c.header, c.stored));
        ASSERT_TRUE(info);
        ASSERT_EQ(info->status, TGA_OK);
        EXPECT_EQ(info->width, 2);
        EXPECT_EQ(info->height, 2);
        // This holds for the case with bit 5 set too: its rows have already been reversed by the
        // time the loader returns.
        EXPECT_EQ(info->flipped, 0);
        EXPECT_EQ(pixelsOf(*info), c.expected);
    }
}

// In a packet header the top bit marks a run and the low seven bits hold the count less one: 0x83
// is a run of 4, 0x01 means 2 raw pixels. Rows are 3 pixels wide, so the run carries on into the
// second row and packets must not be taken to end with a row.
TEST(TGALibTest, RunLengthPackets) {
    Header h;
    h.type = 10;
    h.bpp = 32;
    h.width = 3;
    h.height = 2;
    h.idLength = 4;
    // A run of 4 pixels, then a raw packet of 2.
    const Bytes stream = {0x83, 1, 2, 3, 4, 0x01, 10, 20, 30, 40, 50, 60, 70, 80};
    auto info = load(tga(h, stream));
    ASSERT_EQ(info->status, TGA_OK);
    EXPECT_EQ(pixelsOf(*info),
              (Bytes{3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 30, 20, 10, 40, 70, 60, 50, 80}));

    // Cut in the middle of the raw packet: what was decoded stays, the rest is zero.
    Bytes cut = tga(h, stream);
    // This leaves one byte, 50, of the last pixel. An incomplete pixel comes out as four zeros,
    // not half filled.
    cut.resize(cut.size() - 3);
    info = load(cut);
    ASSERT_EQ(info->status, TGA_OK);
    EXPECT_EQ(pixelsOf(*info),
              (Bytes{3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 30, 20, 10, 40, 0, 0, 0, 0}));

    // Cut right after a packet header.
    Bytes headerOnly = tga(h, {0x83});
    // One packet could cover all 6 pixels, so the file is not refused although the run's colour is
    // absent; the result is 3 * 2 * 4 = 24 zero bytes.
    info = load(headerOnly);
    ASSERT_EQ(info->status, TGA_OK);
    EXPECT_EQ(pixelsOf(*info), Bytes(24, 0));

    // One run packet stands for at most 128 pixels: so many are read, one more is not.
    Header runs = h;
    runs.idLength = 0;
    runs.width = 128;
    runs.height = 1;
    info = load(tga(runs, {0xFF, 1, 2, 3, 4}));
    ASSERT_EQ(info->status, TGA_OK);
    // The last pixel starts at byte 508; its first byte is 3 because the stored 1, 2, 3 has been
    // swapped to 3, 2, 1.
    EXPECT_EQ(pixelsOf(*info)[127 * 4], 3);
    runs.width = 129;
    info = load(tga(runs, {0xFF, 1, 2, 3, 4}));
    EXPECT_EQ(info->status, TGA_ERROR_READING_FILE);
    EXPECT_EQ(info->imageData, nullptr);
}

TEST(TGALibTest, RefusalsByStatus) {
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
    };
    Header mapped;
    mapped.type = 1;
    Header mappedRle;
    mappedRle.type = 9;
    // 65535 * 65535 * 4 is 17179344900 bytes, which would wrap in 32-bit arithmetic and look like
    // a smaller size.
    Header huge;
    huge.width = 65535;
    huge.height = 65535;
    huge.bpp = 32;
    Header hugeRle = huge;
    hugeRle.type = 10;
    Header noDepth;
    noDepth.bpp = 0;
    Header tenBits;  // 22 bytes that once cost 168 MB before they were refused
    tenBits.width = tenBits.height = 8192;
    tenBits.bpp = 10;
    Header sixteenBitGrey;
    sixteenBitGrey.type = 3;
    sixteenBitGrey.bpp = 16;
    Header bigRle;  // 18 bytes that once decoded as 256 MiB of zeros
    // 8192 * 8192 pixels need at least 67108864 / 128 = 524288 packets, and this file ends with
    // its header.
    bigRle.type = 10;
    bigRle.width = bigRle.height = 8192;
    bigRle.bpp = 32;
    // Keeps the type and depth but shrinks the image, so the refusal comes from the absent packets
    // and not from the size.
    Header noPackets = bigRle;
    noPackets.width = 3;
    noPackets.height = 2;
    noPackets.idLength = 4;
    Bytes idPastEnd = tga(noPackets, {});
    idPastEnd.resize(20);  // the ID field claims 4 bytes, 2 are there
    Bytes shortPixels = tga(Header{}, kBgr2x2);
    // 11 of 12 bytes are left. Uncompressed pixels must be complete, unlike a cut run-length
    // stream, which is filled up with zeros.
    shortPixels.pop_back();
    Bytes idTruncated = tga(Header{}, {});
    // tga() writes as many ID bytes as the header claims, so the claim is raised afterwards: 200
    // bytes announced, none present.
    idTruncated[0] = 200;
    const Case cases[] = {
        {"shorter than the header", Bytes(17, 0), TGA_ERROR_MEMORY},
        {"colour-mapped", tga(mapped, kBgr2x2), TGA_ERROR_INDEXED_COLOR},
        {"run-length colour-mapped", tga(mappedRle, kBgr2x2), TGA_ERROR_COMPRESSED_FILE},
        {"pixels cut short", shortPixels, TGA_ERROR_READING_FILE},
        {"ID field past the end", idTruncated, TGA_ERROR_READING_FILE},
        {"size beyond any texture", tga(huge, kBgr2x2), TGA_ERROR_MEMORY},
        {"run-length size beyond any texture", tga(hugeRle, {0x83, 1, 2, 3, 4}), TGA_ERROR_MEMORY},
        {"zero bits per pixel", tga(noDepth, kBgr2x2), TGA_ERROR_MEMORY},
        {"10 bits per pixel", tga(tenBits, {1, 2, 3, 4}), TGA_ERROR_MEMORY},
        {"16-bit grey", tga(sixteenBitGrey, Bytes(8, 1)), TGA_ERROR_MEMORY},
        {"run-length image larger than its packets can cover", tga(bigRle, {}), TGA_ERROR_READING_FILE},
        {"run-length stream with no packet at all", idPastEnd, TGA_ERROR_READING_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = load(c.bytes);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->status, c.status);
        EXPECT_EQ(info->imageData, nullptr);
    }
    EXPECT_EQ(tgaLoadBuffer(nullptr, 100), nullptr);
}

}  // namespace
}  // namespace wren
