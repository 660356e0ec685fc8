#pragma once

#include <rapidjson/fwd.h>

#include <string>

#include "wren/base/Component.h"

namespace wren {
class Node;
}

namespace wrenkit {

struct ComponentHeader;
struct SerializeData;

// Shows a node made from scene data (a sprite, a particle system, an armature or a
// layout's widgets) as a child of its owner while it is attached.
class ComRender : public wren::Component {
public:
    static ComRender* create();
    static wren::Ref* createInstance();

    ~ComRender() override;

    void onEnter() override;
    void onExit() override;
    bool serialize(void* data) override;
    virtual wren::Node* getNode() { return render_; }
    // Retained; null drops the current node.
    virtual void setNode(wren::Node* node);

protected:
    ComRender();

    // Reads and parses a JSON file; false (logged) when it cannot be read or parsed.
    bool readJson(const std::string& fileName, rapidjson::Document& document);
    // "WRArmature": the armature named by the file, playing the chosen movement.
    bool serializeArmature(const SerializeData* description, const ComponentHeader& header,
                           const std::string& filePath);

    wren::Node* render_ = nullptr;
};

}  // namespace wrenkit
