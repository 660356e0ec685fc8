#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wren/base/Ref.h"
#include "wren/base/Vector.h"
#include "wren/math/Mat4.h"

namespace wren {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// Base of everything in the scene graph: an ordered list of retained children,
// a parent (not retained), and the director's scheduler, action manager and event
// dispatcher, taken when the node is built.
class Node : public Ref {
public:
    static Node* create();

    ~Node() override;

    virtual std::string getDescription() const;

    // Z order.
    virtual void setLocalZOrder(int32_t localZOrder);
    virtual void _setLocalZOrder(int32_t z) { localZOrder_ = z; }
    virtual int32_t getLocalZOrder() const { return localZOrder_; }
    virtual float getGlobalZOrder() const { return globalZOrder_; }
    void setOrderOfArrival(int32_t orderOfArrival) { orderOfArrival_ = orderOfArrival; }
    int32_t getOrderOfArrival() const { return orderOfArrival_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    virtual bool isVisible() const { return visible_; }

    // Children.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int32_t localZOrder);
    virtual void addChild(Node* child, int32_t localZOrder, int32_t tag);
    virtual void addChild(Node* child, int32_t localZOrder, const std::string& name);
    virtual Node* getChildByTag(int32_t tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    virtual Vector<Node*>& getChildren() { return children_; }
    virtual const Vector<Node*>& getChildren() const { return children_; }
    virtual ssize_t getChildrenCount() const { return children_.size(); }
    virtual void setParent(Node* parent) { parent_ = parent; }
    virtual Node* getParent() { return parent_; }
    virtual const Node* getParent() const { return parent_; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int32_t localZOrder);
    virtual void sortAllChildren();

    virtual int32_t getTag() const { return tag_; }
    virtual void setTag(int32_t tag) { tag_ = tag; }
    virtual const std::string& getName() const { return name_; }
    virtual void setName(const std::string& name) { name_ = name; }

    // Lifecycle.
    virtual bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();
    void pause();
    void resume();

    // Drawing: `visit` orders the children, draws those with a negative local z
    // order, then this node, then the rest.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);

    virtual Scene* getScene() const;

    virtual Scheduler* getScheduler() { return scheduler_; }
    virtual ActionManager* getActionManager() { return actionManager_; }
    virtual EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

    virtual bool init() { return true; }

protected:
    Node();

    void addChildHelper(Node* child, int32_t localZOrder, int32_t tag, const std::string& name, bool setTag);
    void detachChild(Node* child, ssize_t index, bool cleanup);

    int32_t localZOrder_ = 0;
    float globalZOrder_ = 0.0f;
    Vector<Node*> children_;
    Node* parent_ = nullptr;
    int32_t tag_ = -1;
    std::string name_;
    int32_t orderOfArrival_ = 0;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    bool running_ = false;
    bool visible_ = true;
    bool reorderChildDirty_ = false;
    bool transitionFinished_ = false;

    static int32_t globalOrderOfArrival_;
};

}  // namespace wren
