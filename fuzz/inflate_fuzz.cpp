// gzip, zlib and WRZ containers arrive inside downloaded images and files.
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "tests/wren/platform/ImageFixtures.h"
#include "wren/base/ZipUtils.h"

namespace {

void touch(unsigned char* out, int64_t length) {
    if (out && length > 0) {
        volatile unsigned char sink = out[length - 1];
        (void)sink;
    }
    std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wren::ZipUtils;
    const auto length = int64_t(size);
    unsigned char* out = nullptr;
    if (isWRZBuffer(data, length)) {
        const int32_t n = inflateWRZBuffer(data, length, &out);
        touch(out, n);
    }
    // Whatever the wrapper, the stream is also tried as zlib or gzip, from a hint that
    // makes the output grow several times.
    const int64_t n = inflateMemoryWithHint(data, length, &out, 16);
    touch(out, n);
    const int64_t limited = inflateMemoryWithLimit(data, length, &out, 64, 4096);
    if (limited > 4096) std::abort();
    touch(out, limited);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    using namespace wren::test;
    Bytes text;
    for (int i = 0; i < 600; ++i) text.push_back(uint8_t("a compressible sentence. "[i % 25]));
    seeds.add("zlib", zlibBytes(text));
    seeds.add("gzip", gzipBytes(text));
    seeds.add("wrz", wrzBytes(text));
    seeds.add("wrz-enciphered", wrzBytes(text, "WRZp"));
    seeds.add("zlib-stored", deflateBytes(Bytes(40, 7), 15, 0));
}
