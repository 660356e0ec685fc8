/*
 * Opens a binary container held in memory, checks it, then answers questions about its nodes from
 * the raw bytes. Reading uses a stored body in place or inflates a compressed one, takes the area
 * starts from the header and walks the node tree before setting the root. The node accessors turn
 * offsets and indices into pointers through the loader without checks of their own, so they depend
 * on that walk having passed. Two signed indices in a node decide what its other fields mean.
 */
#include "wren/layout-readers/BinaryLayoutLoader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "wren/base/Ref.h"
#include "wren/base/ZipUtils.h"

namespace wrenkit {

namespace {

// Header fields, little-endian.
constexpr size_t kRawSizeAt = 64;
constexpr size_t kCompressedSizeAt = 68;
// These three starts count from the beginning of the body, not of the file. Object descriptions
// need no field because they begin at body offset 0.
constexpr size_t kAttributeAreaAt = 76;
constexpr size_t kNodeAreaAt = 80;
constexpr size_t kStringAreaAt = 84;

// Of an object description, the code reads the class name's string offset at byte 4 and the
// attribute list's offset at byte 8. An attribute description has its type letter at byte 0 and
// its name's string offset at byte 4.
constexpr size_t kObjectDescriptionSize = 12;
constexpr size_t kAttributeDescriptionSize = 8;
// Attribute type letters: 'N' + type code.
constexpr unsigned char kFirstTypeLetter = 'N';

// Built byte by byte, so it works at unaligned addresses and on hosts of either byte order.
uint32_t u32At(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The cast through int16_t keeps the sign: bytes FF FF give -1, and a negative index means the
// node has none.
int i16At(const unsigned char* p) { return int(int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8)); }

// Booleans are stored with their code in the value text: "0..." is false.
int booleanFromText(const char* text) { return text[0] == '0' ? kBinaryFalse : kBinaryTrue; }

// The first test keeps the subtraction from wrapping. From 100 to 148 there is room for three
// 16-byte items, but not for four.
bool fits(size_t begin, uint64_t count, size_t itemSize, size_t end) {
    return begin <= end && count * itemSize <= uint64_t(end - begin);
}

}  // namespace

int textToIntClamped(const char* text) {
    if (!text) return 0;
    // strtoll stops at the first character that is no digit, as atoi does, and clamps.
    const long long value = std::strtoll(text, nullptr, 10);
    // A text of "99999999999" becomes 2147483647.
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int truncateToInt(float value) {
    // Only NaN differs from itself; casting it to int would be undefined.
    if (!(value == value)) return 0;
    if (value <= float(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    // As a float, the largest int rounds up to 2147483648, which int cannot hold, so the
    // comparison has to include equality.
    if (value >= float(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(value);
}

// ---- nodes -----------------------------------------------------------------

int BinaryLayoutNode::objectIndex() const { return i16At(bytes_); }
int BinaryLayoutNode::attributeIndex() const { return i16At(bytes_ + 2); }
uint32_t BinaryLayoutNode::valueOffset() const { return u32At(bytes_ + 8); }
uint32_t BinaryLayoutNode::childOffset() const { return u32At(bytes_ + 12); }

// With both indices the type comes from the object's attribute list, where the letter 'S' is 'N' +
// 5, a string. An object index alone means an object, an attribute index alone means byte 4 holds
// the type, and neither means an array.
int BinaryLayoutNode::getType(const BinaryLayoutLoader* loader) const {
    const int object = objectIndex();
    const int attribute = attributeIndex();
    int type;
    if (object >= 0 && attribute >= 0) {
        type = loader->attributeDescription(object, attribute)[0] - kFirstTypeLetter;
    } else if (object >= 0) {
        return kBinaryObject;
    } else if (attribute >= 0) {
        type = countOrType();
    } else {
        return kBinaryArray;
    }
    if (type == kBinaryFalse || type == kBinaryTrue) return booleanFromText(loader->stringAt(valueOffset()));
    return type;
}

const char* BinaryLayoutNode::getName(const BinaryLayoutLoader* loader) const {
    const int object = objectIndex();
    const int attribute = attributeIndex();
    if (object >= 0 && attribute >= 0) return loader->stringAt(u32At(loader->attributeDescription(object, attribute) + 4));
    // A node with only an attribute index has no children, so its child offset field holds the
    // name's string offset instead.
    if (attribute >= 0) return loader->stringAt(childOffset());
    const char* own = loader->stringAt(valueOffset());
    if (object >= 0 && own[0] == '\0') return loader->stringAt(u32At(loader->objectDescription(object) + 4));
    return own;
}

const char* BinaryLayoutNode::getValue(const BinaryLayoutLoader* loader) const {
    const char* text = loader->stringAt(valueOffset());
    // A string written as "null" means no string; the shared body stays as it is, so
    // every later read (and every thread) sees the same.
    if (std::strcmp(text, "null") == 0 && getType(loader) == kBinaryString) return "";
    return text;
}

// In a node with only an attribute index, byte 4 is a type code and must not be taken for a count.
int BinaryLayoutNode::getChildCount() const {
    if (objectIndex() < 0 && attributeIndex() >= 0) return 0;
    return countOrType();
}

// The child offset is checked only for nodes with children, so it must not be followed when the
// count is 0.
const BinaryLayoutNode* BinaryLayoutNode::getChildArray(const BinaryLayoutLoader* loader) const {
    if (getChildCount() == 0) return nullptr;
    return loader->nodeAt(childOffset());
}

// ---- loader ----------------------------------------------------------------

BinaryLayoutLoader::~BinaryLayoutLoader() { clear(); }

void BinaryLayoutLoader::clear() {
    // Only an inflated body is owned; a stored one points into the caller's bytes and must not be
    // freed.
    std::free(ownedBody_);
    ownedBody_ = nullptr;
    body_ = nullptr;
    bodySize_ = 0;
    root_ = nullptr;
}

bool BinaryLayoutLoader::readBinary(const unsigned char* bytes, size_t size) {
    if (body_) return true;
    if (!bytes || size < kHeaderSize) {
        wren::log("binary layout: %zu bytes, shorter than the header", size);
        return false;
    }
    const uint32_t rawSize = u32At(bytes + kRawSizeAt);
    const uint32_t compressedSize = u32At(bytes + kCompressedSizeAt);
    const size_t available = size - kHeaderSize;
    if (rawSize > kMaxBodySize) {
        wren::log("binary layout: declared body of %u bytes refused", rawSize);
        return false;
    }
    // A compressed size of 0 marks a stored body.
    if (compressedSize == 0) {
        if (rawSize > available) {
            wren::log("binary layout: body of %u bytes, only %zu present", rawSize, available);
            return false;
        }
        body_ = bytes + kHeaderSize;
        bodySize_ = rawSize;
    } else {
        if (compressedSize > available) {
            wren::log("binary layout: compressed body of %u bytes, only %zu present", compressedSize, available);
            return false;
        }
        // A body declared larger than its compressed bytes can ever give is refused
        // before it is allocated.
        if (int64_t(rawSize) > wren::ZipUtils::maxInflatedLength(compressedSize, kMaxBodySize)) {
            wren::log("binary layout: %u compressed bytes cannot hold a body of %u", compressedSize, rawSize);
            return false;
        }
        // At least one byte is requested because malloc(0) may return null, which would look like
        // a failed allocation.
        ownedBody_ = static_cast<unsigned char*>(std::malloc(std::max<size_t>(rawSize, 1)));
        if (!ownedBody_) return false;
        // Goes in as the buffer's capacity and comes back as the bytes written, so a body shorter
        // than declared is caught as well as one that does not fit.
        uLongf inflated = rawSize;
        const int result = uncompress(ownedBody_, &inflated, bytes + kHeaderSize, compressedSize);
        if (result != Z_OK || inflated != rawSize) {
            wren::log("binary layout: body does not inflate to its declared %u bytes", rawSize);
            clear();
            return false;
        }
        body_ = ownedBody_;
        bodySize_ = rawSize;
    }

    attributes_.begin = u32At(bytes + kAttributeAreaAt);
    nodes_.begin = u32At(bytes + kNodeAreaAt);
    strings_.begin = u32At(bytes + kStringAreaAt);
    // The body has to be set before this call, which reads it. On failure everything is dropped
    // again, so no root is ever visible for a refused file.
    if (!validate()) {
        wren::log("binary layout: damaged offsets, counts or strings");
        clear();
        return false;
    }
    return true;
}

bool BinaryLayoutLoader::validate() {
    if (attributes_.begin > bodySize_ || nodes_.begin > bodySize_ || strings_.begin > bodySize_) return false;
    // The header gives where each area starts; each one ends where the next one (in
    // body order) starts, the last at the end of the body.
    const size_t starts[] = {0, attributes_.begin, nodes_.begin, strings_.begin};
    // The areas may come in any order. With starts 0, 120, 200 and 600 in a body of 1000 bytes,
    // the area at 200 ends at 600 and the one at 600 ends at 1000.
    auto endOf = [&](size_t begin) {
        size_t end = bodySize_;
        for (size_t s : starts)
            if (s > begin) end = std::min(end, s);
        return end;
    };
    objects_ = {0, endOf(0)};
    attributes_.end = endOf(attributes_.begin);
    nodes_.end = endOf(nodes_.begin);
    strings_.end = endOf(strings_.begin);

    // With the area's last byte a terminator, every text starting inside it ends
    // inside it.
    if (strings_.end <= strings_.begin || body_[strings_.end - 1] != '\0') return false;
    // Guarantees room for the root, and so a non-empty area for the flags below.
    if (!fits(nodes_.begin, 1, BinaryLayoutNode::kSize, nodes_.end)) return false;

    // The whole tree is walked once: every node reached must be valid and reached only
    // once, so readers can neither leave the body nor loop.
    std::vector<bool> reached(nodes_.end - nodes_.begin, false);
    // An explicit stack keeps a deep tree from using up the call stack during the check itself.
    // The root counts as depth 1.
    std::vector<std::pair<size_t, int>> pending{{nodes_.begin, 1}};
    reached[0] = true;
    while (!pending.empty()) {
        // Copied rather than bound by reference, since the entry is removed on the next line.
        const auto [at, depth] = pending.back();
        pending.pop_back();
        // A node consists of bytes only, so it has no alignment need and may start at any offset.
        // Its 16 bytes were found to lie in the area before it was queued.
        const auto& node = *reinterpret_cast<const BinaryLayoutNode*>(body_ + at);
        if (!validNode(node)) return false;
        const int count = node.getChildCount();
        if (count == 0) continue;
        // A node at depth 256 may exist but may not have children.
        if (depth >= kMaxDepth) return false;
        // Added in 64 bits so that a huge child offset cannot wrap around to a small one where
        // size_t has 32 bits.
        const uint64_t first = uint64_t(nodes_.begin) + node.childOffset();
        if (first > nodes_.end || !fits(size_t(first), uint64_t(count), BinaryLayoutNode::kSize, nodes_.end))
            return false;
        for (int i = 0; i < count; ++i) {
            const size_t child = size_t(first) + size_t(i) * BinaryLayoutNode::kSize;
            // A second arrival means a shared child or a cycle. Flags stand for start bytes, so
            // the walk has a bounded number of steps.
            if (reached[child - nodes_.begin]) return false;
            reached[child - nodes_.begin] = true;
            pending.emplace_back(child, depth + 1);
        }
    }
    root_ = reinterpret_cast<const BinaryLayoutNode*>(body_ + nodes_.begin);
    return true;
}

bool BinaryLayoutLoader::validString(uint32_t offset) const {
    return uint64_t(strings_.begin) + offset < strings_.end;
}

// Covers the string offsets and description indices that the node accessors later follow
// unchecked. The child range is left to the caller.
bool BinaryLayoutLoader::validNode(const BinaryLayoutNode& node) const {
    if (!validString(node.valueOffset())) return false;
    const int object = node.objectIndex();
    const int attribute = node.attributeIndex();
    if (object >= 0) {
        // The index plus one is the number of entries needed: index 2 takes three descriptions, 36
        // bytes.
        if (!fits(objects_.begin, uint64_t(object) + 1, kObjectDescriptionSize, objects_.end)) return false;
        const unsigned char* description = body_ + objects_.begin + size_t(object) * kObjectDescriptionSize;
        if (!validString(u32At(description + 4))) return false;
        if (attribute >= 0) {
            const uint64_t list = uint64_t(attributes_.begin) + u32At(description + 8);
            if (list > attributes_.end ||
                !fits(size_t(list), uint64_t(attribute) + 1, kAttributeDescriptionSize, attributes_.end))
                return false;
            const unsigned char* entry = body_ + size_t(list) + size_t(attribute) * kAttributeDescriptionSize;
            const int type = int(entry[0]) - kFirstTypeLetter;
            // Accepts the letters 'N' to 'T', codes 0 to 6.
            if (type < kBinaryNull || type > kBinaryNumber) return false;
            if (!validString(u32At(entry + 4))) return false;
        }
    } else if (attribute >= 0) {
        // The code is an unsigned byte, so only the upper bound needs a test.
        if (node.countOrType() > kBinaryNumber) return false;
        if (!validString(node.childOffset())) return false;
    }
    return true;
}

const unsigned char* BinaryLayoutLoader::objectDescription(int index) const {
    return body_ + objects_.begin + size_t(index) * kObjectDescriptionSize;
}

// The list offset counts from the attribute area. With the area at 120, a list at 16 and index 2,
// the entry is at 120 + 16 + 2 * 8 = 152.
const unsigned char* BinaryLayoutLoader::attributeDescription(int objectIndex, int attributeIndex) const {
    const uint32_t list = u32At(objectDescription(objectIndex) + 8);
    return body_ + attributes_.begin + list + size_t(attributeIndex) * kAttributeDescriptionSize;
}

const char* BinaryLayoutLoader::stringAt(uint32_t offset) const {
    return reinterpret_cast<const char*>(body_ + strings_.begin + offset);
}

// Child offsets count in bytes from the start of the node area, not in nodes.
const BinaryLayoutNode* BinaryLayoutLoader::nodeAt(uint32_t offset) const {
    return reinterpret_cast<const BinaryLayoutNode*>(body_ + nodes_.begin + offset);
}

}  // namespace wrenkit
