#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>

#include "Kestrel/src/common/IBase.h"

namespace kestrel {

class XFile;

// An XML document read through the layer's file system (so the writable folder
// and packed files count) and saved with a declaration. Readers make one as a
// local, load it, walk `document()` with pugixml's accessors and drop it.
class XmlFile : public virtual IBase {
public:
    XmlFile() = default;
    ~XmlFile() override = default;

    // False for a missing, empty or unparsable file; a document without any node
    // is logged.
    bool load(const std::string& path);
    // The same for a file that downloadable data names: through
    // FileSystem::openDataFile, so that a name leading out of the program's files is
    // refused with one log line naming `what`.
    bool loadDataFile(const std::string& name, const char* what);
    // Saves with a version 1.0, UTF-8 declaration, tab-indented, at the engine's
    // full path of `path` (an absolute path as it is).
    bool save(const std::string& path);
    // The text `save` writes.
    std::string toString();

    pugi::xml_document& document() { return document_; }
    const pugi::xml_document& document() const { return document_; }
    // Bytes of the file last loaded.
    uint32_t size() const { return size_; }

private:
    bool parse(XFile* file);

    uint32_t size_ = 0;
    pugi::xml_document document_;
};

}  // namespace kestrel
