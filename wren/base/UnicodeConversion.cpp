/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and checks that UTF-8 is well formed. Both UTF-8
 * decoders share one loop that measures a sequence from its lead byte, checks it, decodes it and
 * hands the code point to a writer for the target width. The pointer-based converters move the
 * caller's source and target pointers past what was completed, so after a failure the source
 * pointer rests on the sequence that stopped the work. The two string functions at the end wrap
 * them with strict flags, size the target limits for the worst case and turn the result into a
 * bool. No state is kept between calls.
 */
#include "wren/base/UnicodeConversion.h"

#include <cstring>
#include <vector>

namespace wren {

namespace {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxLegalUtf32 = 0x10FFFF;
constexpr char32_t kSurrogateHighStart = 0xD800;
constexpr char32_t kSurrogateHighEnd = 0xDBFF;
constexpr char32_t kSurrogateLowStart = 0xDC00;
constexpr char32_t kSurrogateLowEnd = 0xDFFF;

// Number of continuation bytes announced by a lead byte. 0x80-0xBF are not
// lead bytes at all; the legality test rejects them. The 5- and 6-byte forms
// are counted so that their length is skipped consistently, but never legal.
int trailingBytes(uint8_t lead)
{
    if (lead < 0xC0) {
        return 0;
    }
    if (lead < 0xE0) {
        return 1;
    }
    if (lead < 0xF0) {
        return 2;
    }
    if (lead < 0xF8) {
        return 3;
    }
    if (lead < 0xFC) {
        return 4;
    }
    return 5;
}

// Subtracted after summing the raw bytes of a sequence to remove the lead
// and continuation markers in one step.
constexpr char32_t kUtf8Offsets[6] = {0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080,
    0x82082080};

// Indexed by the total byte count of the encoded character, not by its number of continuation
// bytes as kUtf8Offsets is. One-byte characters carry no marker, so their entry is zero.
constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

// Relies on the caller having checked the sequence, as it masks nothing. For C3 A9 the sum is
// (0xC3 << 6) + 0xA9 = 0x3169, and subtracting 0x3080 leaves 0xE9.
char32_t decodeSequence(const uint8_t* source, int extra)
{
    char32_t ch = 0;
    for (int i = 0; i <= extra; ++i) {
        ch <<= 6;
        ch += source[i];
    }
    return ch - kUtf8Offsets[extra];
}

// UTF-8 to code points, written through `put` (which returns false when the
// target is full). Shared by the UTF-16 and UTF-32 conversions.
template <typename Put>
ConversionResult decodeUtf8(const uint8_t** sourceStart, const uint8_t* sourceEnd, ConversionFlags flags,
    Put put)
{
    const uint8_t* source = *sourceStart;
    ConversionResult result = ConversionResult::Ok;
    while (source < sourceEnd) {
        const int extra = trailingBytes(*source);
        // Tested before the legality check, which reads the continuation bytes and would otherwise
        // run past sourceEnd. With one byte left and extra = 1, the sequence is reported as cut
        // short rather than illegal.
        if (extra >= sourceEnd - source) {
            result = ConversionResult::SourceExhausted;
            break;
        }
        if (!isLegalUtf8Sequence(source, extra + 1)) {
            result = ConversionResult::SourceIllegal;
            break;
        }
        char32_t ch = decodeSequence(source, extra);
        if ((ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd) || ch > kMaxLegalUtf32) {
            if (flags == ConversionFlags::Strict) {
                result = ConversionResult::SourceIllegal;
                break;
            }
            ch = kReplacementChar;
        }
        if (!put(ch)) {
            result = ConversionResult::TargetExhausted;
            break;
        }
        // Advanced only after put has accepted the character, so every break above leaves source
        // at the start of the unfinished sequence.
        source += extra + 1;
    }
    *sourceStart = source;
    return result;
}

} // namespace

// Trusts the caller that length was derived from the lead byte and that this many bytes are
// readable. The second byte is tested apart from the later ones because its allowed range depends
// on the lead.
bool isLegalUtf8Sequence(const uint8_t* source, int length)
{
    if (length < 1 || length > 4) {
        return false;
    }
    const uint8_t lead = source[0];
    // Continuation bytes from the last one back to the second.
    for (int i = length - 1; i >= 2; --i) {
        if (source[i] < 0x80 || source[i] > 0xBF) {
            return false;
        }
    }
    if (length >= 2) {
        const uint8_t second = source[1];
        // Upper bound shared by all leads; the cases below narrow it or add the lower bound.
        if (second > 0xBF) {
            return false;
        }
        switch (lead) {
        case 0xE0: // overlong three-byte forms
            if (second < 0xA0) {
                return false;
            }
            break;
        case 0xED: // encoded surrogates
            if (second > 0x9F || second < 0x80) {
                return false;
            }
            break;
        case 0xF0: // overlong four-byte forms
            if (second < 0x90) {
                return false;
            }
            break;
        case 0xF4: // beyond U+10FFFF
            if (second > 0x8F || second < 0x80) {
                return false;
            }
            break;
        default:
            if (second < 0x80) {
                return false;
            }
        }
    }
    // Rejects continuation bytes standing as leads, and also C0 and C1, whose two-byte forms reach
    // no further than 0x7F (C1 BF) and so are overlong.
    if (lead >= 0x80 && lead < 0xC2) {
        return false;
    }
    return lead <= 0xF4;
}

// Moves *source over each legal sequence, so on false it points at the first bad or truncated one;
// utf8ToWide derives its error position from that.
bool isLegalUtf8String(const uint8_t** source, const uint8_t* sourceEnd)
{
    while (*source != sourceEnd) {
        const int length = trailingBytes(**source) + 1;
        if (length > sourceEnd - *source || !isLegalUtf8Sequence(*source, length)) {
            return false;
        }
        *source += length;
    }
    return true;
}

// Counts code points up to the first zero byte, so text must be zero-terminated. One bad sequence
// discards the whole count instead of returning the part counted so far.
int utf8StringLength(const uint8_t* text)
{
    const uint8_t* cursor = text;
    const uint8_t* end = text + std::strlen(reinterpret_cast<const char*>(text));
    int count = 0;
    while (cursor < end) {
        const int length = trailingBytes(*cursor) + 1;
        if (length > end - cursor || !isLegalUtf8Sequence(cursor, length)) {
            return 0;
        }
        cursor += length;
        ++count;
    }
    return count;
}

ConversionResult convertUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
    char16_t** targetStart, char16_t* targetEnd, ConversionFlags flags)
{
    char16_t* target = *targetStart;
    const ConversionResult result = decodeUtf8(sourceStart, sourceEnd, flags, [&](char32_t ch) {
        if (ch <= kMaxBmp) {
            if (target >= targetEnd) {
                return false;
            }
            *target++ = static_cast<char16_t>(ch);
            return true;
        }
        // Both halves must fit before either is written, so a full target does not end in half a
        // pair.
        if (targetEnd - target < 2) {
            return false;
        }
        // The remaining 20 bits are split into two tens. U+1F600 becomes 0xF600, giving 0xD800 +
        // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        ch -= 0x10000;
        *target++ = static_cast<char16_t>((ch >> 10) + kSurrogateHighStart);
        *target++ = static_cast<char16_t>((ch & 0x3FF) + kSurrogateLowStart);
        return true;
    });
    *targetStart = target;
    return result;
}

ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
    char32_t** targetStart, char32_t* targetEnd, ConversionFlags flags)
{
    char32_t* target = *targetStart;
    const ConversionResult result = decodeUtf8(sourceStart, sourceEnd, flags, [&](char32_t ch) {
        if (target >= targetEnd) {
            return false;
        }
        *target++ = ch;
        return true;
    });
    *targetStart = target;
    return result;
}

ConversionResult convertUtf16ToUtf8(const char16_t** sourceStart, const char16_t* sourceEnd,
    uint8_t** targetStart, uint8_t* targetEnd, ConversionFlags flags)
{
    const char16_t* source = *sourceStart;
    uint8_t* target = *targetStart;
    ConversionResult result = ConversionResult::Ok;
    while (source < sourceEnd) {
        // Remembered because source moves on before the character is known to be valid and to fit;
        // each failure path goes back to it.
        const char16_t* sequenceStart = source;
        char32_t ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd) {
            if (source >= sourceEnd) {
                // The low half may still be coming.
                source = sequenceStart;
                result = ConversionResult::SourceExhausted;
                break;
            }
            const char32_t low = *source;
            if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd) {
                // Inverse of the split in convertUtf8ToUtf16: D83D DE00 gives (0x3D << 10) + 0x200
                // + 0x10000 = 0x1F600. When the next unit is not a low half and the flags are not
                // strict, the lone high half is encoded as it stands and the next unit is read on
                // its own.
                ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                ++source;
            } else if (flags == ConversionFlags::Strict) {
                source = sequenceStart;
                result = ConversionResult::SourceIllegal;
                break;
            }
        } else if (flags == ConversionFlags::Strict && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd) {
            source = sequenceStart;
            result = ConversionResult::SourceIllegal;
            break;
        }

        int bytes;
        if (ch < 0x80) {
            bytes = 1;
        } else if (ch < 0x800) {
            bytes = 2;
        } else if (ch < 0x10000) {
            bytes = 3;
        } else {
            bytes = 4;
        }
        // Checked for the whole character up front, so the target is not left with a partial
        // sequence.
        if (targetEnd - target < bytes) {
            source = sequenceStart;
            result = ConversionResult::TargetExhausted;
            break;
        }
        // The bytes are filled from last to first, because the low six bits of ch belong to the
        // last one. U+20AC yields AC, then 82, and the remaining 2 joins the mark E0 as E2. Target
        // ends up back at the first byte, hence the second addition after the loop.
        target += bytes;
        for (int i = bytes - 1; i >= 1; --i) {
            *--target = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
        }
        *--target = static_cast<uint8_t>(ch | kFirstByteMark[bytes]);
        target += bytes;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// The buffer at *outCursor must have room for utf8.size() units of unitWidth bytes and be aligned
// for them. *outCursor moves past the output only on success, though a failed conversion may
// already have written units there. A width other than 1, 2 or 4 returns false without setting
// *errorPosition.
bool utf8ToWide(int unitWidth, const std::string& utf8, char** outCursor, const char** errorPosition)
{
    const auto* begin = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto* end = begin + utf8.size();
    const uint8_t* cursor = begin;
    ConversionResult result = ConversionResult::Ok;

    // Every code point takes at least one byte of UTF-8, and at most two
    // UTF-16 units only when it took four bytes, so utf8.size() units always
    // suffice.
    if (unitWidth == 1) {
        if (!isLegalUtf8String(&cursor, end)) {
            *errorPosition = utf8.data() + (cursor - begin);
            return false;
        }
        std::memcpy(*outCursor, utf8.data(), utf8.size());
        *outCursor += utf8.size();
        return true;
    }
    if (unitWidth == 2) {
        auto* target = reinterpret_cast<char16_t*>(*outCursor);
        result = convertUtf8ToUtf16(&cursor, end, &target, target + utf8.size(), ConversionFlags::Strict);
        if (result == ConversionResult::Ok) {
            *outCursor = reinterpret_cast<char*>(target);
        }
    } else if (unitWidth == 4) {
        auto* target = reinterpret_cast<char32_t*>(*outCursor);
        result = convertUtf8ToUtf32(&cursor, end, &target, target + utf8.size(), ConversionFlags::Strict);
        if (result == ConversionResult::Ok) {
            *outCursor = reinterpret_cast<char*>(target);
        }
    } else {
        return false;
    }
    if (result != ConversionResult::Ok) {
        *errorPosition = utf8.data() + (cursor - begin);
        return false;
    }
    return true;
}

bool utf16ToUtf8String(const std::u16string& utf16, std::string& utf8)
{
    // Returns before utf8 is touched; utf16ToUtf8 clears the output itself for this case.
    if (utf16.empty()) {
        return true;
    }

    const char16_t* source = utf16.data();
    const char16_t* sourceEnd = source + utf16.size();

    // A byte-swapped mark means the whole text arrived in the other byte order.
    std::u16string swapped;
    // Swapping turns the mark itself into 0xFEFF, which the next test then skips. The copy is
    // declared outside this block because source points into it until the conversion ends.
    if (*source == 0xFFFE) {
        swapped = utf16;
        for (char16_t& unit : swapped) {
            unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
        }
        source = swapped.data();
        sourceEnd = source + swapped.size();
    }
    if (*source == 0xFEFF) {
        ++source;
    }

    // Four bytes per unit is more than enough: a single unit needs at most three, and a surrogate
    // pair needs four for two units. The string is cut to the length actually written once the
    // conversion succeeds.
    utf8.resize(static_cast<size_t>(sourceEnd - source) * 4 + 1);
    auto* targetBegin = reinterpret_cast<uint8_t*>(utf8.data());
    uint8_t* target = targetBegin;
    const ConversionResult result =
        convertUtf16ToUtf8(&source, sourceEnd, &target, targetBegin + utf8.size(), ConversionFlags::Strict);
    if (result != ConversionResult::Ok) {
        // Drops both the oversized buffer and any text converted before the error.
        utf8.clear();
        return false;
    }
    utf8.resize(static_cast<size_t>(target - targetBegin));
    return true;
}

} // namespace wren
