/*
 * Converts between XML property lists and Value trees, in memory or as files. Reading runs from a
 * pugixml document through rootFromDocument() into the recursive convertElement(); writing runs
 * through serializePropertyList() into its counterpart appendValue() and then
 * writeFileAtomically(). Both recursions hand the depth down, with the root at 1, and share one
 * tooDeep flag, which ends the walk and fails the whole list. A value of an unsupported kind
 * inside a container is merely left out.
 */
#include "wren/platform/linux/PropertyList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include <pugixml.hpp>

#include "wren/base/Ref.h"
#include "wren/platform/FileUtils.h"

namespace wren::platform {

namespace {

// The second flag keeps blank text that is an element's only content, so a string of two spaces
// reads as two spaces and not as empty. Indentation between elements is still dropped.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Converts one property-list element; false for kinds that have no value (dates,
// data, anything unknown), which the caller leaves out. Containers nested deeper than
// kMaxPropertyListDepth set `tooDeep` and are left out too; the caller then refuses the
// whole list.
bool convertElement(const pugi::xml_node& node, Value& out, int depth, bool& tooDeep) {
    const char* name = node.name();
    if (std::strcmp(name, "string") == 0) {
        out = Value(std::string(node.text().get()));
        return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out = Value(name[0] == 't');
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        const char* text = node.text().get();
        // Read wide and narrowed like the platform's int reading of a long number.
        const long long wide = std::strtoll(text, nullptr, 10);
        // Keeps the low 32 bits: 4294967297 becomes 1 and 3000000000 becomes -1294967296. Text
        // past the 64-bit range is first clamped by strtoll, so a huge positive number ends as -1.
        out = Value(static_cast<int>(static_cast<int32_t>(static_cast<uint64_t>(wide))));
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        out = Value(std::strtod(node.text().get(), nullptr));
        return true;
    }
    const bool container = std::strcmp(name, "array") == 0 || std::strcmp(name, "dict") == 0;
    // Only containers count, so a plain value inside a container at the deepest allowed level is
    // still accepted.
    if (container && depth > kMaxPropertyListDepth) {
        tooDeep = true;
        return false;
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector vector;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Value element;
            // An element without a value leaves no gap: those after it move up one index.
            if (convertElement(child, element, depth + 1, tooDeep)) vector.push_back(std::move(element));
            if (tooDeep) return false;
        }
        out = Value(std::move(vector));
        return true;
    }
    if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element || std::strcmp(child.name(), "key") != 0) continue;
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
            // A key followed by another key, or by nothing, has no value and is skipped; the loop
            // then takes the second key on its own. So key a, key b, true gives only b.
            if (!valueNode || std::strcmp(valueNode.name(), "key") == 0) continue;
            Value value;
            if (convertElement(valueNode, value, depth + 1, tooDeep)) {
                // When a key appears twice, the later value that converts wins.
                map.insert_or_assign(child.text().get(), std::move(value));
            }
            if (tooDeep) return false;
            child = valueNode;
        }
        out = Value(std::move(map));
        return true;
    }
    return false;
}

template <typename T>
std::string shortestText(T number) {
    // to_chars writes the shortest text that reads back to the same number of type T. Keeping
    // float as float matters: 0.1f gives "0.1", but widened to double it would give
    // "0.10000000149011612". The longest double takes 24 characters, well inside the buffer.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), number);
    return std::string(buffer, result.ptr);
}

// Appends `value` under `parent`; false (nothing appended) for kinds a property
// list cannot hold. Containers nested deeper than kMaxPropertyListDepth set `tooDeep`.
bool appendValue(pugi::xml_node parent, const Value& value, int depth, bool& tooDeep) {
    const Value::Type type = value.getType();
    // The same limit as in convertElement(), so a list is not written deeper than it could be read
    // back.
    if ((type == Value::Type::VECTOR || type == Value::Type::MAP) && depth > kMaxPropertyListDepth) {
        tooDeep = true;
        return false;
    }
    switch (type) {
    case Value::Type::STRING:
        parent.append_child("string").text().set(value.asString().c_str());
        return true;
    case Value::Type::INTEGER:
        parent.append_child("integer").text().set(std::to_string(value.asInt()).c_str());
        return true;
    case Value::Type::FLOAT:
        parent.append_child("real").text().set(shortestText(value.asFloat()).c_str());
        return true;
    case Value::Type::DOUBLE:
        parent.append_child("real").text().set(shortestText(value.asDouble()).c_str());
        return true;
    case Value::Type::BOOLEAN:
        parent.append_child(value.asBool() ? "true" : "false");
        return true;
    case Value::Type::VECTOR: {
        pugi::xml_node array = parent.append_child("array");
        for (const Value& element : value.asValueVector()) {
            // The result is not needed here: an unsupported element has appended nothing, and only
            // excess depth stops the loop.
            appendValue(array, element, depth + 1, tooDeep);
            if (tooDeep) return false;
        }
        return true;
    }
    case Value::Type::MAP: {
        pugi::xml_node dict = parent.append_child("dict");
        const ValueMap& map = value.asValueMap();
        std::vector<const ValueMap::value_type*> entries;
        entries.reserve(map.size());
        for (const auto& entry : map) entries.push_back(&entry);
        // Sorting by key makes equal maps give the same text, whatever order the map iterates in.
        // Pointers are sorted so that no value is copied.
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (const auto* entry : entries) {
            pugi::xml_node key = dict.append_child("key");
            key.text().set(entry->first.c_str());
            // The key has to stand before its value, so it is added first and taken out again if
            // the value could not be written.
            if (!appendValue(dict, entry->second, depth + 1, tooDeep)) dict.remove_child(key);
            if (tooDeep) return false;
        }
        return true;
    }
    case Value::Type::NONE:
    case Value::Type::BYTE:
    case Value::Type::INT_KEY_MAP:
        break;
    }
    return false;
}

void logTooDeep(const char* what) {
    log("property list %s refused: containers nested deeper than %d levels", what, kMaxPropertyListDepth);
}

bool rootFromDocument(const pugi::xml_document& doc, Value& root) {
    // The plist wrapper is optional: a document whose top element is itself a dict or array is
    // read as well.
    pugi::xml_node top = doc.document_element();
    if (!top) return false;
    if (std::strcmp(top.name(), "plist") == 0) {
        top = top.first_child();
        while (top && top.type() != pugi::node_element) top = top.next_sibling();
        if (!top) return false;
    }
    bool tooDeep = false;
    Value converted;
    const bool ok = convertElement(top, converted, 1, tooDeep);
    if (tooDeep) {
        logTooDeep("read");
        return false;
    }
    // `root` is assigned only on success; after a failure the caller's value is as it was.
    if (ok) root = std::move(converted);
    return ok;
}

}  // namespace

bool parsePropertyList(const std::string& text, Value& root) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), kParseOptions)) return false;
    return rootFromDocument(doc, root);
}

bool readPropertyListFile(const std::string& path, Value& root) {
    if (path.empty()) return false;
    struct stat info {};
    // Checked before opening, since the parser loads the whole file into memory and opening a
    // named pipe could block. stat() follows links, so a link to a regular file passes.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > FileUtils::kMaxFileBytes)
        return false;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str(), kParseOptions)) return false;
    return rootFromDocument(doc, root);
}

ValueMap readPropertyListMap(const std::string& path) {
    Value root;
    // A missing file, a malformed one and a root of another kind all give the same empty map;
    // callers who must tell them apart need readPropertyListFile().
    if (!readPropertyListFile(path, root) || root.getType() != Value::Type::MAP) return ValueMap();
    return std::move(root.asValueMap());
}

ValueVector readPropertyListVector(const std::string& path) {
    Value root;
    if (!readPropertyListFile(path, root) || root.getType() != Value::Type::VECTOR) return ValueVector();
    return std::move(root.asValueVector());
}

std::string serializePropertyList(const Value& root) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    bool tooDeep = false;
    appendValue(plist, root, 1, tooDeep);
    if (tooDeep) {
        logTooDeep("not written");
        return std::string();
    }
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

bool writePropertyListFile(const Value& root, const std::string& path) {
    // Empty text means the list was refused as too deep, because a finished one holds at least its
    // declaration and plist element. The file at `path` is then left alone.
    const std::string text = serializePropertyList(root);
    return !text.empty() && writeFileAtomically(path, text);
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    if (path.empty() || path.back() == '/') return false;
    std::string temporary = path + ".XXXXXX";
    // mkstemp fills in the X's in place, so `temporary` now holds the real name. It lies in the
    // target's folder because rename() cannot cross file systems.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = true;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += size_t(n);
    }
    // The bytes must reach the disk before the rename does; otherwise a power loss could leave the
    // final name on an empty or partial file.
    if (ok && fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    // Every failure after the file was made ends here, so no temporary file is left beside the
    // target.
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace wren::platform
