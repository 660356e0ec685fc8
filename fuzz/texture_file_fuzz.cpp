// Texture files arrive with the asset update: the raw 16-byte-header format, or an
// image for the registered codecs. The input is read as the texture worker reads a
// file, from an opened file in memory; nothing is uploaded.
#include <cstring>
#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "Kestrel/src/scene/TextureSurface.h"
#include "fuzz/FuzzTarget.h"
#include "wren/platform/PackedFormats.h"

namespace {

// The input as a stored packed file, which the layer's file class holds in memory.
bool openInMemory(const uint8_t* data, size_t size, kestrel::XFile& file) {
    wren::PackedFileHeader header;
    header.magic = wren::PackedFileHeader::kMagic;
    header.storedSize = static_cast<uint32_t>(size);
    header.unpackedSize = static_cast<uint32_t>(size);
    std::vector<uint8_t> packed(wren::PackedFileHeader::kSize + size);
    wren::writePackedFileHeader(header, packed.data());
    if (size > 0) std::memcpy(packed.data() + wren::PackedFileHeader::kSize, data, size);
    return file.openAsXFile(packed.data(), packed.size(), header);
}

std::string raw(uint16_t width, uint16_t height, uint32_t format, const std::string& texels) {
    wren::TextureFileHeader header;
    header.width = width;
    header.height = height;
    header.format = format;
    header.dataSize = static_cast<uint32_t>(texels.size());
    header.magic = wren::TextureFileHeader::kMagic;
    uint8_t bytes[wren::TextureFileHeader::kSize];
    wren::writeTextureFileHeader(header, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes) + texels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        kestrel::Logger::instance()->setEnabled(false);
        kestrel::TextureMan::instance();  // registers the PNG codec
        return true;
    }();
    (void)ready;
    if (size > 0xFFFFFF) return 0;
    kestrel::ref_ptr<kestrel::XFile> file(new kestrel::XFile());
    if (!openInMemory(data, size, *file)) return 0;
    kestrel::ref_ptr<kestrel::TextureSurface> surface(new kestrel::TextureSurface("fuzz.tex"));
    if (surface->loadData(*file) && surface->hasTexels()) {
        // Every texel the upload would read must be there.
        const wren::TextureFileHeader& h = surface->header();
        volatile uint8_t sink = h.dataSize > 0 ? surface->texels()[h.dataSize - 1] : 0;
        (void)sink;
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("rgba 2x2", raw(2, 2, 0, std::string(16, '\x7f')));
    seeds.add("rgb 3x1", raw(3, 1, 2, std::string(9, '\x10')));
    seeds.add("4444 2x2", raw(2, 2, 1, std::string(8, '\x01')));
    seeds.add("pvrtc double", raw(8, 8, 8, std::string(64, '\0')));
    seeds.add("short data", raw(4, 4, 0, std::string(10, 'x')));
    seeds.add("wrong magic", std::string(16, '\0'));
    static const unsigned char kPng1x1[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
        0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    seeds.add("png 1x1", std::string(reinterpret_cast<const char*>(kPng1x1), sizeof kPng1x1));
}
