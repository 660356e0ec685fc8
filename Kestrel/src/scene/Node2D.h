#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/RectF.h"
#include "Kestrel/src/scene/Transform.h"

namespace pugi {
class xml_node;
}

namespace kestrel {

class Animator;
class ISceneManager;
class Node2D;
class Renderable;

// Walks a scene subtree for drawing; true from `cull` means the node is dealt with
// and the walk does not descend into it.
class ISceneRenderCull {
public:
    virtual ~ISceneRenderCull() = default;
    virtual bool cull(Node2D* node) = 0;
};

// A node of the layer's own 2D scene: a transform with an id, owned children,
// visibility, a render layer, a z value, a world box and an optional animator. The
// base draws nothing; the drawable kinds add a Renderable.
class Node2D : public Transform, public virtual IBase {
public:
    enum Kind : int {
        KIND_NODE = 0,
        KIND_SPRITE = 1,
        KIND_IMAGE = 2,
        KIND_PROGRESS = 3,
        KIND_TEXT = 4,
        KIND_STREAK = 5,
        KIND_SPLINE = 5,
        KIND_BILLBOARD = 6,
        KIND_PARTICLE = 7,
        KIND_UVIMAGE = 8,
    };

    Node2D();
    ~Node2D() override;

    // ---- virtual operations ----
    virtual void releaseTexture(bool recursive);
    // Reads the node element's base items; see the node files.
    virtual bool load(const pugi::xml_node& element);
    virtual bool isReady() { return true; }
    // One scene tick: animator, transform, layer queueing, children. A hidden node
    // and its subtree stand still.
    virtual void update(uint32_t ms);
    virtual void renderAll();
    virtual void visit(ISceneRenderCull* culler);
    virtual ref_ptr<Node2D> clone(bool withChildren);
    virtual bool copyTo(Node2D* target);
    virtual const RectF& worldBox(bool withChildren);
    virtual int getType() const { return KIND_NODE; }
    virtual void applyShader(const char*) {}
    virtual void updateBox();
    // The drawable part, or null for a kind that draws nothing by itself.
    virtual Renderable* asRenderable() { return nullptr; }

    // ---- identity and tree ----
    const HashString& getId() const { return id_; }
    const std::string& getName() const { return id_.str(); }
    void setId(const HashString& id) { id_ = id; }
    void setSceneManager(ISceneManager* manager) { sceneManager_ = manager; }
    ISceneManager* getSceneManager() const { return sceneManager_; }
    Node2D* getParent() const { return static_cast<Node2D*>(getParentTransform()); }

    // Appends `node` to the children, taking it from its old parent. A node that is this
    // one or one of its ancestors is refused with a log line and nothing changes: under
    // itself it would make a loop that every walk of the tree follows forever. False
    // when refused (or null); true once `node` is a child, also when it already was.
    bool addChild(Node2D* node);
    // Whether `node` may go under this node: it is neither this node nor one of its
    // ancestors. A walk up the parent links only.
    bool canAdopt(const Node2D* node) const;
    void removeChild(Node2D* node);
    // Leaves the parent; warns when there is none.
    void remove();
    void removeChildren();
    // Null for an index outside the children (taken as unsigned).
    Node2D* child(int index) const;
    size_t childCount() const { return children_.size(); }
    const std::vector<ref_ptr<Node2D>>& children() const { return children_; }

    // ---- lookups ----
    // Deep reaches the grandchildren and no further.
    Node2D* findChildById(const HashString& id, bool deep) const;
    Node2D* findChildByName(const std::string& name) const { return findChildById(HashString(name), false); }
    // A dotted path of ids; empty pieces are skipped; no piece at all gives null.
    Node2D* findChildByFullId(const std::string& path);
    Node2D* findChildByFullIdWithVisible(const std::string& path, bool visible);
    void setVisibleByFullId(const std::string& path, bool visible);
    void setVisibleByRecursion(bool visible);

    // ---- properties ----
    bool getVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    int getZ() const { return z_; }
    // Children take their own z plus the new one; the manager re-sorts.
    void setZ(int z);
    int getLayer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    bool isPickable() const { return pick_; }
    void setPickable(bool pick) { pick_ = pick; }
    bool isOnTop() const { return onTop_; }
    void setOnTop(bool onTop);
    bool isClipEnabled() const { return clip_; }
    void setEnableClip(bool clip);
    float getClipPercent() const { return clipPercent_; }
    void setClipPercent(float percent);
    void setShader(const char* programName, bool recursive);
    Animator* getAnimator() const { return animator_.get(); }
    void setAnimator(Animator* animator);
    bool isBoxDirty() const { return boxDirty_; }

    void updateChildren(uint32_t ms);
    // Orders the children by z; children of equal z keep their order.
    void sortChildren();

protected:
    void onTransformChanged() override;
    void onTransformReset() override;
    // The node's world origin, the starting point of every box.
    Vector2F worldOrigin() { return getWorldTransform().origin(); }
    void applyNodeElement(const pugi::xml_node& element);
    // Appends a deep copy of every child to the target.
    void cloneChildrenInto(Node2D* target);

    HashString id_;
    ISceneManager* sceneManager_ = nullptr;
    std::vector<ref_ptr<Node2D>> children_;
    int32_t layer_ = -1;
    int32_t z_ = 0;
    float clipPercent_ = 0.0f;
    bool clip_ = false;
    bool visible_ = true;
    bool boxDirty_ = true;
    bool pick_ = false;
    bool onTop_ = false;
    RectF box_;
    ref_ptr<Animator> animator_;

private:
    // Walks the dotted path; `visible` (when given) is set on every node reached.
    Node2D* walkPath(const std::string& path, const bool* visible);
};

}  // namespace kestrel
