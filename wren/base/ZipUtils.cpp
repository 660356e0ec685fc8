/*
 * Unpacks zlib and gzip data, and a small container with a 16-byte header, into buffers obtained
 * from malloc that the caller must release with free. Container input is unpacked in one step
 * because its header announces the exact size; plain streams go through a loop that enlarges the
 * buffer as output arrives. Both paths bound the output by what the compressed length could yield.
 * On failure the output pointer is null when one was supplied, and the result is -1 for containers
 * and 0 for streams.
 */
#include "wren/base/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace wren::ZipUtils {

namespace {

uint16_t readBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// The bytes are widened to unsigned before shifting, since a first byte of 0x80 or more would
// otherwise be shifted into the sign bit of an int.
uint32_t readBE32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The version text the stream is initialised with; zlib only compares its first digit.
constexpr const char* kZlibVersionText = "1.2.5";

}  // namespace

// Deflate cannot expand its input by more than 1032:1; a container claiming more is
// lying about its size, and we refuse it before allocating anything.
int64_t maxInflatedLength(int64_t compressedLength, int64_t ceiling) {
    constexpr int64_t kMaxDeflateRatio = 1032;
    constexpr int64_t kRatioSlack = 1024;
    if (compressedLength <= 0 || ceiling <= 0) return 0;
    // Dividing the ceiling instead of multiplying the length avoids overflow for huge inputs. With
    // a ceiling of 1000000 the quotient is 968: a length of 969 returns the ceiling, while 100
    // goes on to 100 * 1032 + 1024 = 104224.
    if (compressedLength > (ceiling - kRatioSlack) / kMaxDeflateRatio) return ceiling;
    return std::min(ceiling, compressedLength * kMaxDeflateRatio + kRatioSlack);
}

bool isGZipBuffer(const unsigned char* buffer, int64_t length) {
    return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

// The 16-byte minimum covers the whole header, which lets inflateWRZBuffer read its fields without
// further length checks.
bool isWRZBuffer(const unsigned char* buffer, int64_t length) {
    if (!buffer || length < 16) return false;
    return buffer[0] == 'W' && buffer[1] == 'R' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

int32_t inflateWRZBuffer(const unsigned char* buffer, int64_t length, unsigned char** out) {
    if (!out) return -1;
    *out = nullptr;
    if (!isWRZBuffer(buffer, length)) return -1;

    const uint16_t compressionType = readBE16(buffer + 4);
    const uint16_t version = readBE16(buffer + 6);
    if (buffer[3] == '!') {
        if (version > 2 || compressionType != 0) return -1;
    } else {
        // Enciphered containers need a key this build does not carry.
        return -1;
    }

    // The size is stored big-endian, so the bytes 00 00 01 00 announce 256 bytes of output.
    const uint32_t announced = readBE32(buffer + 12);
    const int64_t compressedLength = length - 16;
    if (announced == 0 ||
        int64_t(announced) > maxInflatedLength(compressedLength, kMaxInflatedLength) ||
        uint64_t(compressedLength) > std::numeric_limits<uLong>::max()) {
        return -1;
    }

    auto* result = static_cast<unsigned char*>(std::malloc(announced));
    if (!result) return -1;
    // Goes in as the room available and comes back as the number of bytes written, which is why it
    // can be compared with the announced size afterwards.
    uLongf destLength = announced;
    const int rc = uncompress(result, &destLength, buffer + 16, static_cast<uLong>(compressedLength));
    // A stream that ends short of the announced size would hand out uninitialised bytes.
    if (rc != Z_OK || destLength != announced) {
        std::free(result);
        return -1;
    }
    *out = result;
    return static_cast<int32_t>(announced);
}

int64_t inflateMemoryWithLimit(const unsigned char* in, int64_t inLength, unsigned char** out,
                               int64_t hint, int64_t maxLength) {
    if (!out) return 0;
    *out = nullptr;
    // zlib counts input in a uInt, so a longer buffer would be cut by the cast to avail_in.
    if (!in || inLength <= 0 || inLength > int64_t(UINT_MAX) || maxLength <= 0) return 0;

    const int64_t limit = maxInflatedLength(inLength, maxLength);
    // The hint is only a starting size: zero or less selects the default, and a hint above the
    // limit is lowered to it. The limit is at least 1 here because both of its inputs are
    // positive.
    int64_t bufferSize = std::clamp<int64_t>(hint > 0 ? hint : kDefaultInflateHint, 1, limit);
    bufferSize = std::min<int64_t>(bufferSize, UINT_MAX);

    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bufferSize)));
    if (!buffer) return 0;

    z_stream stream;
    // The zeroed allocator fields make zlib use its own default allocation functions.
    std::memset(&stream, 0, sizeof(stream));
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);

    // Window bits 15 + 32: detect a zlib or a gzip wrapper automatically.
    if (inflateInit2_(&stream, 15 + 32, kZlibVersionText, static_cast<int>(sizeof(z_stream))) != Z_OK) {
        std::free(buffer);
        return 0;
    }

    int64_t produced = 0;
    bool ok = false;
    for (;;) {
        const int rc = inflate(&stream, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            // The unused tail is subtracted: a 4000-byte buffer with 1500 bytes left holds 2500.
            // Input after the end of this first stream is ignored.
            produced = bufferSize - stream.avail_out;
            ok = true;
            break;
        }
        // Z_BUF_ERROR only means that no progress was possible, so the checks below decide whether
        // more room helps or the input has run out.
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // data, memory, dictionary errors

        if (stream.avail_out == 0) {
            if (bufferSize >= limit) break;  // would grow past what any sane stream produces
            // Doubles the buffer up to the limit: from 1000 with a limit of 104224 it passes
            // through 2000 and so on to 64000, then stops at 104224.
            const int64_t newSize = std::min<int64_t>({bufferSize * 2, limit, int64_t(UINT_MAX)});
            if (newSize <= bufferSize) break;
            auto* grown = static_cast<unsigned char*>(std::realloc(buffer, static_cast<size_t>(newSize)));
            // A failed realloc leaves the old block allocated, and the cleanup after the loop
            // frees it.
            if (!grown) break;
            buffer = grown;
            // realloc may have moved the block, so the write position is rebuilt from the new
            // base; the old size is the offset because the buffer was full.
            stream.next_out = buffer + bufferSize;
            stream.avail_out = static_cast<uInt>(newSize - bufferSize);
            bufferSize = newSize;
        } else if (stream.avail_in == 0) {
            break;  // input used up before the end of the stream: truncated
        }
    }
    inflateEnd(&stream);

    // A valid stream that unpacks to nothing is reported like a failure, so a non-null result
    // holds at least one byte.
    if (!ok || produced <= 0) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return produced;
}

int64_t inflateMemoryWithHint(const unsigned char* in, int64_t inLength, unsigned char** out,
                              int64_t hint) {
    return inflateMemoryWithLimit(in, inLength, out, hint, kMaxInflatedLength);
}

int64_t inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

}  // namespace wren::ZipUtils
