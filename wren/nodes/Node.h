#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "wren/base/Ref.h"
#include "wren/base/Scheduler.h"
#include "wren/base/Vector.h"
#include "wren/math/AffineTransform.h"
#include "wren/math/Color.h"
#include "wren/math/Geometry.h"
#include "wren/math/Mat4.h"
#include "wren/math/Vec2.h"
#include "wren/math/Vec3.h"

namespace wren {

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Touch;

// Base of everything in the scene graph. A node owns an ordered list of retained
// children, knows its parent (not retained), is placed in its parent's space by
// position, anchor point, scale, rotation and skew, and forwards actions,
// scheduled callbacks and event listeners to the director's services, which it
// takes when it is built. A node starts on a cache line, so that the fields a frame
// touches share as few lines as their layout below allows.
class alignas(64) Node : public Ref {
public:
    // Visit flags passed from parent to child.
    enum {
        FLAGS_TRANSFORM_DIRTY = 1 << 0,
        FLAGS_CONTENT_SIZE_DIRTY = 1 << 1,
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };

    static const int INVALID_TAG = -1;

    static Node* create();

    ~Node() override;

    // Nodes are made in NodeMemory (see there), so that a frame's walk over them reads
    // memory in order.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept;

    virtual std::string getDescription() const;

    // ---- z order ----
    virtual void setLocalZOrder(int32_t localZOrder);
    // The older name of setLocalZOrder.
    virtual void setZOrder(int32_t localZOrder) { setLocalZOrder(localZOrder); }
    // Stores the value and nothing else: for inserting and reordering.
    virtual void _setLocalZOrder(int32_t z) { localZOrder_ = z; }
    virtual int32_t getLocalZOrder() const { return localZOrder_; }
    virtual int32_t getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return globalZOrder_; }

    // ---- geometry ----
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return scaleX_; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return scaleY_; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return scaleZ_; }
    virtual void setScale(float scale);
    virtual float getScale() const { return scaleX_; }
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return position_; }
    virtual const Vec2& getNormalizedPosition() const { return normalizedPosition_; }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return position_.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return position_.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const;
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return positionZ_; }
    virtual float getVertexZ() const { return getPositionZ(); }

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return skewX_; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return skewY_; }

    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return anchorPoint_; }
    virtual const Vec2& getAnchorPointInPoints() const { return anchorPointInPoints_; }

    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return contentSize_; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return visible_; }

    // Degrees; a positive angle turns the node clockwise.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return rotationZX_; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const;
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return rotationZX_; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return rotationZY_; }
    virtual float getRotationY() const { return getRotationSkewY(); }

    // When set, the position places the node's own origin instead of its anchor point.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    // ---- children ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int32_t localZOrder);
    virtual void addChild(Node* child, int32_t localZOrder, int32_t tag);
    virtual void addChild(Node* child, int32_t localZOrder, const std::string& name);
    // True, with a log line, when `child` is this node or one of its ancestors: added
    // here it would make a loop that every walk of the tree follows forever, so every
    // way of adding a child refuses it and changes nothing. A walk up the parents only.
    bool closesLoop(const Node* child) const;
    virtual Node* getChildByTag(int32_t tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Searches the subtree by a path of regular expressions ("a/b", "//b", "x/..")
    // and calls `callback` for each match until it returns true.
    virtual void enumerateChildren(const std::string& name, std::function<bool(Node* node)> callback) const;
    virtual Vector<Node*>& getChildren() { return children_; }
    virtual const Vector<Node*>& getChildren() const { return children_; }
    virtual ssize_t getChildrenCount() const { return children_.size(); }
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return parent_; }
    virtual const Node* getParent() const { return parent_; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int32_t tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int32_t localZOrder);
    virtual void sortAllChildren();

    // ---- tags, names, user data ----
    virtual int32_t getTag() const { return tag_; }
    virtual void setTag(int32_t tag) { tag_ = tag; }
    virtual std::string getName() const { return name_; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return userData_; }
    virtual const void* getUserData() const { return userData_; }
    virtual void setUserData(void* userData) { userData_ = userData; }
    virtual Ref* getUserObject() { return userObject_; }
    virtual const Ref* getUserObject() const { return userObject_; }
    virtual void setUserObject(Ref* userObject);

    void setOrderOfArrival(int32_t orderOfArrival) { orderOfArrival_ = orderOfArrival; }
    int32_t getOrderOfArrival() const { return orderOfArrival_; }

    GLProgram* getGLProgram() const;
    GLProgramState* getGLProgramState() const { return glProgramState_; }
    void setGLProgramState(GLProgramState* glProgramState);

    // ---- lifecycle ----
    virtual bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Removes the node's actions and scheduled callbacks, and those of its subtree.
    virtual void cleanup();
    void pause();
    void resume();

    void setOnEnterCallback(const std::function<void()>& callback) { rare().onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { rare().onExitCallback = callback; }
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        rare().onEnterTransitionDidFinishCallback = callback;
    }
    void setOnExitTransitionDidStartCallback(const std::function<void()>& callback) {
        rare().onExitTransitionDidStartCallback = callback;
    }

    // ---- drawing ----
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    // Brings the matrices up to date, orders the children, visits those with a
    // negative local z order, draws this node, then visits the rest.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    virtual Scene* getScene() const;

    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // ---- services ----
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return actionManager_; }
    virtual const ActionManager* getActionManager() const { return actionManager_; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return scheduler_; }
    virtual const Scheduler* getScheduler() const { return scheduler_; }

    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int32_t tag);

    void scheduleUpdate();
    void scheduleUpdateWithPriority(int32_t priority);
    void unscheduleUpdate();
    void schedule(SelSchedule selector);
    void schedule(SelSchedule selector, float interval);
    void unschedule(SelSchedule selector);

    // Updates the node's components (when it has any).
    virtual void update(float delta);
    virtual void updateTransform();

    // ---- components ----
    // False when a component of that name is already there.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual void removeAllComponents();

    // ---- matrices ----
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // Null stops using the additional matrix.
    void setAdditionalTransform(const Mat4* additionalTransform);
    // parentTransform times this node's node-to-parent matrix.
    Mat4 transform(const Mat4& parentTransform);
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;

    // ---- colour and opacity ----
    virtual uint8_t getOpacity() const { return realOpacity_; }
    virtual uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled_; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return realColor_; }
    virtual const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return cascadeColorEnabled_; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool /*value*/) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    virtual bool init() { return true; }

protected:
    Node();

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    // What updateCascadeOpacity and updateCascadeColor would make this node's own
    // displayed opacity and colour, nothing changed.
    uint8_t cascadedOpacity() const;
    Color3B cascadedColor() const;
    // Whether updateDisplayedColor and updateDisplayedOpacity hand this node's displayed
    // colour and opacity to every child, and running them again with nothing changed
    // changes nothing: then a child added takes them alone. Nodes that pass them to
    // some children only, or refresh more than their colour there, answer false.
    virtual bool childrenFollowDisplayedColor() const { return true; }
    virtual void disableCascadeColor();
    // Called after the displayed colour or opacity changed; nodes that bake colour
    // into their vertices refresh them here.
    virtual void updateColor() {}

    void addChildHelper(Node* child, int32_t localZOrder, int32_t tag, const std::string& name, bool setTag);
    void detachChild(Node* child, ssize_t index, bool doCleanup);
    // What a child goes through on joining this node, whichever list keeps it: this node
    // as its parent, a place in the order of arrival, the enter calls while running, then
    // the cascaded colour and opacity.
    void enterChild(Node* child);
    // What a child goes through on leaving: the exit calls while running, its cleanup when
    // asked for, and no parent. The caller takes it out of the list.
    void exitChild(Node* child, bool cleanup);
    // exitChild for every node of `list` (which the calls may change), then empties it.
    void exitAllChildren(Vector<Node*>& list, bool cleanup);
    // Marks the cached matrices stale.
    void invalidateTransform() {
        transformDirty_ = true;
        inverseDirty_ = true;
        transformUpdated_ = true;
    }
    // processParentFlags for a leaf of a class that keeps getNodeToParentTransform as
    // it is: a stale plain matrix (moved and scaled only) goes straight into the
    // model-view and stays stale, to be made when asked for. A frame of thousands of
    // moving sprites then writes one matrix a sprite instead of two.
    uint32_t processParentFlagsOfLeaf(const Mat4& parentTransform, uint32_t parentFlags);
    // The matrix of a node only moved and scaled into `m`; false, with nothing written,
    // for one turned, skewed or given a matrix of its own.
    bool makePlainNodeToParent(Mat4& m) const;
    bool doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& name,
                              const std::function<bool(Node*)>& callback) const;
    // Sorts children by local z order, then order of arrival.
    static void sortNodes(Vector<Node*>& nodes);
    // Asks the memory for the lines a visit of `node` reads and writes: its fields, and
    // the first line past them, where a sprite keeps the command its draw sets up. A
    // parent calls it a few children ahead: children made at different times, or
    // reordered, lie apart in memory, where no hardware prefetcher follows them, and a
    // frame of many nodes otherwise waits on each in turn.
    // (A prefetch never faults, past the end of a plain node neither.)
    static void prefetchForVisit(const Node* node) {
        __builtin_prefetch(node, 1);
        __builtin_prefetch(&node->globalZOrder_, 1);
        __builtin_prefetch(&node->modelViewTransform_, 1);
        __builtin_prefetch(&node->transform_, 1);
        __builtin_prefetch(&node->parent_, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(node) + sizeof(Node), 1);
    }

    // Nodes start on a cache line (see the class), and the fields are laid out by line:
    // what a frame reads and writes for every node in the first two, flags, order,
    // position, children and geometry (moving a node touches only the first); what only
    // some nodes use in the next two, made on first use in `Rare` where rarer still; then
    // the two matrices, a line each (a sprite's render reads its model-view as one line),
    // and the parent and program state last, where a sprite's own per-frame fields follow
    // them at once.
    bool visible_ = true;
    mutable bool transformDirty_ = true;
    mutable bool inverseDirty_ = true;
    bool transformUpdated_ = true;
    bool contentSizeDirty_ = true;
    bool usingNormalizedPosition_ = false;
    bool ignoreAnchorPointForPosition_ = false;
    bool useAdditionalTransform_ = false;
    bool reorderChildDirty_ = false;
    bool running_ = false;
    uint8_t displayedOpacity_ = 255;
    Color3B displayedColor_ = Color3B::WHITE;
    // Sprite's two dirty flags (its quad to rebuild, and that mark passed on to its
    // children), kept here in two bytes that were padding: every move of a sprite reads
    // them, and beside the position that is one cache line touched instead of two.
    bool spriteDirty_ = false;
    bool spriteRecursiveDirty_ = false;
    int32_t localZOrder_ = 0;
    Vec2 position_;
    // A sprite's move looks at its children (to pass the dirty mark on).
    Vector<Node*> children_;
    float globalZOrder_ = 0.0f;
    float positionZ_ = 0.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float scaleZ_ = 1.0f;
    float rotationX_ = 0.0f;
    float rotationY_ = 0.0f;
    float rotationZX_ = 0.0f;
    float rotationZY_ = 0.0f;
    float skewX_ = 0.0f;
    float skewY_ = 0.0f;
    Vec2 anchorPointInPoints_;
    Size contentSize_;

    // The inverse matrix, the additional matrix and the life-cycle callbacks: few nodes
    // have them, and each would take a cache line or more of every node.
    struct Rare {
        Mat4 inverse;
        Mat4 additionalTransform;
        std::function<void()> onEnterCallback;
        std::function<void()> onExitCallback;
        std::function<void()> onEnterTransitionDidFinishCallback;
        std::function<void()> onExitTransitionDidStartCallback;
    };
    Rare& rare() const {
        if (!rare_) rare_ = std::make_unique<Rare>();
        return *rare_;
    }

    Vec2 anchorPoint_;
    Vec2 normalizedPosition_;
    int32_t tag_ = INVALID_TAG;
    int32_t orderOfArrival_ = 0;
    std::string name_;
    size_t hashOfName_ = std::hash<std::string>{}(std::string());
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    // Made by the first addComponent; owned.
    ComponentContainer* componentContainer_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    uint8_t realOpacity_ = 255;
    Color3B realColor_ = Color3B::WHITE;
    bool cascadeColorEnabled_ = false;
    bool cascadeOpacityEnabled_ = false;
    bool transitionFinished_ = false;
    mutable std::unique_ptr<Rare> rare_;

    Mat4 modelViewTransform_;
    mutable Mat4 transform_;
    Node* parent_ = nullptr;
    GLProgramState* glProgramState_ = nullptr;

    // The process-wide counter that orders siblings of equal local z order.
    static int32_t globalOrderOfArrival_;
};

}  // namespace wren
