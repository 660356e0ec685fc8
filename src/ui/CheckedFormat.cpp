#include "src/ui/CheckedFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// At most `limit` bytes of the text, no character split.
std::string cutToLimit(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    size_t end = limit;
    // A continuation byte at the cut belongs to a character that would be split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads at most two digits at `i`; false when a third follows.
bool skipShortNumber(std::string_view format, size_t& i) {
    size_t digits = 0;
    while (i < format.size() && isDigit(format[i])) {
        ++i;
        if (++digits > 2) return false;
    }
    return true;
}

template <typename T>
void appendDecimal(std::string& out, T value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Appends one conversion of `arg`; false when the argument is not of its kind.
bool appendConversion(std::string& out, std::string_view spec, char conversion, const FormatArg& arg) {
    using Kind = FormatArg::Kind;
    switch (conversion) {
    case 'd':
    case 'u':
        if (arg.kind() == Kind::Signed) {
            appendDecimal(out, arg.asSigned());
        } else if (arg.kind() == Kind::Unsigned) {
            appendDecimal(out, arg.asUnsigned());
        } else {
            return false;
        }
        return true;
    case 's':
        if (arg.kind() != Kind::Text) return false;
        out.append(arg.asText());
        return true;
    default: {
        double value = 0.0;
        if (arg.kind() == Kind::Real) {
            value = arg.asReal();
        } else if (arg.kind() == Kind::Signed) {
            value = static_cast<double>(arg.asSigned());
        } else if (arg.kind() == Kind::Unsigned) {
            value = static_cast<double>(arg.asUnsigned());
        } else {
            return false;
        }
        // The spec holds only flags, two-digit numbers and the conversion, checked
        // before it gets here; longer results are cut anyway.
        char format[16];
        format[0] = '%';
        spec.copy(format + 1, spec.size());
        format[spec.size() + 1] = '\0';
        char buffer[kCheckedFormatBytes + 1];
        const int written = std::snprintf(buffer, sizeof buffer, format, value);
        if (written < 0) return false;
        out.append(buffer, std::min(static_cast<size_t>(written), sizeof buffer - 1));
        return true;
    }
    }
}

}  // namespace

std::string formatChecked(std::string_view format, std::initializer_list<FormatArg> args, size_t limit) {
    limit = std::min(limit, kCheckedFormatBytes);
    std::string out;
    out.reserve(std::min(format.size() + 16, limit + 1));
    const FormatArg* next = args.begin();
    size_t i = 0;
    bool ok = true;
    while (ok && i < format.size()) {
        const size_t percent = format.find('%', i);
        out.append(format.substr(i, percent == std::string_view::npos ? std::string_view::npos : percent - i));
        if (out.size() > kCheckedFormatBytes + 1) out.resize(kCheckedFormatBytes + 1);
        if (percent == std::string_view::npos) break;
        i = percent + 1;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const size_t specStart = i;
        while (i < format.size() && isFlag(format[i])) ++i;
        const bool plain = i == specStart;
        ok = skipShortNumber(format, i);
        if (ok && i < format.size() && format[i] == '.') {
            ++i;
            ok = skipShortNumber(format, i);
        }
        if (!ok || i >= format.size()) {
            ok = false;
            break;
        }
        const char conversion = format[i++];
        const bool decorated = !plain || i - specStart > 1;
        switch (conversion) {
        case 'd':
        case 'u':
        case 's':
            ok = !decorated;
            break;
        case 'f':
        case 'e':
        case 'g':
            // Flags may repeat; at most five kinds exist, so a longer run is refused
            // to keep the spec within its buffer.
            ok = i - specStart <= 12;
            break;
        default:
            ok = false;
        }
        if (!ok || next == args.end()) {
            ok = false;
            break;
        }
        ok = appendConversion(out, format.substr(specStart, i - specStart), conversion, *next++);
        // Past the limit nothing more shows (one byte more tells whether the last
        // character fits), however long a text argument; the rest is still checked.
        if (out.size() > kCheckedFormatBytes + 1) out.resize(kCheckedFormatBytes + 1);
    }
    if (!ok || next != args.end()) return cutToLimit(format, limit);
    return cutToLimit(out, limit);
}
