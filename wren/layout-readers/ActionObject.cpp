/*
 * Builds one named timeline from a JSON dictionary or a binary layout node and works out how long
 * it lasts. Both readers take the name, loop flag and unit time, then create a node per list
 * entry, let it read its frames against the root and pass it to one shared step that records it.
 * The unit time has to be known before that step, which uses it for both the node and the total.
 */
#include "wren/layout-readers/ActionObject.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/math/MathUtil.h"

namespace wrenkit {

ActionObject* ActionObject::create() {
    auto* object = new ActionObject();
    object->autorelease();
    return object;
}

void ActionObject::setUnitTime(float unitTime) {
    unitTime_ = unitTime;
    for (ActionNode* node : actionNodes_) node->setUnitTime(unitTime);
}

// The node must have its frames by now, since its span is taken here once. With spans of 30 and 40
// frames at a unit time of 0.1, the longest one gives a total of 4 seconds.
void ActionObject::addActionNode(ActionNode* node) {
    node->setUnitTime(unitTime_);
    actionNodes_.pushBack(node);
    const int64_t span = framesBetween(node->getFirstFrameIndex(), node->getLastFrameIndex());
    if (span > maxSpan_) maxSpan_ = span;
    totalTime_ = float(maxSpan_) * unitTime_;
}

void ActionObject::initWithDictionary(const rapidjson::Value& dictionary, wren::Ref* root) {
    JsonHelper* json = JsonHelper::getInstance();
    name_ = json->getStringValue(dictionary, "name", "");
    loop_ = json->getBooleanValue(dictionary, "loop");
    setUnitTime(json->getFloatValue(dictionary, "unittime"));
    const int count = json->getArrayCount(dictionary, "actionnodelist");
    for (int i = 0; i < count; ++i) {
        ActionNode* node = ActionNode::create();
        node->initWithDictionary(json->getDictionaryFromArray(dictionary, "actionnodelist", i), root);
        addActionNode(node);
    }
}

void ActionObject::initWithBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, wren::Ref* root) {
    const BinaryLayoutNode* children = node->getChildArray(loader);
    const BinaryLayoutNode* nodeList = nullptr;
    for (int i = 0; i < node->getChildCount(); ++i) {
        const char* key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (std::strcmp(key, "name") == 0) name_ = value;
        else if (std::strcmp(key, "loop") == 0) loop_ = textToIntClamped(value) == 1;
        else if (std::strcmp(key, "unittime") == 0) setUnitTime(float(wren::atofTruncated(value)));
        else if (std::strcmp(key, "actionnodelist") == 0) nodeList = &children[i];
    }
    // The loop above only remembers the list, so a unit time written after it in the file still
    // reaches the nodes.
    if (!nodeList) return;
    const BinaryLayoutNode* elements = nodeList->getChildArray(loader);
    for (int i = 0; i < nodeList->getChildCount(); ++i) {
        ActionNode* actionNode = ActionNode::create();
        actionNode->initWithBinary(loader, &elements[i], root);
        addActionNode(actionNode);
    }
}

}  // namespace wrenkit
