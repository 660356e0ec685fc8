#include "wren/platform/PackedFormats.h"

#include <zlib.h>

#include "wren/base/ZipUtils.h"

namespace wren {

bool packedHeaderFits(const PackedFileHeader& header, size_t bodyBytes) {
    if (header.magic != PackedFileHeader::kMagic) return false;
    const int64_t stored = header.storedSize;
    const int64_t unpacked = header.unpackedSize;
    if (stored > int64_t(bodyBytes) || stored > unpacked || unpacked > ZipUtils::kMaxInflatedLength) return false;
    // A few dozen bytes announcing hundreds of megabytes would otherwise cost that much
    // memory before zlib finds out.
    return !header.isCompressed() || unpacked <= ZipUtils::maxInflatedLength(stored);
}

bool unpackPackedBody(const PackedFileHeader& header, const uint8_t* body, uint8_t* out) {
    if (!header.isCompressed()) {
        if (header.unpackedSize > 0) std::memcpy(out, body, header.unpackedSize);
        return true;
    }
    uLongf produced = header.unpackedSize;
    const int result = uncompress(out, &produced, body, header.storedSize);
    // A stream that ends early would leave the tail of the buffer unwritten.
    return result == Z_OK && produced == header.unpackedSize;
}

}  // namespace wren
