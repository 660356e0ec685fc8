#include "Kestrel/src/scene/Node2D.h"

#include <algorithm>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/Animator.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/NodeXml.h"
#include "Kestrel/src/script/LuaSupport.h"

namespace kestrel {
namespace {

bool nearZero(float v) { return v > -1e-7f && v < 1e-7f; }

}  // namespace

Node2D::Node2D() = default;

Node2D::~Node2D() {
    // Scripts may still hold a value of this node (a child they looked up): it must
    // read as no node from now on, not reach freed memory.
    forgetScriptOwnership(this);
    removeChildren();
    // A script may keep the animator: it must not reach back into a dead node.
    if (animator_ && animator_->getNode() == this) animator_->setNode(nullptr);
    animator_ = nullptr;
}

void Node2D::onTransformChanged() {
    boxDirty_ = true;
    for (ref_ptr<Node2D>& child : children_) child->notifyParentTransformChanged();
}

void Node2D::onTransformReset() {
    boxDirty_ = true;
    for (ref_ptr<Node2D>& child : children_) child->resetTransformChanged();
}

void Node2D::releaseTexture(bool recursive) {
    if (!recursive) return;
    for (ref_ptr<Node2D>& child : children_) child->releaseTexture(true);
}

// ---- node files ------------------------------------------------------------------

bool Node2D::load(const pugi::xml_node& element) {
    applyNodeElement(element);
    return true;
}

void Node2D::applyNodeElement(const pugi::xml_node& element) {
    // Rotation, translation and scale end in one matrix unit, applied in that order.
    Matrix3F m;
    const float r = xml::attrFloat(element, "r", 0.0f);
    if (!nearZero(r)) m = m * rotationMatrix(r);
    Vector2F p;
    if (xml::attrVector(element, "p", p) && (!nearZero(p.x) || !nearZero(p.y))) {
        Matrix3F t;
        t.buildTranslate2D(p);
        m = m * t;
    }
    // Parsed from (0, 0) like the translation, so a single number gives (x, 0).
    Vector2F s;
    if (xml::attrVector(element, "s", s) && (!nearZero(s.x - 1.0f) || !nearZero(s.y - 1.0f))) {
        Matrix3F scale;
        scale.buildScale2D(s);
        m = m * scale;
    }
    if (m != Matrix3F::IDENTITY) {
        if (ref_ptr<ITransformUnit> unit = addTransformUnit(TU_MATRIX)) unit->setMatrix(m);
    }

    visible_ = xml::attrBool(element, "v", true);
    pick_ = xml::attrBool(element, "pick", false);
    layer_ = static_cast<int32_t>(xml::attrInt(element, "layer", -1));

    if (sceneManager_) {
        for (const pugi::xml_node& childElement : element.children("node")) {
            if (ref_ptr<Node2D> node = sceneManager_->loadNode2D(childElement)) addChild(node.get());
        }
    }
    if (const pugi::xml_node animatorElement = element.child("animator")) {
        ref_ptr<Animator> animator = Animator::create(animatorElement, this);
        if (animator) setAnimator(animator.get());
    }
}

// ---- tick, drawing, culling ----------------------------------------------------------

void Node2D::update(uint32_t ms) {
    if (!visible_) return;
    // The animator's listeners (a script's among them) may let go of the animator or of
    // this node, whose parent may be its only owner: both are held to the end of the
    // tick.
    ref_ptr<Node2D> self;
    if (animator_) {
        if (getRefCount() > 0) self = this;
        const ref_ptr<Animator> animator = animator_;
        animator->update(ms);
    }
    updateTranslform();
    if (layer_ >= 0 && sceneManager_) sceneManager_->addToLayer(this);
    updateChildren(ms);
}

namespace {

// The children each walk goes over, held, the walks under way one after another: an
// animator's listener may take any node out of the tree while it runs.
std::vector<ref_ptr<Node2D>>& childWalks() {
    static auto* walks = new std::vector<ref_ptr<Node2D>>();
    return *walks;
}

}  // namespace

void Node2D::updateChildren(uint32_t ms) {
    // The children as the walk begins: one taken out of this node meanwhile is skipped,
    // one added waits for the next tick.
    std::vector<ref_ptr<Node2D>>& walks = childWalks();
    const size_t first = walks.size();
    const size_t count = children_.size();
    walks.insert(walks.end(), children_.begin(), children_.end());
    // By index: the walks of the children's children grow the vector meanwhile.
    for (size_t i = first; i < first + count; ++i) {
        Node2D* child = walks[i].get();
        if (child->getParent() == this) child->update(ms);
    }
    walks.resize(first);
}

void Node2D::renderAll() {
    if (!visible_) return;
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->renderAll();
}

void Node2D::visit(ISceneRenderCull* culler) {
    if (!visible_) return;
    if (culler && culler->cull(this)) return;
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->visit(culler);
}

// ---- children ----------------------------------------------------------------------

bool Node2D::canAdopt(const Node2D* node) const {
    if (!node) return false;
    for (const Node2D* at = this; at; at = at->getParent()) {
        if (at == node) return false;
    }
    return true;
}

bool Node2D::addChild(Node2D* node) {
    if (!node) return false;
    if (!canAdopt(node)) {
        Logger::instance()->warn("kestrel", "node '%s' refused under '%s': it is that node or one of its ancestors",
                                 node->getName().c_str(), getName().c_str());
        return false;
    }
    if (node->getParent() == this) return true;
    ref_ptr<Node2D> keep(node);
    if (node->getParent()) node->remove();
    node->setParent(this);
    node->notifyParentTransformChanged();
    children_.push_back(keep);
    return true;
}

void Node2D::remove() {
    Node2D* parent = getParent();
    if (!parent) {
        Logger::instance()->warn("kestrel", "try remove from parent, but parent is null.");
        return;
    }
    parent->removeChild(this);
}

void Node2D::removeChild(Node2D* node) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [node](const ref_ptr<Node2D>& child) { return child.get() == node; });
    if (it == children_.end()) return;
    // The entry may hold the last reference: the link goes before the node does.
    ref_ptr<Node2D> keep = *it;
    keep->setParent(nullptr);
    children_.erase(it);
}

void Node2D::removeChildren() {
    std::vector<ref_ptr<Node2D>> children;
    children.swap(children_);
    for (ref_ptr<Node2D>& child : children) {
        child->removeChildren();
        child->setParent(nullptr);
    }
}

Node2D* Node2D::child(int index) const {
    const auto i = static_cast<size_t>(static_cast<unsigned>(index));
    return i < children_.size() ? children_[i].get() : nullptr;
}

// ---- lookups -----------------------------------------------------------------------

Node2D* Node2D::findChildById(const HashString& id, bool deep) const {
    for (const ref_ptr<Node2D>& c : children_) {
        if (c->id_ == id) return c.get();
    }
    if (!deep) return nullptr;
    for (const ref_ptr<Node2D>& c : children_) {
        if (Node2D* found = c->findChildById(id, false)) return found;
    }
    return nullptr;
}

Node2D* Node2D::walkPath(const std::string& path, const bool* visible) {
    Node2D* node = this;
    bool any = false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('.', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            node = node->findChildById(HashString(path.substr(start, end - start)), false);
            if (!node) return nullptr;
            if (visible) node->visible_ = *visible;
            any = true;
        }
        start = end + 1;
    }
    if (!any) return nullptr;
    if (visible) visible_ = *visible;
    return node;
}

Node2D* Node2D::findChildByFullId(const std::string& path) { return walkPath(path, nullptr); }

Node2D* Node2D::findChildByFullIdWithVisible(const std::string& path, bool visible) {
    return walkPath(path, &visible);
}

void Node2D::setVisibleByFullId(const std::string& path, bool visible) { walkPath(path, &visible); }

void Node2D::setVisibleByRecursion(bool visible) {
    for (ref_ptr<Node2D>& c : children_) c->visible_ = visible;
}

// ---- z order -------------------------------------------------------------------------

void Node2D::setZ(int z) {
    if (z == z_) return;
    // The sum grows with every change (a unit that moves changes its z each frame), so
    // it wraps round instead of overflowing.
    for (ref_ptr<Node2D>& c : children_) {
        c->setZ(static_cast<int>(static_cast<uint32_t>(c->z_) + static_cast<uint32_t>(z)));
    }
    z_ = z;
    if (sceneManager_) sceneManager_->setNeedSort();
}

void Node2D::sortChildren() {
    // Stable, so siblings of equal z never swap places between ticks (which would
    // make overlapping pictures flicker).
    std::stable_sort(children_.begin(), children_.end(),
                     [](const ref_ptr<Node2D>& a, const ref_ptr<Node2D>& b) { return a->z_ < b->z_; });
}

// ---- box -------------------------------------------------------------------------------

void Node2D::updateBox() {
    const Vector2F origin = worldOrigin();
    box_ = RectF(origin, origin);
    boxDirty_ = false;
}

const RectF& Node2D::worldBox(bool withChildren) {
    if (boxDirty_) updateBox();
    if (withChildren) {
        for (ref_ptr<Node2D>& c : children_) {
            if (!c->visible_) continue;
            const RectF& b = c->worldBox(true);
            if (b.rb.x > b.lt.x && b.rb.y > b.lt.y) {
                box_.addInternalPoint(b.lt);
                box_.addInternalPoint(b.rb);
            }
        }
    }
    if (box_.rb.x < box_.lt.x) std::swap(box_.lt.x, box_.rb.x);
    if (box_.rb.y < box_.lt.y) std::swap(box_.lt.y, box_.rb.y);
    return box_;
}

// ---- copies ------------------------------------------------------------------------------

bool Node2D::copyTo(Node2D* target) {
    if (!target) return false;
    target->copyUnits(*this);
    target->id_ = id_;
    target->sceneManager_ = sceneManager_;
    target->visible_ = visible_;
    target->layer_ = layer_;
    target->z_ = z_;
    return true;
}

ref_ptr<Node2D> Node2D::clone(bool withChildren) {
    ref_ptr<Node2D> node(new Node2D());
    copyTo(node.get());
    if (withChildren) cloneChildrenInto(node.get());
    return node;
}

void Node2D::cloneChildrenInto(Node2D* target) {
    for (ref_ptr<Node2D>& c : children_) {
        if (ref_ptr<Node2D> copy = c->clone(true)) target->addChild(copy.get());
    }
}

// ---- subtree flags -------------------------------------------------------------------------

void Node2D::setEnableClip(bool clip) {
    if (clip == clip_) return;
    clip_ = clip;
    for (ref_ptr<Node2D>& c : children_) c->setEnableClip(clip);
}

void Node2D::setOnTop(bool onTop) {
    if (onTop == onTop_) return;
    onTop_ = onTop;
    for (ref_ptr<Node2D>& c : children_) c->setOnTop(onTop);
}

void Node2D::setClipPercent(float percent) {
    clipPercent_ = percent;
    for (ref_ptr<Node2D>& c : children_) c->setClipPercent(percent);
}

void Node2D::setShader(const char* programName, bool recursive) {
    applyShader(programName);
    if (!recursive) return;
    for (ref_ptr<Node2D>& c : children_) c->setShader(programName, true);
}

void Node2D::setAnimator(Animator* animator) {
    if (animator == animator_.get()) return;
    // An animator this node lets go of no longer reaches it: it may outlive the node.
    if (animator_ && animator_->getNode() == this) animator_->setNode(nullptr);
    animator_ = animator;
}

}  // namespace kestrel
