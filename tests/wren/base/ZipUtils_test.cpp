/*
 * Checks recognition of gzip and WRZ containers and the functions that inflate them. Fixtures
 * build compressed streams from a known byte pattern, and the tests inflate them and compare
 * length and content. Damaged, truncated or oversized input must fail and leave the output pointer
 * null. The failure value differs: inflateWRZBuffer returns -1, the inflateMemory functions return
 * 0. On success the caller owns the buffer and frees it with std::free.
 */
#include "wren/base/ZipUtils.h"

#include "tests/wren/platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace wren {
namespace {

using test::Bytes;

// The low byte of i * 7 repeats every 256 bytes, so the shifted term is mixed in to make
// neighbouring 512-byte blocks differ: byte 0 is 0 and byte 512 is 1. Blocks that are swapped or
// repeated by mistake therefore show up in the comparison.
Bytes patterned(size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = uint8_t((i * 7) ^ (i >> 9));
    return b;
}

// Frees what the inflate functions hand out.
struct Owned {
    unsigned char* p = nullptr;
    ~Owned() { std::free(p); }
};

TEST(ZipUtilsTest, RecognisesContainersByTheirFirstBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool gzip;
        bool wrz;
    };
    // 16 bytes is the shortest WRZ buffer that is accepted, and the same header in 15 bytes is
    // refused. The gzip check needs only its two magic bytes.
    Bytes wrz16(16, 0);
    test::putText(wrz16, 0, "WRZ!");
    Bytes wrz15(15, 0);
    test::putText(wrz15, 0, "WRZ!");
    Bytes wrzp(16, 0);
    test::putText(wrzp, 0, "WRZp");
    Bytes wrzx(16, 0);
    test::putText(wrzx, 0, "WRZx");
    const Case cases[] = {
        {"gzip magic", {0x1F, 0x8B}, true, false},
        {"one byte of gzip magic", {0x1F}, false, false},
        {"wrong second byte", {0x1F, 0x8C, 0, 0}, false, false},
        {"plain WRZ of 16 bytes", wrz16, false, true},
        {"WRZ of 15 bytes", wrz15, false, false},
        {"enciphered WRZ", wrzp, false, true},
        {"unknown fourth byte", wrzx, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZipUtils::isGZipBuffer(c.bytes.data(), int64_t(c.bytes.size())), c.gzip);
        EXPECT_EQ(ZipUtils::isWRZBuffer(c.bytes.data(), int64_t(c.bytes.size())), c.wrz);
    }
    // The lengths would be sufficient, so it is the null pointer alone that is refused here.
    EXPECT_FALSE(ZipUtils::isGZipBuffer(nullptr, 2));
    EXPECT_FALSE(ZipUtils::isWRZBuffer(nullptr, 16));
}

TEST(ZipUtilsTest, WrzRoundTripAndRefusedHeaders) {
    const Bytes payload = patterned(5000);
    struct Case {
        const char* name;
        Bytes container;
        bool ok;
    };
    Bytes truncated = test::wrzBytes(payload);
    // Only the end of the stream is cut off. The header stays intact and still announces the full
    // size.
    truncated.resize(truncated.size() - 20);
    const Case cases[] = {
        {"version 0", test::wrzBytes(payload, "WRZ!", 0, 0), true},
        {"version 2", test::wrzBytes(payload, "WRZ!", 0, 2), true},
        {"version 3", test::wrzBytes(payload, "WRZ!", 0, 3), false},
        {"compression type 1", test::wrzBytes(payload, "WRZ!", 1, 0), false},
        {"enciphered", test::wrzBytes(payload, "WRZp", 0, 0), false},
        {"announces more than the stream holds", test::wrzBytes(payload, "WRZ!", 0, 0, 6000), false},
        {"announces less than the stream holds", test::wrzBytes(payload, "WRZ!", 0, 0, 4000), false},
        {"announces an implausible size", test::wrzBytes(payload, "WRZ!", 0, 0, 0x7FFFFFFF), false},
        {"announces nothing", test::wrzBytes(payload, "WRZ!", 0, 0, 0), false},
        {"stream cut short", truncated, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Its destructor passes p to std::free, so the call below has to replace the placeholder
        // address on success as well as on failure.
        Owned out;
        out.p = reinterpret_cast<unsigned char*>(1);  // must be cleared on failure
        const int32_t n = ZipUtils::inflateWRZBuffer(c.container.data(), int64_t(c.container.size()), &out.p);
        if (c.ok) {
            ASSERT_EQ(n, int32_t(payload.size()));
            ASSERT_NE(out.p, nullptr);
            EXPECT_EQ(Bytes(out.p, out.p + n), payload);
        } else {
            // Recognition and inflation are separate: "WRZp" passes isWRZBuffer in the test above,
            // yet inflating it here fails.
            EXPECT_EQ(n, -1);
            EXPECT_EQ(out.p, nullptr);
        }
    }
}

TEST(ZipUtilsTest, InflatesGzipAndZlibStreamsGrowingFromTheHint) {
    // 1 MB: starts at 256 KB and doubles twice; the result is exactly the inflated size.
    const Bytes megabyte = patterned(1 << 20);
    // Both wrappers go through the same function, which has to tell gzip from zlib without help
    // from the caller.
    for (const Bytes& stream : {test::gzipBytes(megabyte), test::zlibBytes(megabyte)}) {
        Owned out;
        const int64_t n = ZipUtils::inflateMemory(stream.data(), int64_t(stream.size()), &out.p);
        ASSERT_EQ(n, int64_t(megabyte.size()));
        EXPECT_EQ(Bytes(out.p, out.p + n), megabyte);
    }
    // A one-byte hint grows all the way.
    const Bytes small = patterned(3000);
    const Bytes gz = test::gzipBytes(small);
    Owned out;
    // One byte cannot hold the 3000 bytes of output, so the buffer must grow repeatedly. The
    // returned length counts the inflated bytes, not the capacity reached.
    const int64_t n = ZipUtils::inflateMemoryWithHint(gz.data(), int64_t(gz.size()), &out.p, 1);
    ASSERT_EQ(n, int64_t(small.size()));
    EXPECT_EQ(Bytes(out.p, out.p + n), small);
}

TEST(ZipUtilsTest, DamagedTruncatedOrOversizeStreamsFailWithNullOutput) {
    const Bytes payload = patterned(300000);
    const Bytes gz = test::gzipBytes(payload);
    Bytes cut(gz.begin(), gz.begin() + gz.size() / 2);
    Bytes corrupt = gz;
    // The damage starts beyond the ten fixed bytes of a gzip header, so the magic bytes remain
    // valid and the error must be found while inflating.
    for (size_t i = 20; i < 60; ++i) corrupt[i] ^= 0xA5;
    // The two magic bytes are right, but the third names compression method 1, whereas gzip uses 8
    // for deflate.
    const Bytes garbage = {0x1F, 0x8B, 1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes zeros(1 << 20, 0);
    // A megabyte of zeros compresses to a very small stream. The input size gives no warning, and
    // only the 512 KB limit stops the output, which would be twice as large.
    const Bytes bomb = test::gzipBytes(zeros);

    struct Case {
        const char* name;
        const Bytes* in;
        int64_t limit;
    };
    const Case cases[] = {
        {"cut in the middle of the stream", &cut, ZipUtils::kMaxInflatedLength},
        {"corrupted stream", &corrupt, ZipUtils::kMaxInflatedLength},
        {"not a stream", &garbage, ZipUtils::kMaxInflatedLength},
        {"grows past the limit", &bomb, 512 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A raw pointer is used instead of Owned because this placeholder address must never reach
        // std::free if the check fails.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateMemoryWithLimit(c.in->data(), int64_t(c.in->size()), &out,
                                                   ZipUtils::kDefaultInflateHint, c.limit),
                  0);
        EXPECT_EQ(out, nullptr);
    }
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(nullptr, 10, &out), 0);
    EXPECT_EQ(ZipUtils::inflateMemory(garbage.data(), 0, &out), 0);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace wren
