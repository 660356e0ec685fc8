/*
 * Serves string settings from a value map held in memory while emptying an older XML file key by
 * key. A read tries the XML file first: a filled element found there moves into the map and leaves
 * the file, otherwise the map answers. A write also drops the key's XML element, since a stale one
 * would win over the new value on the next read. The map lives in file-level state beside the
 * instance, and getInstance fixes the XML path that the lookups depend on.
 */
#include "wren/base/UserDefault.h"

#include <tinyxml2.h>

#include <cstdio>
#include <memory>

#include "wren/base/Value.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/Storage.h"

namespace wren {

UserDefault* UserDefault::s_sharedUserDefault = nullptr;

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The legacy file, fixed once per process.
std::string s_legacyFilePath;
bool s_legacyPathComputed = false;

// The user defaults: loaded from the writable folder on first use, written back
// on flush.
struct Store {
    bool loaded = false;
    bool dirty = false;
    std::string path;
    ValueMap values;
};
Store s_store;

void platformLog(const char* message) { std::fprintf(stderr, "%s\n", message); }

// Loads the map on the first call, and again after destroyInstance has reset the state. Later
// calls return the same copy, so changes made to the file in between are not noticed.
Store& store() {
    if (!s_store.loaded) {
        s_store.path = FileUtils::getInstance()->getWritablePath() + UserDefault::kStoreFileName;
        s_store.values = FileUtils::getInstance()->getValueMapFromFile(s_store.path);
        s_store.dirty = false;
        s_store.loaded = true;
    }
    return s_store;
}

void synchronize() {
    Store& s = store();
    if (!s.dirty) return;
    // A failed write leaves the flag set, so the next flush tries again.
    if (FileUtils::getInstance()->writeToFile(s.values, s.path)) s.dirty = false;
}

// The element of `key` in the legacy file, with the document holding it.
XMLElement* getXMLNodeForKey(const std::string& key, std::unique_ptr<XMLDocument>& doc) {
    // Opening the file only tests that it exists; without it, each lookup goes straight to the map
    // and nothing is logged.
    FILE* file = std::fopen(s_legacyFilePath.c_str(), "r");
    if (!file) return nullptr;
    std::fclose(file);

    doc = std::make_unique<XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    const std::string text = FileUtils::getInstance()->getStringFromFile(s_legacyFilePath);
    if (text.empty()) {
        platformLog("can not read xml file");
        return nullptr;
    }
    doc->Parse(text.data(), text.size());
    XMLElement* root = doc->FirstChildElement();
    if (!root) {
        platformLog("read root node error");
        return nullptr;
    }
    XMLElement* current = root->FirstChildElement();
    if (!current) {
        // Every key has moved over: the old store is used up.
        std::remove(s_legacyFilePath.c_str());
        return nullptr;
    }
    for (; current; current = current->NextSiblingElement()) {
        // The element belongs to `doc`, so the caller must keep `doc` alive while using the
        // pointer.
        if (key == current->Name()) return current;
    }
    return nullptr;
}

// Rewrites the whole legacy file from what remains of the document, then frees the document; other
// pointers into it are dangling afterwards.
void deleteNode(std::unique_ptr<XMLDocument>& doc, XMLElement* node) {
    if (!doc || !node) return;
    node->Parent()->DeleteChild(node);
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc->Print(&printer);
    // CStrSize counts the terminating NUL, which must stay out of the file: 40 characters of text
    // report 41.
    Storage::replaceFile(s_legacyFilePath, std::string(printer.CStr(), size_t(printer.CStrSize() - 1)));
    doc.reset();
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!s_legacyPathComputed) {
        s_legacyFilePath = Storage::getCachesFolder() + "/" + kLegacyFileName;
        s_legacyPathComputed = true;
    }
    if (!s_sharedUserDefault) s_sharedUserDefault = new UserDefault();
    return s_sharedUserDefault;
}

void UserDefault::destroyInstance() {
    // Without this check synchronize would load the file just to have the copy thrown away.
    if (s_store.loaded) {
        synchronize();
        s_store = Store();
    }
    delete s_sharedUserDefault;
    s_sharedUserDefault = nullptr;
}

std::string UserDefault::getStringForKey(const std::string& key) { return getStringForKey(key, std::string()); }

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::unique_ptr<XMLDocument> doc;
    XMLElement* node = getXMLNodeForKey(key, doc);
    if (node) {
        if (node->FirstChild()) {
            std::string value = node->FirstChild()->Value() ? node->FirstChild()->Value() : "";
            setStringForKey(key, value);
            flush();
            deleteNode(doc, node);
            return value;
        }
        // An element without content holds no value, so it is dropped and the lookup goes on in
        // the map.
        deleteNode(doc, node);
    }

    const ValueMap& values = store().values;
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    // Numbers and booleans are handed out as text, INTEGER 5 as "5"; a container, BYTE or NONE
    // counts as nothing stored.
    switch (it->second.getType()) {
    case Value::Type::STRING:
    case Value::Type::INTEGER:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
    case Value::Type::BOOLEAN:
        return it->second.asString();
    default:
        return defaultValue;
    }
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::unique_ptr<XMLDocument> doc;
    if (XMLElement* node = getXMLNodeForKey(key, doc)) deleteNode(doc, node);

    Store& s = store();
    s.values.insert_or_assign(key, Value(value));
    s.dirty = true;
}

void UserDefault::flush() { synchronize(); }

}  // namespace wren
