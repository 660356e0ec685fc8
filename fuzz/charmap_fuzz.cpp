// Char-map property lists name an image and its cells; they arrive with downloaded data.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "fuzz/PathChecks.h"
#include "wren/base/Value.h"
#include "wren/platform/linux/PropertyList.h"
#include "wren/text/FontCharMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wren::Value root;
    // Built from pointer and length, so zero bytes inside the input stay part of the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A property list may parse and still have an array or a string at its root, so the type is
    // checked before the root is read as a map.
    if (!wren::platform::parsePropertyList(text, root) || root.getType() != wren::Value::Type::MAP) return 0;
    const wren::FontCharMap::Description description =
        wren::FontCharMap::describe(root.asValueMap(), "fuzz/map.plist");
    // The image never lies outside the data folders.
    if (skyfort::fuzz::climbsOut(description.image)) std::abort();
    return 0;
}

namespace {

// The numbers are taken as Value so that a seed can give them as integers, reals or strings.
std::string plist(const std::string& image, const wren::Value& width, const wren::Value& height,
                  const wren::Value& first) {
    wren::ValueMap map;
    map["textureFilename"] = wren::Value(image);
    map["itemWidth"] = width;
    map["itemHeight"] = height;
    map["firstChar"] = first;
    return wren::platform::serializePropertyList(wren::Value(map));
}

}  // namespace

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    using wren::Value;
    seeds.add("plain", plist("digits.png", Value(16), Value(16), Value(48)));
    seeds.add("text-numbers", plist("digits.png", Value("32"), Value("1e9"), Value("-7")));
    // 1e300 is far beyond any integer type, and 2147483647 is the highest 32-bit int, so counting
    // on from it would overflow.
    seeds.add("huge", plist("digits.png", Value(1e300), Value(-1e300), Value(2147483647)));
    // Tries to leave the data folders by climbing; the next seed does it with an absolute path.
    seeds.add("escaping", plist("../../../etc/passwd", Value(16), Value(16), Value(48)));
    seeds.add("absolute", plist("/etc/passwd", Value(16), Value(16), Value(48)));
}
