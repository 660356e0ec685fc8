#include "wren/base/StringUtils.h"

#include "wren/base/UnicodeConversion.h"

#include <vector>

namespace wren {

bool utf8ToUtf16(const std::string& utf8, std::u16string& utf16)
{
    if (utf8.empty()) {
        utf16.clear();
        return true;
    }
    // One unit per input byte always suffices, plus the terminating zero.
    std::vector<char16_t> buffer(utf8.size() + 1, 0);
    char* cursor = reinterpret_cast<char*>(buffer.data());
    const char* errorPosition = nullptr;
    if (!utf8ToWide(2, utf8, &cursor, &errorPosition)) {
        return false;
    }
    // Units up to the first zero, as a C string would end there.
    utf16.assign(buffer.data());
    return true;
}

bool utf16ToUtf8(const std::u16string& utf16, std::string& utf8)
{
    if (utf16.empty()) {
        utf8.clear();
        return true;
    }
    return utf16ToUtf8String(utf16, utf8);
}

int32_t utf8CharacterCount(const std::string& utf8)
{
    return utf8StringLength(reinterpret_cast<const uint8_t*>(utf8.c_str()));
}

bool isUnicodeSpace(char16_t unit)
{
    return (unit >= 0x0009 && unit <= 0x000D) || unit == 0x0020 || unit == 0x0085 || unit == 0x00A0
        || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029
        || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

bool isCJKUnicode(char16_t unit)
{
    return (unit >= 0x2E80 && unit <= 0x2FDF) // radicals, Kangxi radicals
        || (unit >= 0x2FF0 && unit <= 0x30FF) // description characters, punctuation, kana
        || (unit >= 0x3100 && unit <= 0x31BF) // bopomofo, Hangul compatibility jamo, kanbun
        || (unit >= 0x31C0 && unit <= 0x4DFF) // strokes, extension A, hexagrams
        || (unit >= 0x4E00 && unit <= 0x9FBF) // unified ideographs
        || (unit >= 0xAC00 && unit <= 0xD7AF) // Hangul syllables
        || (unit >= 0xF900 && unit <= 0xFAFF) // compatibility ideographs
        || (unit >= 0xFE30 && unit <= 0xFE4F); // compatibility forms
}

void trimTrailingSpaces(std::vector<char16_t>& units)
{
    size_t keep = units.size();
    while (keep > 0 && isUnicodeSpace(units[keep - 1])) {
        --keep;
    }
    units.resize(keep);
}

int32_t lastIndexNotChar(const std::vector<char16_t>& units, char16_t unit)
{
    for (size_t i = units.size(); i > 0; --i) {
        if (units[i - 1] != unit) {
            return static_cast<int32_t>(i - 1);
        }
    }
    return -1;
}

} // namespace wren
