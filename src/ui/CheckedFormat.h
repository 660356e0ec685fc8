#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// One value for formatChecked. Texts are not copied: they must outlive the call.
class FormatArg {
public:
    enum class Kind : uint8_t { Signed, Unsigned, Real, Text };

    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T value) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Signed;
            signed_ = value;
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = value;
        }
    }
    template <typename T>
        requires std::is_floating_point_v<T>
    FormatArg(T value) : kind_(Kind::Real), real_(static_cast<double>(value)) {}
    // A null text is the empty text.
    FormatArg(const char* text) : kind_(Kind::Text), text_(text ? std::string_view(text) : std::string_view()) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}

    Kind kind() const { return kind_; }
    int64_t asSigned() const { return signed_; }
    uint64_t asUnsigned() const { return unsigned_; }
    double asReal() const { return real_; }
    std::string_view asText() const { return text_; }

private:
    Kind kind_;
    union {
        int64_t signed_;
        uint64_t unsigned_;
        double real_;
    };
    std::string_view text_;
};

// The longest text formatChecked gives, in bytes.
inline constexpr size_t kCheckedFormatBytes = 127;

// Fills a format that comes from outside the program (a translated text) with the
// arguments, but only when its conversions match them in number and kind: "%d" and
// "%u" take integers (each printed as its own value), "%s" a text, "%f", "%e" and
// "%g" (with flags, and a width and a precision of at most two digits) any number,
// and "%%" is a percent sign. Any other conversion, a missing or a left-over
// argument gives the format itself, every "%" as it stands. The result is cut to
// `limit` bytes (at most kCheckedFormatBytes) at a character boundary: a short line's
// buffer is smaller.
std::string formatChecked(std::string_view format, std::initializer_list<FormatArg> args,
                          size_t limit = kCheckedFormatBytes);
