#pragma once

#include <cstdint>

namespace wren::ZipUtils {

// Anything that inflates to more than this is treated as damaged rather than allocated:
// no texture or embedded file of the game comes anywhere near it.
inline constexpr int64_t kMaxInflatedLength = int64_t(256) << 20;

// Starting size of the output buffer of `inflateMemory`: covers most textures in one pass.
inline constexpr int64_t kDefaultInflateHint = 256 * 1024;

// The most that `compressedLength` bytes of a deflate stream can inflate to (zlib's
// maximum ratio of 1032:1, plus room for the stream's own framing), and never more than
// `ceiling`. Readers check a size announced by a header against it before allocating.
int64_t maxInflatedLength(int64_t compressedLength, int64_t ceiling = kMaxInflatedLength);

// A gzip member (RFC 1952): at least two bytes, 0x1F 0x8B.
bool isGZipBuffer(const unsigned char* buffer, int64_t length);

// A WRZ container: a 16-byte header ("WRZ!" or "WRZp") followed by one zlib stream.
bool isWRZBuffer(const unsigned char* buffer, int64_t length);

// Unwraps a WRZ container into a new malloc'd buffer of the exact size its header
// announces. Returns that size, or -1 (and a null `out`) when the header is not
// accepted, the announced size is not plausible, or the stream does not inflate to it.
// Enciphered ("WRZp") containers are refused.
int32_t inflateWRZBuffer(const unsigned char* buffer, int64_t length, unsigned char** out);

// Inflates a zlib- or gzip-wrapped stream into a new malloc'd buffer that starts at
// `hint` bytes and doubles as needed. Returns the inflated length, or 0 (and a null
// `out`) when the stream is damaged, truncated, or would grow past the limit.
int64_t inflateMemoryWithHint(const unsigned char* in, int64_t inLength, unsigned char** out,
                              int64_t hint);
int64_t inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out);

// `inflateMemoryWithHint` with an explicit ceiling on the output size.
int64_t inflateMemoryWithLimit(const unsigned char* in, int64_t inLength, unsigned char** out,
                               int64_t hint, int64_t maxLength);

}  // namespace wren::ZipUtils
