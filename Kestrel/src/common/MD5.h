#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kestrel {

// MD5 digests (RFC 1321) of texts, memory blocks and C-library streams, as 16 raw
// bytes or 32 lower-case hexadecimal digits.
class MD5 {
public:
    MD5() { reset(); }
    MD5(const void* data, size_t length);
    explicit MD5(const std::string& text);

    void reset();

    void update(const void* data, size_t length);
    void update(const std::string& text) { update(text.data(), text.size()); }
    // Everything the stream delivers from its current position to its end; a
    // null stream feeds nothing.
    void update(FILE* stream);

    // The 16 digest bytes of everything fed so far; computed once after the last
    // update. More bytes may still be fed afterwards.
    const uint8_t* digest();
    std::string toString();

    static std::string bytesToHexString(const void* data, size_t length);

private:
    void transform(const uint8_t block[64]);
    void finalize();

    uint32_t state_[4];
    uint32_t count_[2];  // bits fed so far, low word first
    uint8_t buffer_[64];
    uint8_t digest_[16];
    bool finalized_;
};

}  // namespace kestrel
