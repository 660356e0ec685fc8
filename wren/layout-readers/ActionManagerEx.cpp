/*
 * Reads a layout's animation section, from JSON or binary, into action objects bound to the widget
 * tree under root, and keeps the list by bare file name. Both readers end in keep, which does not
 * replace a list already there, so releaseActions has to run before a file is read again for a new
 * tree.
 */
#include "wren/layout-readers/ActionManagerEx.h"

#include <rapidjson/document.h>

#include <cstring>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"

namespace wrenkit {

namespace {

// Both "ui/menu.json" and "menu.json" give "menu.json", so equal names in different folders share
// one entry.
std::string withoutFolder(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

ActionManagerEx* ActionManagerEx::getInstance() {
    static ActionManagerEx* instance = new ActionManagerEx();
    return instance;
}

void ActionManagerEx::keep(const char* fileName, wren::Vector<ActionObject*>&& list) {
    // When the name is already present, emplace changes nothing and the list just read is dropped.
    // The null check is needed because std::string cannot be built from a null pointer.
    actions_.emplace(withoutFolder(fileName ? fileName : ""), std::move(list));
}

void ActionManagerEx::initWithDictionary(const char* fileName, const rapidjson::Value& animation, wren::Ref* root) {
    JsonHelper* json = JsonHelper::getInstance();
    wren::Vector<ActionObject*> list;
    const int count = json->getArrayCount(animation, "actionlist");
    for (int i = 0; i < count; ++i) {
        ActionObject* object = ActionObject::create();
        object->initWithDictionary(json->getDictionaryFromArray(animation, "actionlist", i), root);
        list.pushBack(object);
    }
    keep(fileName, std::move(list));
}

void ActionManagerEx::initWithBinary(const char* fileName, wren::Ref* root, const BinaryLayoutLoader* loader,
                                     const BinaryLayoutNode* animation) {
    wren::Vector<ActionObject*> list;
    const BinaryLayoutNode* children = animation ? animation->getChildArray(loader) : nullptr;
    const int count = animation ? animation->getChildCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(children[i].getName(loader), "actionlist") != 0) continue;
        const BinaryLayoutNode* timelines = children[i].getChildArray(loader);
        for (int t = 0; t < children[i].getChildCount(); ++t) {
            ActionObject* object = ActionObject::create();
            object->initWithBinary(loader, &timelines[t], root);
            list.pushBack(object);
        }
        // Only the first action list counts. With none, or a null section, an empty list is still
        // kept.
        break;
    }
    keep(fileName, std::move(list));
}

// The pointer survives the adding of other files, but not releaseActions for this one.
const wren::Vector<ActionObject*>* ActionManagerEx::getActionList(const std::string& fileName) const {
    const auto it = actions_.find(withoutFolder(fileName));
    return it == actions_.end() ? nullptr : &it->second;
}

void ActionManagerEx::releaseActions(const std::string& fileName) { actions_.erase(withoutFolder(fileName)); }

}  // namespace wrenkit
