#pragma once

#include <rapidjson/document.h>

#include <string>

#include "wren/base/Component.h"

namespace wrenkit {

// A key/value component of scene data; its file's JSON document is kept whole.
class ComAttribute : public wren::Component {
public:
    static ComAttribute* create();
    // The object factory's creator: a new autoreleased instance, or null.
    static wren::Ref* createInstance();

    ~ComAttribute() override = default;

    bool init() override { return true; }
    // The file of the description (resource type 0 only) parsed into the document.
    bool serialize(void* data) override;
    // Reads `path` as text and parses it; whether it parsed.
    bool parse(const std::string& path);

    const rapidjson::Document& getDocument() const { return document_; }

protected:
    ComAttribute();

    rapidjson::Document document_;
};

}  // namespace wrenkit
