/*
 * Turns a JSON tree into one byte string: a header, then description, attribute, node and string
 * areas. The encoder walks the tree with a queue, interning texts and object shapes as it meets
 * them, and joins the areas once the walk is over, because their positions depend on their final
 * sizes. References are byte offsets within an area, except descriptions, which nodes name by
 * index. A separate pass reorders members of an armature document in place; it has to run before
 * encoding, since the encoder keeps whatever order it finds.
 */
#include "tests/support/BinaryLayoutEncoder.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <vector>

namespace wren::test {

namespace {

constexpr size_t kHeaderSize = 88;

// Overwrites four bytes, low byte first, so `at + 4` must not exceed the size of `out`; the header
// is allocated in full before this is used.
void putU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

void appendU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Going through uint16_t keeps the two's complement bits, so -1 is written as FF FF.
void appendI16(std::string& out, int v) {
    out.push_back(char(uint16_t(v) & 0xFF));
    out.push_back(char((uint16_t(v) >> 8) & 0xFF));
}

// Relies on the numeric order of rapidjson's Type enum: null gives 'N', false 'O', true 'P',
// object 'Q', array 'R', string 'S', number 'T'. False and true therefore differ in letter as well
// as in text.
char typeLetter(const rapidjson::Value& v) { return char('N' + int(v.GetType())); }

std::string valueText(const rapidjson::Value& v) {
    switch (v.GetType()) {
    case rapidjson::kFalseType: return "0";
    case rapidjson::kTrueType: return "1";
    case rapidjson::kStringType: return std::string(v.GetString(), v.GetStringLength());
    case rapidjson::kNumberType: {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        v.Accept(writer);
        return buffer.GetString();
    }
    default: return "";
    }
}

// The count has one byte in a node, so a larger container is refused rather than wrapped (256
// would become 0). Scalars count as 0.
uint8_t childCount(const rapidjson::Value& v) {
    const size_t n = v.IsObject() ? v.MemberCount() : v.IsArray() ? v.Size() : 0;
    if (n > 255) throw std::invalid_argument("binary layout: more than 255 children in one container");
    return uint8_t(n);
}

// Holds the growing areas for one document. Nothing resets them, so each encoding needs a fresh
// instance.
class Encoder {
public:
    std::string encode(const rapidjson::Value& root, const BinaryLayoutOptions& options) {
        if (!root.IsObject()) throw std::invalid_argument("binary layout: the root must be an object");
        // Interned before any other text, so this entry gets offset 0.
        stringOffset("");
        // Breadth first: a node's children are placed together when it is written.
        struct Pending {
            const rapidjson::Value* value;
            int object;     // description of the object that owns this member, or -1
            int attribute;  // index in that description, or -1 for elements
            size_t slot;
        };
        std::deque<Pending> queue;
        nodes_.resize(1);
        queue.push_back({&root, -1, -1, 0});
        while (!queue.empty()) {
            const Pending p = queue.front();
            queue.pop_front();
            const rapidjson::Value& v = *p.value;
            Node& node = nodes_[p.slot];
            node.count = childCount(v);
            node.value = stringOffset(p.attribute < 0 || v.IsObject() || v.IsArray() ? std::string() : valueText(v));
            // Where the first child will go: the next free slot times the 16 bytes of a written
            // node. For the root, one node exists, so its children start at 16.
            node.children = uint32_t(nodes_.size() * 16);
            // A member node points at its owner's description, even when its own value is an
            // object; that object's shape is then found through its children.
            if (p.attribute >= 0) {
                node.object = int16_t(p.object);
                node.attribute = int16_t(p.attribute);
            } else if (v.IsObject()) {
                node.object = int16_t(description(v));
                node.attribute = -1;
            } else if (v.IsArray()) {
                node.object = -1;
                node.attribute = -1;
            } else {
                node.object = -1;
                node.attribute = 0;
                // A scalar element has no attribute record to hold a type letter, so the count
                // byte carries the rapidjson type number instead: 7 in an array is written with
                // count 6 and the text "7".
                node.count = uint8_t(v.GetType());
                node.value = stringOffset(valueText(v));
                node.children = stringOffset("");
                continue;
            }
            const size_t first = nodes_.size();
            if (node.count == 0) {
                node.children = 0;
                continue;
            }
            // Claims all the children's slots at once, which keeps siblings adjacent although they
            // are filled in later. The resize may move the vector, hence the end of `node`.
            nodes_.resize(first + node.count);  // `node` is not used past this point
            if (v.IsObject()) {
                // For an object inside an array this shape was already registered above, and the
                // lookup returns the same index. `i` follows the member order that the description
                // was built in.
                const int owner = description(v);
                int i = 0;
                for (const auto& m : v.GetObject()) {
                    queue.push_back({&m.value, owner, i, first + size_t(i)});
                    ++i;
                }
            } else {
                size_t i = 0;
                for (const auto& e : v.GetArray()) queue.push_back({&e, -1, -1, first + i++});
            }
        }
        return assemble(options);
    }

private:
    struct Node {
        int16_t object = -1;
        int16_t attribute = -1;
        uint8_t count = 0;
        uint32_t value = 0;
        uint32_t children = 0;
    };
    struct Description {
        uint32_t name;
        uint32_t attributes;  // byte offset in the attribute area
    };

    // Returns the text's offset in the string area, adding it with a terminator on first use;
    // repeated names and values share one copy.
    uint32_t stringOffset(const std::string& text) {
        const auto it = strings_.find(text);
        if (it != strings_.end()) return it->second;
        const uint32_t at = uint32_t(stringArea_.size());
        stringArea_ += text;
        stringArea_.push_back('\0');
        strings_.emplace(text, at);
        return at;
    }

    // One description per class name and member list (names with type letters).
    int description(const rapidjson::Value& object) {
        std::string className;
        const auto type = object.FindMember("__type");
        if (type != object.MemberEnd() && type->value.IsString()) className = type->value.GetString();
        // The key joins class name, member names and type letters, in order. {"x":1,"y":2} and
        // {"x":5,"y":7} share a description; swapping the members or making one a string creates
        // another.
        std::string key = className;
        for (const auto& m : object.GetObject()) {
            key.push_back('\0');
            key.append(m.name.GetString(), m.name.GetStringLength());
            key.push_back(typeLetter(m.value));
        }
        const auto it = descriptionIndex_.find(key);
        if (it != descriptionIndex_.end()) return it->second;
        const uint32_t list = uint32_t(attributeArea_.size());
        for (const auto& m : object.GetObject()) {
            // Each attribute record takes 8 bytes: the letter, three bytes of padding and the
            // name's offset.
            attributeArea_.push_back(typeLetter(m.value));
            attributeArea_.append(3, '\0');
            appendU32(attributeArea_, stringOffset(std::string(m.name.GetString(), m.name.GetStringLength())));
        }
        const int index = int(descriptions_.size());
        // Nodes store the index as int16_t, where negative values are not usable as indices.
        if (index > 32767) throw std::invalid_argument("binary layout: too many object kinds");
        descriptions_.push_back({stringOffset(className), list});
        descriptionIndex_.emplace(key, index);
        return index;
    }

    // Must run after the walk. For {"x":1,"y":2}, one 12-byte description puts the attributes at
    // 12, two records put the nodes at 28, three nodes put the strings at 76, and 9 string bytes
    // end the body at 85.
    std::string assemble(const BinaryLayoutOptions& options) {
        std::string body;
        for (const auto& d : descriptions_) {
            appendU32(body, 0);
            appendU32(body, d.name);
            appendU32(body, d.attributes);
        }
        const uint32_t attributesAt = uint32_t(body.size());
        body += attributeArea_;
        const uint32_t nodesAt = uint32_t(body.size());
        for (const auto& n : nodes_) {
            appendI16(body, n.object);
            appendI16(body, n.attribute);
            body.push_back(char(n.count));
            body.append(3, '\0');
            appendU32(body, n.value);
            appendU32(body, n.children);
        }
        const uint32_t stringsAt = uint32_t(body.size());
        body += stringArea_;

        std::string out(kHeaderSize, '\0');
        std::memcpy(out.data(), "binary layout", 13);
        putU32(out, 64, uint32_t(body.size()));
        putU32(out, 72, uint32_t(descriptions_.size()));
        putU32(out, 76, attributesAt);
        putU32(out, 80, nodesAt);
        putU32(out, 84, stringsAt);
        if (!options.compress) {
            // A packed size of zero marks a stored body.
            putU32(out, 68, 0);
            return out + body;
        }
        // compressBound gives the worst case for the buffer; compress2 then replaces `packedSize`
        // with the length really used. The area offsets in the header still refer to the
        // uncompressed body.
        uLongf packedSize = compressBound(uLong(body.size()));
        std::string packed(packedSize, '\0');
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(body.data()), uLong(body.size()), Z_BEST_COMPRESSION) != Z_OK)
            throw std::runtime_error("binary layout: compress2 failed");
        packed.resize(packedSize);
        putU32(out, 68, uint32_t(packedSize));
        return out + packed;
    }

    std::vector<Node> nodes_;
    std::vector<Description> descriptions_;
    std::map<std::string, int> descriptionIndex_;
    std::string attributeArea_;
    std::string stringArea_;
    std::map<std::string, uint32_t> strings_;
};

using Allocator = rapidjson::Document::AllocatorType;

// Moves the listed members to the front, in that order; the others follow in theirs.
// AddMember moves a member out (its name becomes null), so members are found by
// position, each taken once.
void moveToFront(rapidjson::Value& object, std::initializer_list<const char*> keys, Allocator& allocator) {
    // A listed key that is absent leaves no gap, so later members move up. With a duplicated name,
    // the first match goes to the front and the other stays among the rest.
    if (!object.IsObject()) return;
    rapidjson::Value ordered(rapidjson::kObjectType);
    const rapidjson::SizeType count = object.MemberCount();
    std::vector<bool> taken(count, false);
    for (const char* key : keys) {
        for (rapidjson::SizeType i = 0; i < count; ++i) {
            auto& m = *(object.MemberBegin() + i);
            if (!taken[i] && m.name == key) {
                ordered.AddMember(m.name, m.value, allocator);
                taken[i] = true;
                break;
            }
        }
    }
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        auto& m = *(object.MemberBegin() + i);
        if (!taken[i]) ordered.AddMember(m.name, m.value, allocator);
    }
    // rapidjson assignment moves, so `object` takes over the rebuilt member list and `ordered` is
    // left null.
    object = ordered;
}

void orderNodeColour(rapidjson::Value& holder, Allocator& allocator) {
    if (!holder.IsObject()) return;
    if (holder.HasMember("color")) moveToFront(holder["color"], {"a", "r", "g", "b"}, allocator);
}

// Does nothing when the holder is not an object or the key is missing or not an array, so callers
// can nest calls without checking each level. `f` may replace an element's contents but must not
// resize the array being walked.
template <typename F>
void eachElement(rapidjson::Value& holder, const char* key, F f) {
    if (!holder.IsObject()) return;
    if (!holder.HasMember(key) || !holder[key].IsArray()) return;
    for (auto& e : holder[key].GetArray()) f(e);
}

}  // namespace

std::string encodeBinaryLayout(const rapidjson::Value& root, const BinaryLayoutOptions& options) {
    return Encoder().encode(root, options);
}

std::string encodeBinaryLayout(const std::string& json, const BinaryLayoutOptions& options) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError()) throw std::invalid_argument("binary layout: the JSON text does not parse");
    // A document that parses but whose root is not an object is still refused, by the encoder.
    return encodeBinaryLayout(document, options);
}

// Edits the document in place, with new members and texts held by its own allocator.
void orderForArmatureBinary(rapidjson::Document& document) {
    Allocator& allocator = document.GetAllocator();
    eachElement(document, "armature_data", [&](rapidjson::Value& armature) {
        if (!armature.IsObject()) return;
        if (!armature.HasMember("strVersion")) {
            const std::string text = armature.HasMember("version") ? valueText(armature["version"]) : std::string();
            // Passing the allocator copies the text, which is needed because `text` ends with this
            // block.
            armature.AddMember("strVersion", rapidjson::Value(text.c_str(), allocator), allocator);
        }
        // Runs before the bones are visited, as rebuilding the member list would invalidate
        // references into the old one; the next call looks up "bone_data" afresh.
        moveToFront(armature, {"strVersion", "version", "name", "bone_data"}, allocator);
        eachElement(armature, "bone_data", [&](rapidjson::Value& bone) {
            orderNodeColour(bone, allocator);
            eachElement(bone, "display_data", [&](rapidjson::Value& display) {
                moveToFront(display, {"name", "displayType", "skin_data"}, allocator);
            });
        });
    });
    eachElement(document, "animation_data", [&](rapidjson::Value& animation) {
        eachElement(animation, "mov_data", [&](rapidjson::Value& movement) {
            eachElement(movement, "mov_bone_data", [&](rapidjson::Value& movementBone) {
                eachElement(movementBone, "frame_data", [&](rapidjson::Value& frame) { orderNodeColour(frame, allocator); });
            });
        });
    });
    eachElement(document, "texture_data", [&](rapidjson::Value& texture) {
        eachElement(texture, "contour_data", [&](rapidjson::Value& contour) {
            eachElement(contour, "vertex", [&](rapidjson::Value& point) { moveToFront(point, {"x", "y"}, allocator); });
        });
    });
}

}  // namespace wren::test
