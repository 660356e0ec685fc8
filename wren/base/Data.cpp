/*
 * Owns one malloc'ed block of bytes and its length. Copying duplicates the block, moving hands it
 * over and leaves the source empty, and clear() is where it is freed.
 */
#include "wren/base/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace wren {

Data::Data(const Data& other)
{
    copy(other.bytes_, other.size_);
}

Data::Data(Data&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

Data& Data::operator=(const Data& other)
{
    if (this != &other) {
        copy(other.bytes_, other.size_);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other) {
        clear();
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

Data::~Data()
{
    clear();
}

void Data::clear()
{
    std::free(bytes_);
    bytes_ = nullptr;
    size_ = 0;
}

// The old block is freed first, so bytes must not point into it. A null pointer, a size of 0 or
// less, or a failed allocation leaves the object empty.
void Data::copy(const unsigned char* bytes, int64_t size)
{
    clear();
    if (size <= 0 || bytes == nullptr) {
        return;
    }
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (buffer == nullptr) {
        return;
    }
    std::memcpy(buffer, bytes, static_cast<size_t>(size));
    bytes_ = buffer;
    size_ = size;
}

// Takes over the pointer without copying; it must come from malloc, since clear() passes it to
// std::free.
void Data::fastSet(unsigned char* bytes, int64_t size)
{
    bytes_ = bytes;
    size_ = size;
}

} // namespace wren
