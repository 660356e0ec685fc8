/*
 * Reads the common opening items of a component description into a ComponentHeader, from JSON by
 * member name or from a binary node by child position. readComponentHeader picks the form, lets
 * the matching reader fill the header, then applies the steps both forms share: the fallback for
 * the name and the check of the two file names. A reader that misses a required item returns
 * false, and the shared steps are skipped.
 */
#include "wren/components/SerializeData.h"

#include <rapidjson/document.h>

#include <cstdlib>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/platform/FileUtils.h"

namespace wrenkit {

const char* binaryChildValue(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, int index) {
    if (!loader || !node || index < 0 || index >= node->getChildCount()) return "";
    return node->getChildArray(loader)[index].getValue(loader);
}

namespace {

bool readJsonHeader(const rapidjson::Value& json, bool needsPath, bool plistToo, ComponentHeader& header) {
    JsonHelper* helper = JsonHelper::getInstance();
    const char* className = helper->getStringValue(json, "classname");
    if (!className) return false;
    header.className = className;
    if (const char* name = helper->getStringValue(json, "name")) header.name = name;
    const rapidjson::Value& fileData = helper->getSubDictionary(json, "fileData");
    if (!helper->checkObjectExist(fileData)) return false;
    const char* path = helper->getStringValue(fileData, "path");
    const char* plist = plistToo ? helper->getStringValue(fileData, "plistFile") : nullptr;
    if (needsPath && !path) return false;
    if (plistToo && !path && !plist) return false;
    if (path) header.path = path;
    if (plist) header.plist = plist;
    header.resourceType = helper->getIntValue(fileData, "resourceType", -1);
    return true;
}

bool readBinaryHeader(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, int fileDataChild,
                      bool plistToo, ComponentHeader& header) {
    // Child 1 holds the class name and child fileDataChild the file record, so both must exist
    // before the array is indexed: with fileDataChild 3 a node needs at least four children.
    if (!loader || node->getChildCount() <= 1 || node->getChildCount() <= fileDataChild) return false;
    header.className = binaryChildValue(loader, node, 1);
    if (header.className.empty()) return false;
    header.name = binaryChildValue(loader, node, 2);
    const BinaryLayoutNode* fileData = &node->getChildArray(loader)[fileDataChild];
    header.path = binaryChildValue(loader, fileData, 0);
    if (plistToo) header.plist = binaryChildValue(loader, fileData, 1);
    const char* type = binaryChildValue(loader, fileData, 2);
    // Missing or empty text means no type, -1, the same default as in JSON.
    header.resourceType = type[0] ? textToIntClamped(type) : -1;
    return true;
}

}  // namespace

bool readComponentHeader(const SerializeData* data, int fileDataChild, bool needsPath, bool plistToo,
                         ComponentHeader& header) {
    header = ComponentHeader();
    if (!data) return false;
    bool ok;
    // A JSON null counts as no JSON, so the binary node is tried next.
    if (data->json && !data->json->IsNull()) {
        header.fromJson = true;
        ok = readJsonHeader(*data->json, needsPath, plistToo, header);
    } else if (data->node) {
        ok = readBinaryHeader(data->loader, data->node, fileDataChild, plistToo, header);
    } else {
        return false;
    }
    if (!ok) return false;
    if (header.name.empty()) header.name = header.className;
    // Runs after the needsPath test, so a name rejected here still gives a successful result with
    // an empty path; callers have to expect that even when they asked for a path.
    header.path = wren::FileUtils::getInstance()->checkedDataFilePath(header.path, "scene component");
    header.plist = wren::FileUtils::getInstance()->checkedDataFilePath(header.plist, "scene component");
    return true;
}

}  // namespace wrenkit
