#pragma once

#include <rapidjson/fwd.h>

#include "wren/base/Ref.h"
#include "wren/base/Vector.h"
#include "wren/layout-readers/ActionFrame.h"
#include "wren/ui/Widget.h"

namespace wren {
class Node;
class Sequence;
class Spawn;
}  // namespace wren

namespace wrenkit {

class BinaryLayoutLoader;
class BinaryLayoutNode;

// The key frames of one widget in a layout timeline, one list per frame kind, and the
// engine action that plays them. The widget is found by its action tag under the
// layout's root and is not retained: the timelines outlive the screen, so a widget that
// is destroyed unbinds itself, and playback then does nothing.
class ActionNode : public wren::Ref, public wren::ui::WidgetWatcher {
public:
    static ActionNode* create();
    ~ActionNode() override;

    // Shows the state at `time` (seconds); whether a list reached a frame at or after it.
    virtual bool updateActionToTimeLine(float time);
    virtual void playAction();
    virtual void stopAction();
    virtual void initWithDictionary(const rapidjson::Value& dictionary, wren::Ref* root);
    virtual void initWithBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, wren::Ref* root);
    virtual bool isActionDoneOnce();
    virtual wren::Node* getActionNode();
    // Rebuilds the spawn from the frames; null without a widget or without two frames
    // in any list.
    virtual wren::Spawn* refreshActionProperty();
    virtual void runAction();
    virtual void initActionNodeFromRoot(wren::Ref* root);
    virtual void easingToFrame(float duration, float delay, ActionFrame* source, ActionFrame* destination);

    // Also rebuilds the spawn.
    void setUnitTime(float unitTime);
    float getUnitTime() const { return unitTime_; }
    void setActionTag(int tag) { actionTag_ = tag; }
    int getActionTag() const { return actionTag_; }
    void setObject(wren::Ref* object);
    wren::Ref* getObject() const { return object_; }
    // Appends to the list of the frame's kind.
    void addFrame(ActionFrame* frame);
    const wren::Vector<ActionFrame*>& getFrames(ActionFrame::Kind kind) const { return frames_[kind]; }
    wren::Spawn* getSpawn() const { return spawn_; }
    // Over the first (last) frame of each list; 0 when every list is empty.
    int getFirstFrameIndex() const;
    int getLastFrameIndex() const;

    void widgetGone(wren::ui::Widget* widget) override;

protected:
    ActionNode() = default;
    // The time from one frame to another at the unit time.
    float secondsBetween(const ActionFrame* from, const ActionFrame* to) const;

    float unitTime_ = 0.1f;
    int actionTag_ = 0;
    wren::Spawn* spawn_ = nullptr;
    wren::Sequence* action_ = nullptr;
    wren::Ref* object_ = nullptr;
    wren::Vector<ActionFrame*> frames_[ActionFrame::kKindCount];
};

}  // namespace wrenkit
