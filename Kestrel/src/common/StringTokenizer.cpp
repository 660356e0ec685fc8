/*
 * Walks a private copy of the text with one position shared by both methods, each storing its
 * piece in token_. A call that returns false leaves the previous token in place.
 */
#include "Kestrel/src/common/StringTokenizer.h"

namespace kestrel {

bool StringTokenizer::nextField(const char* delimiters) {
    const size_t length = source_.size();
    if (position_ >= length) {
        position_ = length;
        return false;
    }
    const size_t p = source_.find_first_of(delimiters ? delimiters : "", position_);
    if (p != std::string::npos) {
        token_ = source_.substr(position_, p - position_);
        // Steps past the delimiter, so "a,,b" yields an empty middle piece.
        position_ = p + 1;
        return true;
    }
    token_ = source_.substr(position_);
    position_ = length + 1;
    return true;
}

bool StringTokenizer::nextToken(const char* delimiters) {
    const char* set = delimiters ? delimiters : "";
    const size_t length = source_.size();
    const size_t start = position_ < length ? source_.find_first_not_of(set, position_) : std::string::npos;
    if (start == std::string::npos) {
        position_ = length;
        return false;
    }
    const size_t end = source_.find_first_of(set, start + 1);
    if (end == std::string::npos) {
        token_ = source_.substr(start);
        position_ = length;
    } else {
        token_ = source_.substr(start, end - start);
        // Stays on the delimiter: after nextToken() on "a,b", nextField() with the same set first
        // returns an empty piece.
        position_ = end;
    }
    return true;
}

}  // namespace kestrel
