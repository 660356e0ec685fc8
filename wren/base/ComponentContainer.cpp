/*
 * Keeps a node's components in a map sorted by name, holding one reference to each from add()
 * until it is removed. Joining and leaving call back into the component, and those callbacks may
 * change the container, so the map is brought up to date before they run.
 */
#include "wren/base/ComponentContainer.h"

#include <vector>

#include "wren/base/Component.h"
#include "wren/nodes/Node.h"

namespace wren {

ComponentContainer::~ComponentContainer() {
    if (!components_) return;
    for (auto& [name, component] : *components_) component->release();
}

Component* ComponentContainer::get(const std::string& name) const {
    if (!components_) return nullptr;
    const auto it = components_->find(name);
    return it == components_->end() ? nullptr : it->second;
}

bool ComponentContainer::add(Component* component) {
    if (!component) return false;
    if (!components_) components_ = std::make_unique<std::map<std::string, Component*>>();
    if (components_->count(component->getName())) return false;
    component->setOwner(owner_);
    component->retain();
    // The key is the name at this moment; a later setName() does not move the entry. Owner and
    // entry are in place before onEnter(), so the component can already find its node and itself.
    components_->emplace(component->getName(), component);
    component->onEnter();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    if (!components_) return false;
    const auto it = components_->find(name);
    if (it == components_->end()) return false;
    Component* component = it->second;
    // Erased first, so onExit() no longer finds the component here; the map's reference keeps it
    // alive until the release below.
    components_->erase(it);
    component->onExit();
    component->setOwner(nullptr);
    component->release();
    return true;
}

void ComponentContainer::removeAll() {
    if (!components_) return;
    // Taken out first: a component's onExit may reach back into its node.
    const auto components = std::move(components_);
    for (auto& [name, component] : *components) {
        component->onExit();
        component->setOwner(nullptr);
    }
    // Released only after every onExit() has run, so one component's exit can still reach the
    // others.
    for (auto& [name, component] : *components) component->release();
    if (owner_) owner_->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
    if (!components_) return;
    // An update may drop the last outside reference to the node, so it is held until the pass
    // ends. Components are held likewise: one removed during the pass still gets its update, and
    // one added waits for the next visit.
    owner_->retain();
    // A copy: a component's update may add or remove components.
    std::vector<Component*> current;
    current.reserve(components_->size());
    for (auto& [name, component] : *components_) {
        component->retain();
        current.push_back(component);
    }
    for (Component* component : current) {
        component->update(delta);
        component->release();
    }
    owner_->release();
}

bool ComponentContainer::isEmpty() const { return !components_ || components_->empty(); }

}  // namespace wren
