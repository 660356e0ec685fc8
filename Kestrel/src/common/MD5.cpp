/*
 * Computes MD5 digests over input that may arrive in pieces. update collects bytes in a 64-byte
 * buffer and hands full blocks to transform, which folds them into the four state words; count_
 * holds the total length in bits and also tells how full the buffer is. digest pads and finishes
 * on demand, then the running values are restored, so more input can follow and a new digest can
 * be taken.
 */
#include "Kestrel/src/common/MD5.h"

#include <cstring>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must lie in 1 to 31, since a shift by 32 is undefined; transform uses 4 to 23.
inline uint32_t rotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

void storeLittleEndian(uint8_t* out, uint32_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    out[3] = uint8_t(v >> 24);
}

}  // namespace

namespace kestrel {

MD5::MD5(const void* data, size_t length) {
    reset();
    update(data, length);
}

MD5::MD5(const std::string& text) {
    reset();
    update(text);
}

void MD5::reset() {
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    count_[0] = count_[1] = 0;
    std::memset(buffer_, 0, sizeof buffer_);
    std::memset(digest_, 0, sizeof digest_);
    finalized_ = false;
}

// The four rounds written out step by step, each with its constants in place: a loop
// choosing the function and the word index at every step keeps the compiler from
// scheduling the chain, and hashing the local files of an update is bound by this.
#define SKYFORT_MD5_STEP(f, a, b, c, d, word, sine, shift) \
    a += f(b, c, d) + (word) + (sine);                     \
    a = rotateLeft(a, shift) + b

// Picks c where b has a 1 bit and d elsewhere: with b 1100, c 1010 and d 0110 the result is 1010.
// G makes the same choice between b and c, steered by d.
#define SKYFORT_MD5_F(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SKYFORT_MD5_G(b, c, d) ((c) ^ ((d) & ((b) ^ (c))))
#define SKYFORT_MD5_H(b, c, d) ((b) ^ (c) ^ (d))
#define SKYFORT_MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))

void MD5::transform(const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    }
    uint32_t a = state_[0];
    uint32_t b = state_[1];
    uint32_t c = state_[2];
    uint32_t d = state_[3];
#pragma GCC unroll 4
    for (int i = 0; i < 16; i += 4) {
        // Each step changes only the variable named first, and the names shift by one place per
        // step, so after four steps they line up again without moving values.
        SKYFORT_MD5_STEP(SKYFORT_MD5_F, a, b, c, d, x[i], kSine[i], 7);
        SKYFORT_MD5_STEP(SKYFORT_MD5_F, d, a, b, c, x[i + 1], kSine[i + 1], 12);
        SKYFORT_MD5_STEP(SKYFORT_MD5_F, c, d, a, b, x[i + 2], kSine[i + 2], 17);
        SKYFORT_MD5_STEP(SKYFORT_MD5_F, b, c, d, a, x[i + 3], kSine[i + 3], 22);
    }
#pragma GCC unroll 4
    for (int i = 16; i < 32; i += 4) {
        // The word index advances by 5 per step, modulo 16: at i = 16 the four steps read words 1,
        // 6, 11 and 0.
        SKYFORT_MD5_STEP(SKYFORT_MD5_G, a, b, c, d, x[(5 * i + 1) & 15], kSine[i], 5);
        SKYFORT_MD5_STEP(SKYFORT_MD5_G, d, a, b, c, x[(5 * i + 6) & 15], kSine[i + 1], 9);
        SKYFORT_MD5_STEP(SKYFORT_MD5_G, c, d, a, b, x[(5 * i + 11) & 15], kSine[i + 2], 14);
        SKYFORT_MD5_STEP(SKYFORT_MD5_G, b, c, d, a, x[(5 * i + 16) & 15], kSine[i + 3], 20);
    }
#pragma GCC unroll 4
    for (int i = 32; i < 48; i += 4) {
        // Here it advances by 3: at i = 32 the words are 5, 8, 11 and 14.
        SKYFORT_MD5_STEP(SKYFORT_MD5_H, a, b, c, d, x[(3 * i + 5) & 15], kSine[i], 4);
        SKYFORT_MD5_STEP(SKYFORT_MD5_H, d, a, b, c, x[(3 * i + 8) & 15], kSine[i + 1], 11);
        SKYFORT_MD5_STEP(SKYFORT_MD5_H, c, d, a, b, x[(3 * i + 11) & 15], kSine[i + 2], 16);
        SKYFORT_MD5_STEP(SKYFORT_MD5_H, b, c, d, a, x[(3 * i + 14) & 15], kSine[i + 3], 23);
    }
#pragma GCC unroll 4
    for (int i = 48; i < 64; i += 4) {
        // And here by 7: 0, 7, 14 and 5 at i = 48.
        SKYFORT_MD5_STEP(SKYFORT_MD5_I, a, b, c, d, x[(7 * i) & 15], kSine[i], 6);
        SKYFORT_MD5_STEP(SKYFORT_MD5_I, d, a, b, c, x[(7 * i + 7) & 15], kSine[i + 1], 10);
        SKYFORT_MD5_STEP(SKYFORT_MD5_I, c, d, a, b, x[(7 * i + 14) & 15], kSine[i + 2], 15);
        SKYFORT_MD5_STEP(SKYFORT_MD5_I, b, c, d, a, x[(7 * i + 21) & 15], kSine[i + 3], 21);
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

#undef SKYFORT_MD5_STEP
#undef SKYFORT_MD5_F
#undef SKYFORT_MD5_G
#undef SKYFORT_MD5_H
#undef SKYFORT_MD5_I

void MD5::update(const void* data, size_t length) {
    finalized_ = false;
    if (!data || length == 0) return;
    const auto* input = static_cast<const uint8_t*>(data);
    // Bits to bytes, modulo 64: after 70 bytes the count is 560 and 6 bytes wait in the buffer.
    size_t index = (count_[0] >> 3) & 0x3f;

    const uint64_t bits = (uint64_t(count_[1]) << 32 | count_[0]) + uint64_t(length) * 8;
    count_[0] = uint32_t(bits);
    count_[1] = uint32_t(bits >> 32);

    const size_t room = 64 - index;
    size_t i = 0;
    // With 6 bytes waiting and 130 arriving, 58 fill the buffer, one block is hashed straight from
    // the input and 8 bytes remain. Filling the buffer exactly also empties it, so at most 63
    // bytes wait between calls.
    if (length >= room) {
        std::memcpy(buffer_ + index, input, room);
        transform(buffer_);
        for (i = room; i + 63 < length; i += 64) transform(input + i);
        index = 0;
    }
    std::memcpy(buffer_ + index, input + i, length - i);
}

void MD5::update(FILE* stream) {
    if (!stream) return;
    uint8_t chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) update(chunk, n);
}

void MD5::finalize() {
    // Padding works on copies, so the running digest can take more bytes later.
    const uint32_t savedState[4] = {state_[0], state_[1], state_[2], state_[3]};
    const uint32_t savedCount[2] = {count_[0], count_[1]};
    uint8_t savedBuffer[64];
    std::memcpy(savedBuffer, buffer_, sizeof buffer_);

    uint8_t bits[8];
    // Encoded before padding, because update adds the padding to count_ as well.
    storeLittleEndian(bits, count_[0]);
    storeLittleEndian(bits + 4, count_[1]);
    const size_t index = (count_[0] >> 3) & 0x3f;
    // Pads to 56 modulo 64, leaving room for the 8 length bytes: 6 waiting bytes take 50, while 60
    // take 60 and run into a second block. At least 1 and at most 64 are added, which kPadding
    // covers.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    static const uint8_t kPadding[64] = {0x80};
    update(kPadding, padLength);
    update(bits, 8);
    for (int i = 0; i < 4; ++i) storeLittleEndian(digest_ + 4 * i, state_[i]);

    std::memcpy(state_, savedState, sizeof state_);
    std::memcpy(count_, savedCount, sizeof count_);
    std::memcpy(buffer_, savedBuffer, sizeof buffer_);
    // Set after the two update calls, which clear it.
    finalized_ = true;
}

const uint8_t* MD5::digest() {
    if (!finalized_) finalize();
    // Points into this object, so a later reset or new digest overwrites what it shows.
    return digest_;
}

std::string MD5::toString() {
    return bytesToHexString(digest(), sizeof digest_);
}

std::string MD5::bytesToHexString(const void* data, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    if (!data) return out;
    out.reserve(length * 2);
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        // High half first: 0xaf becomes "af".
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0f]);
    }
    return out;
}

}  // namespace kestrel
