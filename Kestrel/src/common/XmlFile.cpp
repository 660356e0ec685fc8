/*
 * Loads an XML file into a pugixml document and writes that document back to a file or a string.
 * Both loaders open a file and pass it to parse, which reads it whole into a temporary buffer.
 * Both writers first renew the declaration, so even toString changes the document held.
 */
#include "Kestrel/src/common/XmlFile.h"

#include <sstream>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/FileSystem.h"

namespace kestrel {

// The opened file is a temporary that lives until the full expression ends, so the raw pointer
// stays valid throughout parse.
bool XmlFile::load(const std::string& path) { return parse(FileSystem::instance()->open(path, "rb").get()); }

bool XmlFile::loadDataFile(const std::string& name, const char* what) {
    return parse(FileSystem::instance()->openDataFile(name, what).get());
}

bool XmlFile::parse(XFile* file) {
    if (!file) return false;
    if (file->length() == 0 || file->length() > UINT32_MAX) return false;
    size_ = static_cast<uint32_t>(file->length());

    // The size is widened before the extra byte for the terminator is added, so the sum is not
    // computed in 32 bits.
    auto* buffer = static_cast<char*>(allocMemory(size_t(size_) + 1));
    if (!buffer) return false;
    const size_t got = file->read(buffer, size_, 1);
    buffer[got] = '\0';
    const pugi::xml_parse_result result =
        document_.load_buffer(buffer, got, pugi::parse_default, pugi::encoding_auto);
    // load_buffer parses its own copy, so the nodes do not point into this buffer.
    freeMemory(buffer);
    // A file with nothing but a declaration or comments parses to no element.
    if (result.status == pugi::status_no_document_element || (result && !document_.first_child())) {
        Logger::instance()->error("kestrel", "parse xml error: doc.empty");
        return false;
    }
    return static_cast<bool>(result);
}

namespace {

// A second declaration would make the saved file ill-formed, so a document saved
// twice keeps only the newest one.
void replaceDeclaration(pugi::xml_document& document) {
    for (pugi::xml_node node = document.first_child(); node;) {
        // The sibling is fetched first because remove_child destroys the node.
        pugi::xml_node next = node.next_sibling();
        if (node.type() == pugi::node_declaration) document.remove_child(node);
        node = next;
    }
    // Prepended because XML allows a declaration only at the very start.
    pugi::xml_node declaration = document.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
}

}  // namespace

bool XmlFile::save(const std::string& path) {
    replaceDeclaration(document_);
    const std::string fullPath = FileSystem::instance()->fullPath(path);
    return document_.save_file(fullPath.c_str(), "\t", pugi::format_indent, pugi::encoding_auto);
}

std::string XmlFile::toString() {
    replaceDeclaration(document_);
    std::ostringstream out;
    document_.save(out, "\t", pugi::format_indent, pugi::encoding_auto);
    return out.str();
}

}  // namespace kestrel
