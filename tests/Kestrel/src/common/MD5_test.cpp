/*
 * Checks MD5 digests against published strings, with the input given at once, in pieces or through
 * a stdio stream. The suite table is shared: later tests take their expected digests from it by
 * index, so a row inserted before the ones they use would change what they compare against.
 */
#include "Kestrel/src/common/MD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

namespace kestrel {
namespace {

struct Vector {
    const char* text;
    const char* hex;
};

// RFC 1321, appendix A.5.
const Vector kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, RfcTestSuite) {
    for (const Vector& v : kRfcSuite) {
        EXPECT_EQ(MD5(std::string(v.text)).toString(), v.hex) << '"' << v.text << '"';
        // The pointer and length constructor has to agree with the string one, down to a length of
        // zero for the first row.
        EXPECT_EQ(MD5(v.text, std::strlen(v.text)).toString(), v.hex) << '"' << v.text << '"';
    }
}

TEST(MD5, FedInPiecesOfEverySize) {
    const std::string text = kRfcSuite[6].text;  // 80 bytes: crosses a block boundary
    for (size_t step = 1; step <= text.size(); ++step) {
        MD5 md5;
        // The last piece may be shorter than the step: with step 30 the 80 bytes go in as 30, 30
        // and 20.
        for (size_t at = 0; at < text.size(); at += step) md5.update(text.data() + at, std::min(step, text.size() - at));
        EXPECT_EQ(md5.toString(), kRfcSuite[6].hex) << "step " << step;
    }
}

TEST(MD5, DigestIsKeptAndFeedingMoreContinues) {
    MD5 md5("ab", 2);
    const uint8_t* first = md5.digest();
    EXPECT_EQ(MD5::bytesToHexString(first, 16), "187ef4436122d1cc2f40dc2b92f0eba0");
    const std::string once = md5.toString();
    EXPECT_EQ(md5.toString(), once);
    // Compares addresses, not bytes: asking again has to return the same buffer.
    EXPECT_EQ(md5.digest(), first);

    // Reading the digest must not disturb the running state, so "ab" followed by "c" still gives
    // the digest of "abc".
    md5.update(std::string("c"));
    EXPECT_EQ(md5.toString(), kRfcSuite[2].hex);
    md5.reset();
    EXPECT_EQ(md5.toString(), kRfcSuite[0].hex);
}

TEST(MD5, StreamFromItsCurrentPosition) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Longer than one read of the stream.
    std::string content;
    // 300 times 15 characters makes 4,500 bytes.
    for (int i = 0; i < 300; ++i) content += "message digest ";
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    MD5 whole;
    whole.update(f);
    EXPECT_EQ(whole.toString(), MD5(content).toString());

    // The first update left the stream at its end. Seeking to 8 skips "message ", and the digest
    // must cover only what follows.
    std::fseek(f, 8, SEEK_SET);
    MD5 tail;
    tail.update(f);
    EXPECT_EQ(tail.toString(), MD5(content.substr(8)).toString());
    std::fclose(f);

    MD5 none;
    // A null stream adds nothing, which leaves the digest of empty input.
    none.update(static_cast<FILE*>(nullptr));
    EXPECT_EQ(none.toString(), kRfcSuite[0].hex);
}

TEST(MD5, HexOfAnyBytes) {
    const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(MD5::bytesToHexString(bytes, sizeof bytes), "000fa0ff");
    EXPECT_EQ(MD5::bytesToHexString(bytes, 0), "");
}

}  // namespace
}  // namespace kestrel
