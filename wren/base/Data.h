#pragma once

#include <cstdint>

namespace wren {

// Owning byte buffer (malloc'ed), as returned by whole-file reads.
class Data {
public:
    static const Data Null;

    constexpr Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;
    ~Data();

    // True when there are no bytes, even if a buffer is held.
    bool isNull() const { return bytes_ == nullptr || size_ == 0; }
    unsigned char* getBytes() const { return bytes_; }
    int64_t getSize() const { return size_; }

    // Replaces the contents with a copy of the given bytes; a size <= 0 (or
    // no bytes) leaves the object empty.
    void copy(const unsigned char* bytes, int64_t size);

    // Adopts a malloc'ed buffer without copying; the caller gives up
    // ownership. Meant for empty objects: a buffer already held is not freed.
    void fastSet(unsigned char* bytes, int64_t size);

private:
    void clear();

    unsigned char* bytes_ = nullptr;
    int64_t size_ = 0;
};

inline const Data Data::Null;

} // namespace wren
