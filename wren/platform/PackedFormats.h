#pragma once

// Two layouts of the engine layer's files that the engine itself also reads: the packed
// data-file container and the texture record of texture files. They live here, once, so
// that the image decoder and the engine layer agree on every offset.
// All integers are little-endian on disk; the read and write helpers do not depend on the
// host's byte order.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wren {

// Packed data file: a 76-byte header, then `storedSize` bytes of body, which is a zlib
// stream when `storedSize < unpackedSize` and the unpacked bytes themselves otherwise.
struct PackedFileHeader {
    static constexpr uint32_t kMagic = 0x0138D470;
    static constexpr size_t kSize = 76;
    static constexpr size_t kDigestSize = 64;

    uint32_t magic = 0;         // offset 0
    uint32_t storedSize = 0;    // offset 4: body bytes as stored
    uint32_t unpackedSize = 0;  // offset 8: body bytes once unpacked
    char digest[kDigestSize] = {};  // offset 12: digest text of the file, zero-terminated

    bool isCompressed() const { return unpackedSize > storedSize; }
};
static_assert(sizeof(PackedFileHeader) == PackedFileHeader::kSize);

// Texture record: a 16-byte header, then `dataSize` bytes of texels.
struct TextureFileHeader {
    static constexpr uint32_t kMagic = 0x027CC250;
    static constexpr size_t kSize = 16;

    uint16_t width = 0;     // offset 0, pixels
    uint16_t height = 0;    // offset 2, pixels
    uint32_t format = 0;    // offset 4, format code (texel layout)
    uint32_t dataSize = 0;  // offset 8, texel bytes that follow
    uint32_t magic = 0;     // offset 12
};
static_assert(sizeof(TextureFileHeader) == TextureFileHeader::kSize);

namespace packed_detail {
inline uint16_t readLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void writeLE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void writeLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
}  // namespace packed_detail

// Reads the header fields; false when fewer than 76 bytes are given. The magic is read,
// not checked.
inline bool readPackedFileHeader(const uint8_t* data, size_t length, PackedFileHeader& out) {
    if (!data || length < PackedFileHeader::kSize) return false;
    out.magic = packed_detail::readLE32(data);
    out.storedSize = packed_detail::readLE32(data + 4);
    out.unpackedSize = packed_detail::readLE32(data + 8);
    std::memcpy(out.digest, data + 12, PackedFileHeader::kDigestSize);
    return true;
}

inline void writePackedFileHeader(const PackedFileHeader& header, uint8_t out[PackedFileHeader::kSize]) {
    packed_detail::writeLE32(out, header.magic);
    packed_detail::writeLE32(out + 4, header.storedSize);
    packed_detail::writeLE32(out + 8, header.unpackedSize);
    std::memcpy(out + 12, header.digest, PackedFileHeader::kDigestSize);
}

// True when the data start like a packed file: the magic and room for the header.
inline bool isPackedFile(const uint8_t* data, size_t length) {
    return data && length >= PackedFileHeader::kSize &&
           packed_detail::readLE32(data) == PackedFileHeader::kMagic;
}

// Whether a packed file's header can be trusted with the `bodyBytes` bytes that follow
// it: the stored body is all there, it is no larger than the unpacked one, the unpacked
// size stays within what the engine reads in one file, and a compressed body could really
// inflate to it. Both the engine layer's files and the image decoder check here, before
// they allocate anything.
bool packedHeaderFits(const PackedFileHeader& header, size_t bodyBytes);

// Unpacks a body that passed packedHeaderFits into `out`, which has room for
// `header.unpackedSize` bytes: inflated when compressed, copied otherwise. False when the
// stream is damaged or ends before filling `out`.
bool unpackPackedBody(const PackedFileHeader& header, const uint8_t* body, uint8_t* out);

inline bool readTextureFileHeader(const uint8_t* data, size_t length, TextureFileHeader& out) {
    if (!data || length < TextureFileHeader::kSize) return false;
    out.width = packed_detail::readLE16(data);
    out.height = packed_detail::readLE16(data + 2);
    out.format = packed_detail::readLE32(data + 4);
    out.dataSize = packed_detail::readLE32(data + 8);
    out.magic = packed_detail::readLE32(data + 12);
    return true;
}

inline void writeTextureFileHeader(const TextureFileHeader& header, uint8_t out[TextureFileHeader::kSize]) {
    packed_detail::writeLE16(out, header.width);
    packed_detail::writeLE16(out + 2, header.height);
    packed_detail::writeLE32(out + 4, header.format);
    packed_detail::writeLE32(out + 8, header.dataSize);
    packed_detail::writeLE32(out + 12, header.magic);
}

}  // namespace wren
