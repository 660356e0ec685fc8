#pragma once

#include <rapidjson/fwd.h>

#include <string>

namespace wrenkit {

class BinaryLayoutLoader;
class BinaryLayoutNode;

// What a component's serialize receives: its description in scene data, either a JSON
// object or a node of a binary layout file with the loader that owns it.
struct SerializeData {
    const rapidjson::Value* json = nullptr;
    const BinaryLayoutNode* node = nullptr;
    const BinaryLayoutLoader* loader = nullptr;
};

// The items every scene component description starts with.
struct ComponentHeader {
    std::string className;
    std::string name;  // the class name when the data names none
    std::string path;
    std::string plist;
    int resourceType = -1;
    bool fromJson = false;
};

// Reads the header of a component description. False when a required item is
// missing: the class name, the file data (its record is member "fileData" in JSON,
// child `fileDataChild` in the binary form) and, when `needsPath`, "path" in JSON; with
// `plistToo` "plistFile" is read as well and one of the two must be there in JSON.
// Binary items are read by position; a missing one takes its default. File names
// that would leave the program's files read as empty (see wren/platform/DataFilePath.h).
bool readComponentHeader(const SerializeData* data, int fileDataChild, bool needsPath, bool plistToo,
                         ComponentHeader& header);

// The value text of child `index` of a binary node, or "" when it has fewer children.
const char* binaryChildValue(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, int index);

}  // namespace wrenkit
