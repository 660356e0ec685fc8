#pragma once

#include <string>
#include <unordered_map>

#include "wren/base/Ref.h"

namespace wren {

// Makes objects from the class names written in layout and scene files. Widget
// classes, widget readers and components register a creator under their class name
// at program start; the readers then ask for "Button", "ButtonReader" and so on.
class ObjectFactory {
public:
    // Returns a new object (for widgets, autoreleased; for readers, the reader's
    // single instance) or null.
    using Creator = Ref* (*)();

    struct TypeEntry {
        TypeEntry() = default;
        // Keeps both and registers the entry with the factory.
        TypeEntry(std::string name, Creator creator);

        std::string name;
        Creator creator = nullptr;
    };

    // Made on first use (also by the first registration) and kept for the life of
    // the process, so that entries built before main can register.
    static ObjectFactory* getInstance();

    // Adds a copy of `entry`. The first registration of a name wins: a later one
    // under the same name is dropped.
    void registerType(const TypeEntry& entry);
    // What the creator registered under `name` returns; null for an unknown name or
    // an empty creator. The factory keeps no reference on the result.
    Ref* createObject(const std::string& name) const;

private:
    ObjectFactory() = default;
    ~ObjectFactory() = default;

    std::unordered_map<std::string, TypeEntry> types_;
};

}  // namespace wren
