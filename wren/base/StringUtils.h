#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wren {

// Strict conversion: malformed input, encoded surrogates and unpaired
// surrogates fail. An empty input gives an empty output and true.
// On failure the output is left as it was.
bool utf8ToUtf16(const std::string& utf8, std::u16string& utf16);
// A leading byte-order mark is dropped; a byte-swapped one (0xFFFE) means the
// whole text is swapped first. On failure the output is emptied.
bool utf16ToUtf8(const std::u16string& utf16, std::string& utf8);

// Number of characters; 0 for an empty text and for any text that is not
// legal UTF-8 throughout.
int32_t utf8CharacterCount(const std::string& utf8);
// A byte that continues a character rather than starting one.
inline bool isUtf8ContinuationByte(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The Unicode White_Space set within the basic multilingual plane.
bool isUnicodeSpace(char16_t unit);
// CJK ideographs, kana, bopomofo, Hangul syllables and their punctuation blocks.
bool isCJKUnicode(char16_t unit);

// Erases the white space that ends the text; leading and inner spaces stay.
void trimTrailingSpaces(std::vector<char16_t>& units);
// Index of the last unit different from `unit`, or -1.
int32_t lastIndexNotChar(const std::vector<char16_t>& units, char16_t unit);

} // namespace wren
