#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

// One XTEA block encipherment (32 cycles) of the two words of `v`, in place.
void xteaEncipher(uint32_t v[2], const uint32_t key[4]);

// A name together with its 32-bit id. Maps keyed by HashString are ordered by the
// id alone, so lookups cost integer comparisons; ids are always computed at run
// time from the text and compared across the whole system.
class HashString {
public:
    HashString() = default;
    HashString(const std::string& text);  // NOLINT: names are passed as plain texts
    HashString(const char* text);         // NOLINT: a null text gives the empty name

    // The id of `elementSize * count` bytes; 0 for no bytes.
    static uint32_t hash(const void* data, uint32_t elementSize, uint32_t count);

    // A null text changes nothing.
    void assign(const char* text);

    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    uint32_t id() const { return id_; }
    bool empty() const { return text_.empty(); }

    // Against a plain text only the texts count; against another HashString the
    // ids and the texts must both match.
    bool operator==(const std::string& text) const { return text_ == text; }
    bool operator==(const char* text) const { return text && text_ == text; }
    bool operator==(const HashString& other) const { return id_ == other.id_ && text_ == other.text_; }
    // The order of every map keyed by HashString: two texts with the same id are
    // the same key there.
    bool operator<(const HashString& other) const { return id_ < other.id_; }

private:
    std::string text_;
    uint32_t id_ = 0;
};

// The key of a value in a data record: a column's hashed name and the row level
// (0 for a record's first row, one more per continuation row).
struct MutiHash {
    uint32_t id = 0;
    uint32_t level = 0;

    bool operator<(const MutiHash& other) const {
        return id < other.id || (id == other.id && level < other.level);
    }
    bool operator==(const MutiHash& other) const = default;
};

}  // namespace kestrel
