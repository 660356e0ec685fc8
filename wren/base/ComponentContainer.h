#pragma once

#include <map>
#include <memory>
#include <string>

namespace wren {

class Component;
class Node;

// The components of one node, by name. Made by the node's first addComponent.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner) : owner_(owner) {}
    // Releases the components still held (without onExit).
    virtual ~ComponentContainer();
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    virtual Component* get(const std::string& name) const;
    // False (nothing changes, the caller keeps the component) when one of that name is
    // held; otherwise it joins the owner, is retained and entered.
    virtual bool add(Component* component);
    // False when none of that name is held; otherwise it exits, leaves the owner and
    // is released.
    virtual bool remove(const std::string& name);
    // Every component exits and is released, then the owner's per-frame update stops.
    virtual void removeAll();
    // Updates every component once.
    virtual void visit(float delta);
    bool isEmpty() const;

private:
    // Null until the first add and again after removeAll.
    std::unique_ptr<std::map<std::string, Component*>> components_;
    Node* owner_;
};

}  // namespace wren
