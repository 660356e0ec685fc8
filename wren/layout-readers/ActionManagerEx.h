#pragma once

#include <rapidjson/fwd.h>

#include <string>
#include <unordered_map>

#include "wren/base/Ref.h"
#include "wren/base/Vector.h"
#include "wren/layout-readers/ActionObject.h"

namespace wrenkit {

// Keeps the timelines of every layout read, by the layout's file name (without its
// folder), for the life of the process.
class ActionManagerEx : public wren::Ref {
public:
    static ActionManagerEx* getInstance();

    // The "animation" section of a layout read from `fileName`. A file name already
    // known keeps the timelines read first.
    void initWithDictionary(const char* fileName, const rapidjson::Value& animation, wren::Ref* root);
    void initWithBinary(const char* fileName, wren::Ref* root, const BinaryLayoutLoader* loader,
                        const BinaryLayoutNode* animation);

    // The timelines kept for a file name (with or without its folder), or null.
    const wren::Vector<ActionObject*>* getActionList(const std::string& fileName) const;
    // Forgets the timelines of a file (with or without its folder): its widget tree is
    // going, and the next read of the file binds new ones to the new tree.
    void releaseActions(const std::string& fileName);

private:
    ActionManagerEx() = default;
    void keep(const char* fileName, wren::Vector<ActionObject*>&& list);

    std::unordered_map<std::string, wren::Vector<ActionObject*>> actions_;
};

}  // namespace wrenkit
