// Every text of a downloaded file (labels, layouts, language files) is converted between
// UTF-8 and UTF-16 on its way to the screen.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "wren/base/StringUtils.h"
#include "wren/base/UnicodeConversion.h"

// Runs the input through the UTF converters twice, as UTF-8 bytes and as little-endian UTF-16
// units. A text that converts to UTF-16 must convert back, or the run aborts. The other calls have
// their results ignored: they just have to stay within the buffers and end pointers they get.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wren;
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    std::u16string utf16;
    if (utf8ToUtf16(utf8, utf16)) {
        std::string back;
        if (!utf16ToUtf8(utf16, back)) std::abort();  // what was read must convert back
    }
    utf8CharacterCount(utf8);
    utf8StringLength(reinterpret_cast<const uint8_t*>(utf8.c_str()));
    const uint8_t* cursor = data;
    isLegalUtf8String(&cursor, data + size);

    // The same bytes taken as UTF-16 units, both ways round.
    std::u16string units(size / 2, u'\0');
    // The low byte comes first, so 3D D8 gives 0xD83D; size / 2 leaves out an odd last byte.
    for (size_t i = 0; i < units.size(); ++i) units[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    std::string fromUnits;
    utf16ToUtf8(units, fromUnits);
    std::vector<char16_t> trimmed(units.begin(), units.end());
    trimTrailingSpaces(trimmed);

    for (ConversionFlags flags : {ConversionFlags::Strict, ConversionFlags::Lenient}) {
        std::vector<char32_t> wide(size + 1);
        const uint8_t* source = data;
        char32_t* target = wide.data();
        convertUtf8ToUtf32(&source, data + size, &target, wide.data() + wide.size(), flags);
        // A unit needs at most three bytes, and a surrogate pair four for its two units; the extra
        // byte keeps the buffer non-empty.
        std::vector<uint8_t> narrow(units.size() * 3 + 1);
        const char16_t* from = units.data();
        uint8_t* to = narrow.data();
        convertUtf16ToUtf8(&from, units.data() + units.size(), &to, narrow.data() + narrow.size(), flags);
    }
    for (int width : {1, 2, 4}) {
        std::vector<char> out(size * 4 + 4);
        char* at = out.data();
        const char* error = nullptr;
        utf8ToWide(width, utf8, &at, &error);
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("ascii", std::string("plain text  "));
    seeds.add("mixed", std::string("caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 end"));
    seeds.add("bom-utf16", std::string("\xFF\xFE" "a\0b\0", 6));
    // As units: the pair D83D DE00, then a high surrogate with no partner.
    seeds.add("surrogates", std::string("\x3D\xD8\x00\xDE\x00\xD8", 6));
    // A sequence cut short, an overlong zero and an encoded surrogate.
    seeds.add("broken", std::string("\xE4\xB8 \xC0\x80 \xED\xA0\x80"));
}
