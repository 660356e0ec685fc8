#pragma once

#include <rapidjson/fwd.h>

#include <string>

#include "wren/base/Ref.h"
#include "wren/base/Vector.h"
#include "wren/layout-readers/ActionNode.h"

namespace wrenkit {

// One named timeline of a layout: an action node per animated widget.
class ActionObject : public wren::Ref {
public:
    static ActionObject* create();
    ~ActionObject() override = default;

    void initWithDictionary(const rapidjson::Value& dictionary, wren::Ref* root);
    void initWithBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, wren::Ref* root);

    // Also sets it on every action node.
    void setUnitTime(float unitTime);
    float getUnitTime() const { return unitTime_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setLoop(bool loop) { loop_ = loop; }
    bool getLoop() const { return loop_; }
    // The longest span of frames of its nodes times the unit time.
    float getTotalTime() const { return totalTime_; }
    const wren::Vector<ActionNode*>& getActionNodes() const { return actionNodes_; }

protected:
    ActionObject() = default;
    // Appends a node already read and accounts for its span.
    void addActionNode(ActionNode* node);

    wren::Vector<ActionNode*> actionNodes_;
    std::string name_;
    bool loop_ = false;
    float unitTime_ = 0.1f;
    float totalTime_ = 0.0f;
    int64_t maxSpan_ = 0;
};

}  // namespace wrenkit
