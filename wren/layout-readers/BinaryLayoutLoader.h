#pragma once

#include <cstddef>
#include <cstdint>

namespace wrenkit {

class BinaryLayoutLoader;

// Value types of the nodes, the same numbers as the JSON library's.
enum BinaryValueType : int {
    kBinaryNull = 0,
    kBinaryFalse = 1,
    kBinaryTrue = 2,
    kBinaryObject = 3,
    kBinaryArray = 4,
    kBinaryString = 5,
    kBinaryNumber = 6,
};

// One 16-byte node of a binary layout container, read in place inside the loader's
// body. Every value is a text (numbers in their decimal writing, booleans "0"/"1").
// Nodes only exist inside a loader whose readBinary succeeded: every offset and index
// they hold has then been checked.
class BinaryLayoutNode {
public:
    static constexpr size_t kSize = 16;

    int getType(const BinaryLayoutLoader* loader) const;
    // The member key (members), the object's own name or its class name (objects), the
    // array's name (arrays).
    const char* getName(const BinaryLayoutLoader* loader) const;
    // Never null. A string whose text is "null" reads as empty; the body is not changed.
    const char* getValue(const BinaryLayoutLoader* loader) const;
    // 0 to 255; 0 for a value node.
    int getChildCount() const;
    // The first child, the others following it; null without children.
    const BinaryLayoutNode* getChildArray(const BinaryLayoutLoader* loader) const;

private:
    friend class BinaryLayoutLoader;

    int objectIndex() const;
    int attributeIndex() const;
    uint8_t countOrType() const { return bytes_[4]; }
    uint32_t valueOffset() const;
    uint32_t childOffset() const;

    unsigned char bytes_[kSize];
};
static_assert(sizeof(BinaryLayoutNode) == BinaryLayoutNode::kSize);

// Reads the binary layout container shared by binary layouts, their timelines and
// binary armature files: an 88-byte header, then a body (stored or zlib-compressed)
// of object descriptions, attribute descriptions, nodes and a string area.
//
// These files can arrive by download, so nothing in them is trusted: readBinary checks
// the header, the decompression and the whole node tree (every offset, index, child
// range and string) before any node is handed out, and refuses the file otherwise.
class BinaryLayoutLoader {
public:
    static constexpr size_t kHeaderSize = 88;
    // No layout or armature comes near this; a larger declared size is a damaged file,
    // not an allocation to make.
    static constexpr uint32_t kMaxBodySize = 64u << 20;
    // Readers walk the tree recursively; deeper trees are refused.
    static constexpr int kMaxDepth = 256;

    BinaryLayoutLoader() = default;
    ~BinaryLayoutLoader();
    BinaryLayoutLoader(const BinaryLayoutLoader&) = delete;
    BinaryLayoutLoader& operator=(const BinaryLayoutLoader&) = delete;

    // Takes the file bytes (kept by the caller, which must outlive the loader: a stored
    // body is read in place). False, leaving the loader empty, when they are not a
    // valid container. A loader reads one file: once it holds a body, a further call
    // changes nothing and returns true.
    bool readBinary(const unsigned char* bytes, size_t size);

    // The first node of the node area; null until readBinary succeeded.
    const BinaryLayoutNode* getRootNode() const { return root_; }

private:
    friend class BinaryLayoutNode;

    // An area of the body: [begin, end).
    struct Area {
        size_t begin = 0;
        size_t end = 0;
    };

    bool validate();
    bool validNode(const BinaryLayoutNode& node) const;
    bool validString(uint32_t offset) const;
    void clear();

    const unsigned char* objectDescription(int index) const;
    const unsigned char* attributeDescription(int objectIndex, int attributeIndex) const;
    const char* stringAt(uint32_t offset) const;
    const BinaryLayoutNode* nodeAt(uint32_t offset) const;

    const unsigned char* body_ = nullptr;
    size_t bodySize_ = 0;
    unsigned char* ownedBody_ = nullptr;
    Area objects_;
    Area attributes_;
    Area nodes_;
    Area strings_;
    const BinaryLayoutNode* root_ = nullptr;
};

// Numbers in value texts of downloaded files: the integer as atoi reads it (sign,
// leading digits; none gives 0), clamped to int's range, where atoi itself would be
// undefined; and a float cut toward zero into int's range.
int textToIntClamped(const char* text);
int truncateToInt(float value);

}  // namespace wrenkit
