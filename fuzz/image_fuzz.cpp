// Image files arrive by download: every format the decoder knows, plain or in a gzip or
// WRZ container, and the engine layer's packed texture records.
#include "fuzz/FuzzTarget.h"
#include "tests/wren/platform/ImageFixtures.h"
#include "wren/base/Configuration.h"
#include "wren/platform/Image.h"

using wren::Configuration;
using wren::test::Bytes;

namespace {

// Reads the last byte the image claims to have, so a length beyond its buffer shows up under a
// memory checker. The length test keeps the index from becoming -1, and the release runs whether
// or not decoding succeeded.
void decode(const uint8_t* data, size_t size) {
    auto* image = new wren::Image();
    if (image->initWithImageData(data, int64_t(size)) && image->getDataLen() > 0) {
        volatile unsigned char sink = image->getData()[image->getDataLen() - 1];
        (void)sink;
    }
    image->release();
}

// The overrides sit in the shared Configuration and outlast an input, so each decoding pass sets
// them first.
void setCompressedFormats(bool supported) {
    using C = Configuration::Capability;
    for (C c : {C::PVRTC, C::S3TC, C::ATITC, C::BGRA8888}) Configuration::getInstance()->overrideCapability(c, supported);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Once decoded in software, once kept compressed as for a device that samples it.
    setCompressedFormats(false);
    decode(data, size);
    setCompressedFormats(true);
    decode(data, size);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    using namespace wren::test;
    Bytes rgba;
    for (int i = 0; i < 4 * 4 * 4; ++i) rgba.push_back(uint8_t(i * 37));
    const Bytes png = makeRgbaPng(4, 4, rgba);
    PngSpec grey;
    grey.width = 5;
    grey.height = 3;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.bitDepth = 2;
    // Five pixels of 2 bits take 10 bits, so a row fills 2 bytes and three rows 6. 0x6C is 01 10
    // 11 00 in binary, which uses all four grey levels.
    grey.pixels = Bytes(3 * 2, 0x6C);
    grey.interlaced = true;
    PngSpec palette;
    palette.width = palette.height = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.pixels = {0, 1, 1, 0};
    palette.palette = {{255, 0, 0}, {0, 0, 255}};
    // Shorter than the palette on purpose: red gets alpha 128, and blue, without an entry, stays
    // opaque.
    palette.paletteAlpha = {128};
    Bytes dxt5;
    // Stored low byte first, so the alpha end points are 255 and 200, followed by six bytes of
    // indices. With the colour block this makes the 16 bytes of one 4x4 block.
    putLE64(dxt5, 0, 0x0123456789ABC8FFull);
    append(dxt5, colourBlock(0xF800, 0x001F, 0x1B1B1B1B));

    seeds.add("png", png);
    seeds.add("png-grey-interlaced", makePng(grey));
    seeds.add("png-palette", makePng(palette));
    seeds.add("gzip-png", gzipBytes(png));
    seeds.add("wrz-png", wrzBytes(png));
    seeds.add("pvr2-rgba8888", pvr2(2, 2, 0x12, Bytes(16, 7)));
    // Two levels of four-byte pixels: 16 bytes for 2x2 and 4 for 1x1.
    seeds.add("pvr3-rgba8888-levels", pvr3(2, 2, kPvr3RGBA8888, 2, Bytes(20, 9)));
    seeds.add("pkm", pkm(6, 6, Bytes(4 * 8, 0x5A)));
    // 5x5 rounds up to four blocks of 8 bytes; the 2x2 and 1x1 levels still take a whole block
    // each.
    seeds.add("dds-dxt1-levels", dds(5, 5, 3, "DXT1", Bytes(4 * 8 + 8 + 8, 0x3C)));
    seeds.add("dds-dxt5", dds(4, 4, 1, "DXT5", dxt5));
    seeds.add("ktx-atc", ktx(4, 4, 0x8C92, {colourBlock(0x7C00, 0x001F, 0xE4E4E4E4)}));
    seeds.add("ktx-atc-interpolated", ktx(4, 4, 0x87EE, {dxt5}));
    seeds.add("tga-24", tga(2, 24, 2, 2, Bytes(12, 0x40)));
    // 0x83 repeats one pixel four times and 0x01 brings two literal pixels, six in all for 3x2.
    seeds.add("tga-rle-32", tga(10, 32, 3, 2, {0x83, 1, 2, 3, 4, 0x01, 10, 20, 30, 40, 50, 60, 70, 80}));
    seeds.add("tga-grey", tga(3, 8, 2, 2, {1, 2, 3, 4}));
    seeds.add("packed-record-stored", packedFile(textureRecord(2, 2, 0, Bytes(16, 0x11)), false));
    seeds.add("packed-record-deflated", packedFile(textureRecord(4, 4, 2, Bytes(48, 0x22)), true));
}
