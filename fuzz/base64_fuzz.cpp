// Base64 text arrives inside downloaded files (particle plists embed their textures).
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzTarget.h"
#include "wren/base/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char* out = nullptr;
    const size_t n = wren::base64Decode(data, size, &out);
    if (n > wren::base64DecodedCapacity(size)) std::abort();
    if (out && n > 0) {
        // Touching the last counted byte lets a memory checker catch a count larger than the
        // buffer; volatile keeps the read from being optimised away.
        volatile unsigned char sink = out[n - 1];
        (void)sink;
    }
    std::free(out);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("plain", std::string("aGVsbG8gd29ybGQ="));
    seeds.add("lines", std::string("aGVs\nbG8g\r\nd29y bGQ"));
    // Padding one short, then a single digit, whose six bits cannot fill a byte.
    seeds.add("lone", std::string("QQ=\nQ"));
}
