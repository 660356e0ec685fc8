#pragma once

#include <string>

#include "wren/base/Ref.h"

namespace wren {

class Node;

// A small object a node carries under a name: told when it joins and leaves its node
// and, while its node's per-frame update runs, updated every frame.
class Component : public Ref {
public:
    ~Component() override = default;

    virtual bool init() { return true; }
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void update(float /*delta*/) {}
    // Sets the component up from scene data (a wrenkit::SerializeData); whether that
    // worked.
    virtual bool serialize(void* /*data*/) { return true; }
    // Stored and reported; the container does not consult it.
    virtual bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Node* getOwner() const { return owner_; }
    // The node does not retain its components' owner link, nor the reverse.
    void setOwner(Node* owner) { owner_ = owner; }

protected:
    Component() = default;

    Node* owner_ = nullptr;
    std::string name_;
    bool enabled_ = true;
};

}  // namespace wren
