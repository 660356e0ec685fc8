#pragma once

#include <cstdint>
#include <string>

namespace wren {

enum class ConversionResult {
    Ok = 0,
    SourceExhausted = 1, // a sequence is cut off at the end of the input
    TargetExhausted = 2, // no room in the output
    SourceIllegal = 3,
};

enum class ConversionFlags {
    Strict,
    // Unpaired surrogates and out-of-range values become U+FFFD (UTF-8 input)
    // or pass through (UTF-16 input) instead of failing.
    Lenient,
};

// Both cursors are advanced to where the conversion stopped; on failure the
// source cursor rests on the first unit of the offending sequence.
ConversionResult convertUtf16ToUtf8(const char16_t** sourceStart, const char16_t* sourceEnd,
    uint8_t** targetStart, uint8_t* targetEnd, ConversionFlags flags);
ConversionResult convertUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
    char16_t** targetStart, char16_t* targetEnd, ConversionFlags flags);
ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
    char32_t** targetStart, char32_t* targetEnd, ConversionFlags flags);

// Whether the length bytes at source form one legal (shortest-form,
// non-surrogate, <= U+10FFFF) UTF-8 sequence of 1 to 4 bytes.
bool isLegalUtf8Sequence(const uint8_t* source, int length);
// Advances the cursor sequence by sequence; on failure it stays on the first
// illegal or cut-off sequence.
bool isLegalUtf8String(const uint8_t** source, const uint8_t* sourceEnd);
// Number of sequences of a NUL-terminated text; 0 when it is empty or not
// legal UTF-8 throughout.
int utf8StringLength(const uint8_t* text);

// Converts legal UTF-8 to code units of the given width (1, 2 or 4 bytes).
// The output needs room for utf8.size() units; on success outCursor is
// advanced past the units written. On failure errorPosition points at the
// byte of utf8 where the conversion stopped.
bool utf8ToWide(int unitWidth, const std::string& utf8, char** outCursor, const char** errorPosition);

// Like utf16ToUtf8, but an empty input leaves the output untouched.
bool utf16ToUtf8String(const std::u16string& utf16, std::string& utf8);

} // namespace wren
