/*
 * Holds one widget's key frames, in a separate list for each kind of value, and either plays them
 * or poses the widget at a given time. Loading fills the lists and binds the widget by its action
 * tag; setUnitTime then turns the gaps between frames into seconds and builds the spawn that
 * playAction runs. updateActionToTimeLine needs no spawn: it makes short-lived actions straight
 * from the frames and applies them at once. The bound object is not retained, so a widget reports
 * its end through widgetGone, after which playing and posing do nothing.
 */
#include "wren/layout-readers/ActionNode.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "wren/actions/ActionInterval.h"
#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/math/MathUtil.h"
#include "wren/nodes/Node.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace wrenkit {

namespace {

// The values one frame object of the file gives every frame made from it.
void stamp(ActionFrame* frame, int index, int easing, const std::vector<float>& parameter) {
    // Each frame gets its own copy of the easing, so frames of different kinds made from one file
    // object can be changed independently.
    frame->setFrameIndex(index);
    frame->setEasingType(easing);
    frame->setEasingParameter(parameter);
}

}  // namespace

ActionNode* ActionNode::create() {
    auto* node = new ActionNode();
    node->autorelease();
    return node;
}

// Unbinding first takes this node off the widget's watchers; otherwise the widget would later
// notify a destroyed node.
ActionNode::~ActionNode() {
    setObject(nullptr);
    wren::safeRelease(action_);
    wren::safeRelease(spawn_);
}

// The old widget is left before the new one is watched, so at most one widget has this node as a
// watcher. The pointer is not retained, and only widgets announce their end: any other object must
// stay alive until it is replaced here.
void ActionNode::setObject(wren::Ref* object) {
    if (auto* widget = dynamic_cast<wren::ui::Widget*>(object_)) widget->removeWatcher(this);
    object_ = object;
    if (auto* widget = dynamic_cast<wren::ui::Widget*>(object_)) widget->addWatcher(this);
}

void ActionNode::widgetGone(wren::ui::Widget* widget) {
    // The comparison keeps a newer binding intact if the notice comes from another widget. The
    // watcher is not removed here, as the widget itself is going.
    if (object_ == widget) object_ = nullptr;
}

// Frames stay in the order they are added, without sorting. The other methods take the front as
// the earliest and the back as the latest, so add them with rising indexes.
void ActionNode::addFrame(ActionFrame* frame) {
    if (frame) frames_[frame->getKind()].pushBack(frame);
}

void ActionNode::initWithDictionary(const rapidjson::Value& dictionary, wren::Ref* root) {
    JsonHelper* json = JsonHelper::getInstance();
    actionTag_ = json->getIntValue(dictionary, "ActionTag");
    const int count = json->getArrayCount(dictionary, "actionframelist");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& f = json->getDictionaryFromArray(dictionary, "actionframelist", i);
        const int index = json->getIntValue(f, "frameid");
        const int easing = json->getIntValue(f, "tweenType");
        std::vector<float> parameter;
        const int parameters = json->getArrayCount(f, "tweenParameter");
        for (int p = 0; p < parameters; ++p) parameter.push_back(json->getFloatValueAt(f, "tweenParameter", p));

        // One file object can yield several frames, one for each kind whose leading key is
        // present. With "positionx" and "opacity" at frame 12, a move frame and a fade frame are
        // both made for index 12.
        if (json->hasMember(f, "positionx")) {
            ActionMoveFrame* frame = ActionMoveFrame::create();
            stamp(frame, index, easing, parameter);
            frame->setPosition(wren::Vec2(json->getFloatValue(f, "positionx"), json->getFloatValue(f, "positiony")));
            addFrame(frame);
        }
        if (json->hasMember(f, "scalex")) {
            ActionScaleFrame* frame = ActionScaleFrame::create();
            stamp(frame, index, easing, parameter);
            frame->setScaleX(json->getFloatValue(f, "scalex"));
            frame->setScaleY(json->getFloatValue(f, "scaley"));
            addFrame(frame);
        }
        if (json->hasMember(f, "rotation")) {
            ActionRotationFrame* frame = ActionRotationFrame::create();
            stamp(frame, index, easing, parameter);
            frame->setRotation(json->getFloatValue(f, "rotation"));
            addFrame(frame);
        }
        if (json->hasMember(f, "opacity")) {
            ActionFadeFrame* frame = ActionFadeFrame::create();
            stamp(frame, index, easing, parameter);
            frame->setOpacity(json->getIntValue(f, "opacity"));
            addFrame(frame);
        }
        if (json->hasMember(f, "colorr")) {
            ActionTintFrame* frame = ActionTintFrame::create();
            stamp(frame, index, easing, parameter);
            frame->setColor(wren::Color3B(uint8_t(json->getIntValue(f, "colorr")), uint8_t(json->getIntValue(f, "colorg")),
                                          uint8_t(json->getIntValue(f, "colorb"))));
            addFrame(frame);
        }
    }
    // Binding comes after the tag has been read, because the widget is looked up by that tag.
    initActionNodeFromRoot(root);
}

// Unlike the JSON reader, this one takes the values in file order and makes a frame as soon as the
// last key of its kind turns up: "positiony", "scaley" or "colorr". The index, the easing and the
// partner values must therefore stand before that key. An object that leaves out "frameid" or
// "tweenType" uses those of the object before it.
void ActionNode::initWithBinary(const BinaryLayoutLoader* loader, const BinaryLayoutNode* node, wren::Ref* root) {
    const int count = node->getChildCount();
    const BinaryLayoutNode* children = node->getChildArray(loader);
    // Carried from one frame object to the next within this node.
    int index = 0;
    int easing = 0;
    float x = 0.0f;
    float scaleX = 0.0f;
    for (int i = 0; i < count; ++i) {
        const BinaryLayoutNode& child = children[i];
        const char* key = child.getName(loader);
        if (std::strcmp(key, "ActionTag") == 0) {
            actionTag_ = textToIntClamped(child.getValue(loader));
            continue;
        }
        if (std::strcmp(key, "actionframelist") != 0) continue;
        const BinaryLayoutNode* frameObjects = child.getChildArray(loader);
        for (int f = 0; f < child.getChildCount(); ++f) {
            const BinaryLayoutNode& object = frameObjects[f];
            // Easing parameters and the two colour parts start afresh for each frame object,
            // unlike the values declared above the loop.
            std::vector<float> parameter;
            uint8_t green = 255;
            uint8_t blue = 255;
            const BinaryLayoutNode* values = object.getChildArray(loader);
            for (int v = 0; v < object.getChildCount(); ++v) {
                const BinaryLayoutNode& value = values[v];
                const char* name = value.getName(loader);
                const char* text = value.getValue(loader);
                ActionFrame* made = nullptr;
                if (std::strcmp(name, "frameid") == 0) {
                    index = textToIntClamped(text);
                } else if (std::strcmp(name, "tweenType") == 0) {
                    easing = textToIntClamped(text);
                } else if (std::strcmp(name, "tweenParameter") == 0) {
                    const BinaryLayoutNode* numbers = value.getChildArray(loader);
                    for (int n = 0; n < value.getChildCount(); ++n)
                        parameter.push_back(float(wren::atofTruncated(numbers[n].getValue(loader))));
                } else if (std::strcmp(name, "positionx") == 0) {
                    x = float(wren::atofTruncated(text));
                } else if (std::strcmp(name, "positiony") == 0) {
                    // Completes the pair with the x read last: "positionx" 40 followed by
                    // "positiony" 25 gives (40, 25).
                    ActionMoveFrame* frame = ActionMoveFrame::create();
                    frame->setPosition(wren::Vec2(x, float(wren::atofTruncated(text))));
                    made = frame;
                } else if (std::strcmp(name, "scalex") == 0) {
                    scaleX = float(wren::atofTruncated(text));
                } else if (std::strcmp(name, "scaley") == 0) {
                    ActionScaleFrame* frame = ActionScaleFrame::create();
                    frame->setScaleX(scaleX);
                    frame->setScaleY(float(wren::atofTruncated(text)));
                    made = frame;
                } else if (std::strcmp(name, "rotation") == 0) {
                    ActionRotationFrame* frame = ActionRotationFrame::create();
                    frame->setRotation(float(wren::atofTruncated(text)));
                    made = frame;
                } else if (std::strcmp(name, "opacity") == 0) {
                    ActionFadeFrame* frame = ActionFadeFrame::create();
                    frame->setOpacity(textToIntClamped(text));
                    made = frame;
                } else if (std::strcmp(name, "colorb") == 0) {
                    blue = uint8_t(textToIntClamped(text));
                } else if (std::strcmp(name, "colorg") == 0) {
                    green = uint8_t(textToIntClamped(text));
                } else if (std::strcmp(name, "colorr") == 0) {
                    // Red closes the colour: blue 10, green 20, then red 30 gives (30, 20, 10). A
                    // part not read before it counts as 255.
                    ActionTintFrame* frame = ActionTintFrame::create();
                    frame->setColor(wren::Color3B(uint8_t(textToIntClamped(text)), green, blue));
                    made = frame;
                }
                // Keys that only store a value leave this null, so nothing is added for them.
                if (made) {
                    stamp(made, index, easing, parameter);
                    addFrame(made);
                }
            }
        }
    }
    initActionNodeFromRoot(root);
}

// If root is not a widget, or no widget under it has the tag, the earlier binding stays; on a new
// node that is none, and the node then has nothing to animate.
void ActionNode::initActionNodeFromRoot(wren::Ref* root) {
    auto* widget = dynamic_cast<wren::ui::Widget*>(root);
    if (!widget) return;
    if (wren::ui::Widget* found = wren::ui::findWidgetByActionTag(widget, actionTag_)) setObject(found);
}

// At a unit time of 0.1, frames 12 and 30 are 18 frames or 1.8 seconds apart. Indexes that fall
// instead of rise give a negative time.
float ActionNode::secondsBetween(const ActionFrame* from, const ActionFrame* to) const {
    return float(framesBetween(from->getFrameIndex(), to->getFrameIndex())) * unitTime_;
}

// Durations are fixed when the steps are created, so a new unit time needs a new spawn. Call this
// after the frames are loaded and the object is bound, since neither of those builds one.
void ActionNode::setUnitTime(float unitTime) {
    unitTime_ = unitTime;
    refreshActionProperty();
}

wren::Node* ActionNode::getActionNode() { return dynamic_cast<wren::Node*>(object_); }

// Looks only at the front of each list, relying on rising order; a node without frames gives 0.
int ActionNode::getFirstFrameIndex() const {
    int first = 99999;
    bool any = false;
    for (const auto& list : frames_) {
        if (list.empty()) continue;
        any = true;
        first = std::min(first, list.front()->getFrameIndex());
    }
    return any ? first : 0;
}

// The counterpart for the back of each list, with 0 again for a node without frames.
int ActionNode::getLastFrameIndex() const {
    int last = -1;
    bool any = false;
    for (const auto& list : frames_) {
        if (list.empty()) continue;
        any = true;
        last = std::max(last, list.back()->getFrameIndex());
    }
    return any ? last : 0;
}

// Builds one sequence per kind and a spawn that runs them side by side. Without a bound object it
// returns null and leaves the existing spawn in place.
wren::Spawn* ActionNode::refreshActionProperty() {
    if (!object_) return nullptr;
    std::vector<wren::FiniteTimeAction*> sequences;
    for (const auto& list : frames_) {
        std::vector<wren::FiniteTimeAction*> steps;
        // Each step leads from one frame to the next, so the first frame only sets where the
        // timing starts. Frames 0, 10 and 30 at a unit time of 0.1 give steps of 1 and 2 seconds;
        // a list with a single frame gives none.
        for (ssize_t i = 1; i < list.size(); ++i) {
            ActionFrame* previous = list.at(i - 1);
            ActionFrame* frame = list.at(i);
            const float duration = secondsBetween(previous, frame);
            if (wren::ActionInterval* step = frame->getAction(duration)) steps.push_back(step);
        }
        if (wren::Sequence* sequence = steps.empty() ? nullptr : wren::Sequence::create(steps))
            sequences.push_back(sequence);
    }
    wren::Spawn* spawn = sequences.empty() ? nullptr : wren::Spawn::create(sequences);
    // The previous play's action and the previous spawn both go: the spawn is rebuilt
    // on every unit-time change and would otherwise pile up.
    wren::safeRelease(action_);
    wren::safeRelease(spawn_);
    spawn_ = spawn;
    // The spawn comes autoreleased and has to last until playAction, perhaps many frames later.
    wren::safeRetain(spawn_);
    return spawn_;
}

void ActionNode::playAction() {
    if (!object_ || !spawn_) return;
    wren::safeRelease(action_);
    // Each play gets a new outer sequence around the kept spawn, and action_ is what stopAction
    // and isActionDoneOnce refer to later.
    action_ = wren::Sequence::create(std::vector<wren::FiniteTimeAction*>{spawn_});
    wren::safeRetain(action_);
    runAction();
}

void ActionNode::runAction() {
    wren::Node* node = getActionNode();
    // The node is null when the bound object is not a Node, and nothing runs then.
    if (node && action_) node->runAction(action_);
}

void ActionNode::stopAction() {
    wren::Node* node = getActionNode();
    if (node && action_) node->stopAction(action_);
}

// A node that has not been played counts as done, so it does not hold up anyone waiting for it.
bool ActionNode::isActionDoneOnce() { return !action_ || action_->isDone(); }

// Poses the widget at a time in seconds, treating each kind's list on its own. A list whose last
// frame lies before that time applies nothing.
bool ActionNode::updateActionToTimeLine(float time) {
    bool result = false;
    for (const auto& list : frames_) {
        for (ssize_t i = 0; i < list.size(); ++i) {
            ActionFrame* frame = list.at(i);
            const float frameTime = float(frame->getFrameIndex()) * unitTime_;
            // A time exactly on a frame takes that frame's value in full; progress 1 makes the
            // duration of 1 irrelevant.
            if (frameTime == time) {
                easingToFrame(1.0f, 1.0f, nullptr, frame);
                result = true;
                break;
            }
            if (frameTime > time) {
                // Before the first frame there is nothing to blend from, so the widget takes that
                // frame's value.
                if (i == 0) {
                    easingToFrame(1.0f, 1.0f, nullptr, frame);
                    result = false;
                } else {
                    ActionFrame* previous = list.at(i - 1);
                    const float duration = secondsBetween(previous, frame);
                    // With a unit time of 0.5, frames 2 and 6 stand at 1 s and 3 s. For time 1.5
                    // the duration is 2, the delay 0.5 and the progress 0.25. The two frame times
                    // differ here, so the division is not by zero.
                    const float delay = time - float(previous->getFrameIndex()) * unitTime_;
                    // The previous frame's value goes on in full first, because the next action
                    // starts from the widget's current state. Swapping the two calls would blend
                    // from whatever the widget showed before.
                    easingToFrame(duration, 1.0f, nullptr, previous);
                    easingToFrame(duration, delay / duration, previous, frame);
                    result = true;
                }
                break;
            }
        }
    }
    return result;
}

// Here `delay` is the progress from 0 to 1, not seconds. A null source makes rotation go to its
// absolute angle; with a source it turns by the difference.
void ActionNode::easingToFrame(float duration, float delay, ActionFrame* source, ActionFrame* destination) {
    wren::ActionInterval* action = destination ? destination->getAction(duration, source) : nullptr;
    wren::Node* node = getActionNode();
    if (!action || !node) return;
    // The action is driven by hand and not handed to the node to run: starting it records the
    // starting state, and a single update applies the eased value at once.
    action->startWithTarget(node);
    action->update(delay);
}

}  // namespace wrenkit
