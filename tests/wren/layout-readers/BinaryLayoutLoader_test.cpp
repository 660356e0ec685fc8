/*
 * Builds layout files in memory, reads them with BinaryLayoutLoader and compares the resulting
 * tree with an expected text. The bytes come from handAssembled, which writes them field by field,
 * or from encodeBinaryLayout, which turns JSON into the stored or the compressed form. Both go
 * through dumpFile, which gives "refused" when the loader rejects the bytes and otherwise the tree
 * as one line of text. A file is an 88-byte header followed by the body, and the area offsets in
 * the header count from the start of the body.
 */
#include "wren/layout-readers/BinaryLayoutLoader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/support/BinaryLayoutEncoder.h"

namespace wrenkit {
namespace {

using wren::test::encodeBinaryLayout;

// Writes v in place, lowest byte first whatever the machine's own byte order: 0x0102 becomes 02 01
// 00 00. The string must already hold at + 4 bytes, since nothing here grows it.
void putU32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
uint32_t getU32(const std::string& b, size_t at) {
    uint32_t v = 0;
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
    // signed; 0x80 would become 0xFFFFFF80 and the OR would set every higher bit.
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}
void appendU32(std::string& b, uint32_t v) {
    b.append(4, '\0');
    putU32(b, b.size() - 4, v);
}
// Appends one 16-byte record: two 16-bit indexes, the count or type in byte 4, three bytes of
// padding, the value offset at 8 and the children offset at 12. An index of -1 is stored as FF FF.
// DamagedFilesAreRefused edits fields at these same positions.
void appendNode(std::string& b, int object, int attribute, int countOrType, uint32_t value, uint32_t children) {
    b.push_back(char(object & 0xFF));
    b.push_back(char((object >> 8) & 0xFF));
    b.push_back(char(attribute & 0xFF));
    b.push_back(char((attribute >> 8) & 0xFF));
    b.push_back(char(countOrType));
    b.append(3, '\0');
    appendU32(b, value);
    appendU32(b, children);
}

// Written field by field from the container's description, without the encoder, so
// that the encoder and the reader cannot share one wrong idea of the layout.
std::string handAssembled() {
    // String area: offsets in the comments.
    const std::string strings("\0"          // 0  ""
                              "Thing\0"     // 1
                              "title\0"     // 7
                              "flag\0"      // 13
                              "count\0"     // 18
                              "items\0"     // 24
                              "null\0"      // 30
                              "0\0"         // 35
                              "1\0"         // 37
                              "list\0"      // 39
                              "named\0",    // 44
                              50);
    // Offsets inside the body have different bases: children offsets count from the node area and
    // name or value offsets from the string area, so neither changes when the areas before them
    // grow.
    std::string body;
    // Object description 0: "Thing", attribute list at 0.
    appendU32(body, 4);
    appendU32(body, 1);
    appendU32(body, 0);
    const uint32_t attributesAt = uint32_t(body.size());  // 12
    // An attribute takes 8 bytes, its type letter padded to four and then a name offset, so these
    // four move the end of the body from 12 to 44.
    for (auto [letter, name] : {std::pair{'S', 7u}, {'P', 13u}, {'T', 18u}, {'R', 24u}}) {
        body.push_back(letter);
        body.append(3, '\0');
        appendU32(body, name);
    }
    const uint32_t nodesAt = uint32_t(body.size());  // 44
    // Records are 16 bytes apart, so the root's children offset of 16 is the second record and the
    // 80 given to "items" is the sixth. Children of one node must lie next to each other, as only
    // the first is pointed to.
    appendNode(body, 0, -1, 4, 0, 16);    // 0: root object, unnamed
    appendNode(body, 0, 0, 0, 30, 0);     // 16: "title": string "null"
    appendNode(body, 0, 1, 0, 35, 0);     // 32: "flag": boolean letter, text "0"
    appendNode(body, 0, 2, 0, 30, 0);     // 48: "count": number "null"
    appendNode(body, 0, 3, 3, 0, 80);     // 64: "items": array of three
    appendNode(body, -1, 0, 1, 37, 7);    // 80: value, boolean code, text "1", named "title"
    appendNode(body, -1, -1, 0, 39, 0);   // 96: array named "list"
    appendNode(body, 0, -1, 0, 44, 0);    // 112: object named "named"
    const uint32_t stringsAt = uint32_t(body.size());  // 172
    body += strings;

    // Fields not set here stay zero. The zero at 68 marks the body as stored; a compressed file
    // has its compressed size there.
    std::string file(88, '\0');
    putU32(file, 64, uint32_t(body.size()));
    putU32(file, 68, 0);
    putU32(file, 76, attributesAt);
    putU32(file, 80, nodesAt);
    putU32(file, 84, stringsAt);
    return file + body;
}

const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// name:type=value{children}
std::string dump(const BinaryLayoutLoader& loader, const BinaryLayoutNode& node) {
    // Works depth first and relies on the node's own child count. A node without children prints
    // no braces, so an empty array and a plain value differ only in the type number.
    std::string out = std::string(node.getName(&loader)) + ":" + std::to_string(node.getType(&loader)) + "=" +
                      node.getValue(&loader);
    if (node.getChildCount() == 0) return out;
    out += "{";
    const BinaryLayoutNode* children = node.getChildArray(&loader);
    for (int i = 0; i < node.getChildCount(); ++i) out += (i ? "," : "") + dump(loader, children[i]);
    return out + "}";
}

std::string dumpFile(const std::string& file) {
    BinaryLayoutLoader loader;
    // The root is read only after success, because a loader that has read nothing returns a null
    // root.
    if (!loader.readBinary(bytesOf(file), file.size())) return "refused";
    return dump(loader, *loader.getRootNode());
}

TEST(BinaryLayoutLoaderTest, HandAssembledFileDecodes) {
    const std::string file = handAssembled();
    const std::string before = file;
    // The text "null" reads as empty for a string ("title") but is kept for a number ("count"). A
    // boolean's type follows its text: "0" gives 1 and "1" gives 2.
    EXPECT_EQ(dumpFile(file), "Thing:3={title:5=,flag:1=0,count:6=null,items:4={title:2=1,list:4=list,named:3=named}}");
    // Read twice: the string "null" stays empty and the bytes are untouched.
    EXPECT_EQ(dumpFile(file), "Thing:3={title:5=,flag:1=0,count:6=null,items:4={title:2=1,list:4=list,named:3=named}}");
    EXPECT_EQ(file, before);
}

TEST(BinaryLayoutLoaderTest, EncodedTwinsReadAlike) {
    const std::string json = R"({"version":"1.2.0.0","on":true,"off":false,"none":null,"n":10.123456789,
        "text":"null","list":[1,"a",[true],{"k":"v"}],"obj":{"__type":"Kind","x":-3}})";
    const std::string expected =
        ":3={version:5=1.2.0.0,on:2=1,off:1=0,none:0=,n:6=10.123456789,text:5=,"
        "list:4={:6=1,:5=a,:4={:2=1},:3={k:5=v}},obj:3={__type:5=Kind,x:6=-3}}";
    const std::string stored = encodeBinaryLayout(json);
    const std::string compressed = encodeBinaryLayout(json, {.compress = true});
    EXPECT_EQ(getU32(stored, 68), 0u);
    EXPECT_GT(getU32(compressed, 68), 0u);
    EXPECT_EQ(getU32(compressed, 64), getU32(stored, 64));
    EXPECT_EQ(dumpFile(stored), expected);
    EXPECT_EQ(dumpFile(compressed), expected);
}

// The child count is one byte, so 255 is the largest it can hold; read as a signed byte it would
// be -1. Element 254 proves that the last record is reached.
TEST(BinaryLayoutLoaderTest, TwoHundredFiftyFiveChildrenAreReadWhole) {
    std::string json = "{\"list\":[";
    for (int i = 0; i < 255; ++i) json += (i ? "," : "") + std::to_string(i);
    json += "]}";
    const std::string file = encodeBinaryLayout(json);
    BinaryLayoutLoader loader;
    ASSERT_TRUE(loader.readBinary(bytesOf(file), file.size()));
    const BinaryLayoutNode& list = loader.getRootNode()->getChildArray(&loader)[0];
    ASSERT_EQ(list.getChildCount(), 255);
    EXPECT_STREQ(list.getChildArray(&loader)[254].getValue(&loader), "254");
}

// A failed read leaves the loader usable, but after a successful one a further read returns true
// and keeps the first tree, so the root pointer and the name "a" stay the same.
TEST(BinaryLayoutLoaderTest, ALoaderReadsOneFile) {
    const std::string first = encodeBinaryLayout(std::string(R"({"a":1})"));
    const std::string second = encodeBinaryLayout(std::string(R"({"b":2})"));
    BinaryLayoutLoader loader;
    EXPECT_FALSE(loader.readBinary(bytesOf(first), 10));
    EXPECT_EQ(loader.getRootNode(), nullptr);
    ASSERT_TRUE(loader.readBinary(bytesOf(first), first.size()));
    const BinaryLayoutNode* root = loader.getRootNode();
    EXPECT_TRUE(loader.readBinary(bytesOf(second), second.size()));
    EXPECT_EQ(loader.getRootNode(), root);
    EXPECT_STREQ(root->getChildArray(&loader)[0].getName(&loader), "a");
}

// Every way a downloaded file can be damaged is refused before a node is handed out.
TEST(BinaryLayoutLoaderTest, DamagedFilesAreRefused) {
    const std::string json = R"({"name":"root","children":[{"a":1,"b":"x"},{"c":[1,2]}]})";
    const std::string stored = encodeBinaryLayout(json);
    const std::string compressed = encodeBinaryLayout(json, {.compress = true});
    ASSERT_NE(dumpFile(stored), "refused");
    ASSERT_NE(dumpFile(compressed), "refused");
    // Header offsets count from the body, hence the 88. The edits below take the record at nodesAt
    // as the root and the one 16 bytes on as the next node.
    const size_t nodesAt = 88 + getU32(stored, 80);
    const size_t stringsAt = 88 + getU32(stored, 84);

    // Every truncation of both forms.
    for (const std::string* file : {&stored, &compressed}) {
        for (size_t n = 0; n < file->size(); ++n) {
            BinaryLayoutLoader loader;
            EXPECT_FALSE(loader.readBinary(bytesOf(*file), n)) << "cut at " << n;
        }
    }

    using Edit = std::function<void(std::string&)>;
    struct Case {
        const char* name;
        const std::string* base;
        Edit edit;
    };
    // Each edit breaks one field and leaves the rest valid, so a refusal can be traced to one
    // check. A children offset of 0, for example, makes the root its own child, and the raw size
    // of a compressed file is tried one too high and one too low because it must match exactly.
    const Case cases[] = {
        {"node area past the body", &stored, [](std::string& f) { putU32(f, 80, getU32(f, 64)); }},
        {"string area past the body", &stored, [](std::string& f) { putU32(f, 84, 0x7FFFFFF0); }},
        {"attribute area past the body", &stored, [](std::string& f) { putU32(f, 76, getU32(f, 64) + 1); }},
        {"child count past the node area", &stored, [&](std::string& f) { f[nodesAt + 4] = char(200); }},
        {"children offset past the node area", &stored, [&](std::string& f) { putU32(f, nodesAt + 12, 0xFFFFFFF0); }},
        {"children looping to the root", &stored, [&](std::string& f) { putU32(f, nodesAt + 12, 0); }},
        {"value offset past the strings", &stored, [&](std::string& f) { putU32(f, nodesAt + 8, 0x00FFFFFF); }},
        {"unterminated string", &stored, [&](std::string& f) { f.back() = 'x'; }},
        {"object index past the descriptions", &stored, [&](std::string& f) { f[nodesAt] = 0x7F; }},
        {"attribute index past the list", &stored,
         [&](std::string& f) { f[nodesAt + 16 + 2] = char(0xFF), f[nodesAt + 16 + 3] = 0x7F; }},
        {"unknown type letter", &stored, [&](std::string& f) { f[88 + getU32(f, 76)] = 'Z'; }},
        {"declared body larger than present", &stored, [](std::string& f) { putU32(f, 64, getU32(f, 64) + 1); }},
        {"declared body of 4 GiB", &stored, [](std::string& f) { putU32(f, 64, 0xFFFFFFFF); }},
        {"compressed declares more than it inflates to", &compressed,
         [](std::string& f) { putU32(f, 64, getU32(f, 64) + 1); }},
        {"compressed declares less than it inflates to", &compressed,
         [](std::string& f) { putU32(f, 64, getU32(f, 64) - 1); }},
        {"compressed size past the file", &compressed, [](std::string& f) { putU32(f, 68, getU32(f, 68) + 1); }},
        {"corrupt zlib stream", &compressed, [](std::string& f) { f[88 + 5] = char(f[88 + 5] ^ 0x5A); }},
        {"compressed declares 4 GiB", &compressed, [](std::string& f) { putU32(f, 64, 0xFFFFFFFF); }},
    };
    (void)stringsAt;
    for (const auto& c : cases) {
        // A copy is edited, so damage from one case doesn't reach the next.
        std::string file = *c.base;
        c.edit(file);
        EXPECT_EQ(dumpFile(file), "refused") << c.name;
    }
}

TEST(BinaryLayoutLoaderTest, TreesDeeperThanTheReadersTakeAreRefused) {
    // Gives depth objects around a number: nested(2) is {"c":{"c":1}}.
    auto nested = [](int depth) {
        std::string json;
        for (int i = 0; i < depth; ++i) json += "{\"c\":";
        json += "1";
        json += std::string(size_t(depth), '}');
        return json;
    };
    // One below the limit must load and one above must fail; the limit itself is not tested here.
    EXPECT_NE(dumpFile(encodeBinaryLayout(nested(BinaryLayoutLoader::kMaxDepth - 1))), "refused");
    EXPECT_EQ(dumpFile(encodeBinaryLayout(nested(BinaryLayoutLoader::kMaxDepth + 1))), "refused");
}

}  // namespace
}  // namespace wrenkit
