#include "wren/base/ObjectFactory.h"

#include <utility>

namespace wren {

ObjectFactory::TypeEntry::TypeEntry(std::string name, Creator creator)
    : name(std::move(name)), creator(creator) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory* ObjectFactory::getInstance() {
    // Never destroyed: static entries of other files may still refer to it while the
    // process ends.
    static ObjectFactory* instance = new ObjectFactory();
    return instance;
}

void ObjectFactory::registerType(const TypeEntry& entry) { types_.emplace(entry.name, entry); }

Ref* ObjectFactory::createObject(const std::string& name) const {
    const auto it = types_.find(name);
    if (it == types_.end() || !it->second.creator) return nullptr;
    return it->second.creator();
}

}  // namespace wren
