#pragma once

#include <rapidjson/fwd.h>

#include <string>

namespace wren::test {

// Writes a JSON document as a binary layout container (the form read by
// wrenkit::BinaryLayoutLoader): an 88-byte header, object descriptions (one per
// distinct member list), attribute descriptions with their type letters, 16-byte
// nodes (children consecutive, breadth first) and a string area, the body stored or
// compressed. Member order is kept, so positional readers see the document's order.
//
// Every value becomes a text: numbers in their shortest decimal writing, booleans
// "0" and "1", null as the empty text. An object's class name is its "__type" member
// when that is a string, else empty. More than 255 members or elements in one
// container cannot be written: std::invalid_argument.
struct BinaryLayoutOptions {
    bool compress = false;
};
std::string encodeBinaryLayout(const rapidjson::Value& root, const BinaryLayoutOptions& options = {});
// The same from JSON text; std::invalid_argument when it does not parse.
std::string encodeBinaryLayout(const std::string& json, const BinaryLayoutOptions& options = {});

// Puts the members that binary armature files are read by position into that order:
// armature objects (of "armature_data") become ("strVersion", "version", "name",
// "bone_data", others), the first one added when missing, with the version as text;
// display objects (of bones' "display_data") ("name", "displayType", "skin_data",
// others); colour objects ("color") ("a", "r", "g", "b"); contour points (of
// "vertex") ("x", "y"). Other members keep their order after those.
void orderForArmatureBinary(rapidjson::Document& document);

}  // namespace wren::test
