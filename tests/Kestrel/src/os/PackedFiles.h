#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

#include "wren/platform/PackedFormats.h"

namespace kestrel::test {

// A packed data file: the header, then `body` as given; the sizes may be set to
// disagree with the body on purpose.
inline std::string packedFile(uint32_t storedSize, uint32_t unpackedSize, const std::string& body,
                              const std::string& digest = "") {
    wren::PackedFileHeader header;
    header.magic = wren::PackedFileHeader::kMagic;
    header.storedSize = storedSize;
    header.unpackedSize = unpackedSize;
    digest.copy(header.digest, sizeof header.digest - 1);
    uint8_t bytes[wren::PackedFileHeader::kSize];
    wren::writePackedFileHeader(header, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes) + body;
}

inline std::string storedPackedFile(const std::string& contents, const std::string& digest = "");

// `contents` deflated with zlib's compress, in a packed file with matching sizes.
// Contents that do not shrink are stored instead, as the packer does.
inline std::string deflatedPackedFile(const std::string& contents, const std::string& digest = "") {
    uLongf length = compressBound(static_cast<uLong>(contents.size()));
    std::string body(length, '\0');
    compress(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(contents.data()),
             static_cast<uLong>(contents.size()));
    body.resize(length);
    if (body.size() >= contents.size()) return storedPackedFile(contents, digest);
    return packedFile(static_cast<uint32_t>(body.size()), static_cast<uint32_t>(contents.size()), body, digest);
}

// `contents` stored as they are.
inline std::string storedPackedFile(const std::string& contents, const std::string& digest) {
    return packedFile(static_cast<uint32_t>(contents.size()), static_cast<uint32_t>(contents.size()), contents,
                      digest);
}

}  // namespace kestrel::test
