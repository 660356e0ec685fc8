#pragma once

#include <string>
#include <utility>

namespace kestrel {

// Splits a copy of a text into pieces at any of a set of delimiter characters.
class StringTokenizer {
public:
    explicit StringTokenizer(std::string source) : source_(std::move(source)) {}

    // The piece up to the next delimiter; adjacent delimiters give empty pieces,
    // but a trailing delimiter gives no final empty piece. False at the end.
    bool nextField(const char* delimiters);
    // The next run of non-delimiters, skipping delimiters. False at the end.
    bool nextToken(const char* delimiters);

    const std::string& token() const { return token_; }
    size_t position() const { return position_; }

private:
    size_t position_ = 0;
    std::string token_;
    std::string source_;
};

}  // namespace kestrel
