#include "Kestrel/src/common/HashString.h"

#include <cstring>

namespace kestrel {

namespace {

// Fifteen characters and a terminating zero form the 16-byte key block. Ids are
// compared across the whole system, so this must never change.
constexpr char kHashKey[16] = "5190347HVMQZ826";

uint32_t readLittleEndian(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void encipherWithBlock(uint32_t state[2], const uint8_t block[16]) {
    const uint32_t key[4] = {readLittleEndian(block), readLittleEndian(block + 4),
                             readLittleEndian(block + 8), readLittleEndian(block + 12)};
    xteaEncipher(state, key);
}

}  // namespace

void xteaEncipher(uint32_t v[2], const uint32_t key[4]) {
    constexpr uint32_t kDelta = 0x9E3779B9u;
    uint32_t y = v[0];
    uint32_t z = v[1];
    uint32_t sum = 0;
    for (int cycle = 0; cycle < 32; ++cycle) {
        y += (((z << 4) ^ (z >> 5)) + z) ^ (sum + key[sum & 3]);
        sum += kDelta;
        z += (((y << 4) ^ (y >> 5)) + y) ^ (sum + key[(sum >> 11) & 3]);
    }
    v[0] = y;
    v[1] = z;
}

uint32_t HashString::hash(const void* data, uint32_t elementSize, uint32_t count) {
    if (!data || elementSize == 0 || count == 0) return 0;
    const uint32_t n = elementSize * count;
    const auto* bytes = static_cast<const uint8_t*>(data);

    // Each block's bytes are added on top of the earlier sums, and the state runs
    // on from block to block.
    uint8_t block[16];
    std::memcpy(block, kHashKey, sizeof block);
    uint32_t state[2] = {0, 0};
    for (uint32_t i = 0; i < n; ++i) {
        block[i % 16] = static_cast<uint8_t>(block[i % 16] + bytes[i]);
        if (i % 16 == 15) encipherWithBlock(state, block);
    }
    if (n % 16 != 0) encipherWithBlock(state, block);
    return state[0] + state[1];
}

HashString::HashString(const std::string& text)
    : text_(text), id_(hash(text_.data(), 1, static_cast<uint32_t>(text_.size()))) {}

HashString::HashString(const char* text) {
    assign(text);
}

void HashString::assign(const char* text) {
    if (!text) return;
    text_ = text;
    id_ = hash(text_.data(), 1, static_cast<uint32_t>(text_.size()));
}

}  // namespace kestrel
