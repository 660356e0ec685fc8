// Binary layout containers arrive with downloaded layouts and armatures: the loader
// must refuse anything damaged and never read outside what it accepted.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "tests/support/BinaryLayoutEncoder.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"

namespace {

// Visits the node and its descendants depth first, reading each name and value up to its
// terminator, so a string or child array that reaches outside the accepted data shows up as a bad
// read. The sum only gives those reads a use.
size_t walk(const wrenkit::BinaryLayoutLoader& loader, const wrenkit::BinaryLayoutNode* node) {
    size_t sum = size_t(node->getType(&loader)) + std::strlen(node->getName(&loader)) +
                 std::strlen(node->getValue(&loader));
    const wrenkit::BinaryLayoutNode* children = node->getChildArray(&loader);
    for (int i = 0; i < node->getChildCount(); ++i) sum += walk(loader, &children[i]);
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wrenkit::BinaryLayoutLoader loader;
    // The tree is walked only once readBinary has accepted the input; a refusal is a normal
    // outcome.
    if (!loader.readBinary(data, size)) return 0;
    volatile size_t sink = walk(loader, loader.getRootNode());
    (void)sink;
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    // Mixes a null name with the text "null", a fraction with a negative number, and an object
    // child with a bare array.
    const std::string layout = R"({"version":"1.2.0.0","designWidth":480,"designHeight":320,
        "textures":["ui.plist"],
        "widgetTree":{"classname":"Panel","name":null,"options":{"name":"root","width":480,"height":320,
            "visible":true,"opacity":255,"text":"null"},
        "children":[{"classname":"Button","options":{"name":"ok","x":10.5,"y":-3},"children":[]},
                    [1,"two",false,null,[]]]}})";
    seeds.add("stored", wren::test::encodeBinaryLayout(layout));
    seeds.add("compressed", wren::test::encodeBinaryLayout(layout, {.compress = true}));
}
