/*
 * Lets scripts build and change the scene tree, with limits checked first and counted ownership
 * kept right. Cloning and attaching first walk the tree to count its nodes and depth, charge that
 * work, raise an error if a limit is passed, and only then touch the tree. Streak nodes made here
 * are entered in one shared map that holds the scripts' reference, and the collector gives it up
 * by erasing the entry. The remaining adapters check an index, cast a node to its kind, or hand
 * out pointers that a node or unit keeps alive.
 */
#include "Kestrel/src/script/bindings/SceneAdapters.h"

#include <tolua++.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kestrel/src/scene/ColorAnimator.h"
#include "Kestrel/src/scene/Effect.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ShaderChangedAnimator.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "Kestrel/src/scene/StreakNode.h"
#include "Kestrel/src/scene/Transform.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "Kestrel/src/script/BoundObjects.h"

namespace kestrel {
namespace {

constexpr const char* kStreakType = "kestrel::StreakNode";

// The scripts' reference to each streak node made for the collector.
std::unordered_map<StreakNode*, ref_ptr<StreakNode>>& scriptHeld() {
    // Keyed by address, which is what the collector gets from Lua. The reference in the entry
    // keeps the node alive, so its address cannot be reused by another node while the entry
    // stands.
    static std::unordered_map<StreakNode*, ref_ptr<StreakNode>> held;
    return held;
}

// Erasing drops one reference, so a streak that a parent node also holds lives on, and one held
// nowhere else is destroyed here. An address without an entry changes nothing.
int collectStreak(lua_State* L) {
    scriptHeld().erase(static_cast<StreakNode*>(toBoundObject(L, 1, nullptr)));
    return 0;
}

// The reference is taken before Lua sees the node. Otherwise a native owner that took and dropped
// the first reference would destroy it while a script still pointed at it.
StreakNode* newScriptStreak() {
    auto* node = new StreakNode();
    scriptHeld().emplace(node, ref_ptr<StreakNode>(node));
    return node;
}

constexpr const char* kUnitType = "const kestrel::ITransformUnit";

// The value `read` finds in the unit at argument 1, pushed as a view into the unit.
template <typename Read>
int pushUnitValue(lua_State* L, const char* where, const char* type, Read read) {
    tolua_Error err;
    if (!isBoundObject(L, 1, kUnitType, 0, &err)) {
        tolua_error(L, where, &err);
        // Not reached, as tolua_error raises; it only completes the function for the compiler.
        return 0;
    }
    const auto* unit = static_cast<const ITransformUnit*>(toBoundObject(L, 1, nullptr));
    // The const is cast away only to fit the void pointer; the type name, which the callers give
    // as const, is what tells Lua the view is read-only.
    pushViewOf(L, const_cast<void*>(static_cast<const void*>(read(unit))), type);
    return 1;
}

// Both tests must agree. A node of a derived class with another kind code gives null although the
// cast alone would succeed, and so does a null node.
template <typename T>
T* nodeOfKind(Node2D* node, int kind) {
    return node && node->getType() == kind ? dynamic_cast<T*>(node) : nullptr;
}

// `T` must be the class the factory made, since static_cast checks nothing. The parameter's own
// reference ends with the call.
template <typename T>
T* heldByNode(ref_ptr<Animator> animator) {
    // The node keeps it alive; the scripts only see it.
    return static_cast<T*>(animator.get());
}

}  // namespace

// The second argument is accepted but not used: `self` is the one that notifies.
void scriptTransformChanged(Transform* self, Transform*) { self->notifyTransformChanged(); }

ref_ptr<ITransformUnit> scriptAddTransformUnit(Transform* self, lua_State* L, int kind) {
    if (kind < TU_MATRIX || kind > TU_SCALE) luaL_error(L, "addTransformUnit: kind %d makes no unit (1 to 4)", kind);
    return self->addTransformUnit(kind);
}

namespace {

// Calls `visit` with each node of the tree under `root` (itself included) and its
// depth, without recursing; stops early when `visit` returns false.
template <typename Visit>
void walkTree(Node2D* root, Visit&& visit) {
    // The root has depth 1, so a lone node gives a deepest level of 1. Entries are taken from the
    // back, so the last child is visited first. The list holds plain pointers: `visit` must not
    // remove nodes.
    std::vector<std::pair<Node2D*, size_t>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!visit(node, depth)) return;
        for (const ref_ptr<Node2D>& child : node->children()) pending.emplace_back(child.get(), depth + 1);
    }
}

}  // namespace

ref_ptr<Node2D> scriptCloneNode(Node2D* self, lua_State* L, bool withChildren) {
    size_t nodes = 0;
    size_t deepest = 0;
    walkTree(self, [&](Node2D*, size_t depth) {
        ++nodes;
        deepest = std::max(deepest, depth);
        // Without children the walk ends after the root, giving one node at depth 1. With them it
        // ends at the first node on level 257, where the count is partial but the call is refused
        // anyway.
        return withChildren && deepest <= kMaxClonedDepth;
    });
    // Raised with nothing of ours alive: the walk's list is gone.
    chargeScriptWork(L, nodes);
    if (deepest > kMaxClonedDepth) {
        luaL_error(L, "Node2D:clone: a tree deeper than %d levels", static_cast<int>(kMaxClonedDepth));
    }
    // Each node is charged as the largest kind of node a tree may hold.
    constexpr size_t each = std::max({nativeChargeOf<Node2D>(), nativeChargeOf<SpriteNode>(),
                                      nativeChargeOf<ImageNode>(), nativeChargeOf<StaticTextNode>(),
                                      nativeChargeOf<StreakNode>()});
    const bool charged = chargesNativeForScripts(L);
    // The whole sum is reserved at once, before the first node is copied: 10 nodes reserve 10
    // times `each`, and a refusal leaves no half-made tree. Once `copy` exists, a Lua error could
    // skip its release, so the limits are all settled before it.
    if (!reserveNativeForScripts(L, nodes * each)) raiseNativeRefused(L, nodes * each, "Node2D:clone");
    ref_ptr<Node2D> copy = self->clone(withChildren);
    if (!charged) return copy;
    // No node exists to carry the reservation, so its full amount is passed on with a null node.
    if (!copy) {
        holdNativeCharge(L, nullptr, nodes * each, true);
        return copy;
    }
    // Whatever of the reservation no node took is given back as the call ends.
    walkTree(copy.get(), [&](Node2D* node, size_t) {
        holdNativeCharge(L, node, each, true);
        return true;
    });
    return copy;
}

void checkScriptTreeDepth(lua_State* L, const Node2D* parent, Node2D* node, const char* where) {
    if (!parent || !node) return;
    size_t above = 0;
    // Counts `parent` and its ancestors, stopping at 257, which is already too many whatever
    // `node` brings.
    for (const Node2D* at = parent; at && above <= kMaxScriptTreeDepth; at = at->getParent()) ++above;
    size_t nodes = 0;
    size_t deepest = 0;
    walkTree(node, [&](Node2D*, size_t depth) {
        ++nodes;
        deepest = std::max(deepest, depth);
        // Stops at the first node that passes the limit. A parent on level 200 accepts a tree of
        // 56 levels, making 256; one of 57 is refused.
        return above + deepest <= kMaxScriptTreeDepth;
    });
    // Raised with nothing of ours alive: the walk's list is gone.
    chargeScriptWork(L, above + nodes * kUnitsPerNodeWalked);
    if (above + deepest > kMaxScriptTreeDepth) {
        luaL_error(L, "%s: the tree would be deeper than %d levels", where, static_cast<int>(kMaxScriptTreeDepth));
    }
}

void scriptAddChild(Node2D* self, lua_State* L, Node2D* node) {
    // Tested before the node is attached, because a loop would leave later walks up or down the
    // tree without an end. A null node skips both checks.
    if (node && !self->canAdopt(node)) luaL_error(L, "Node2D:addChild: the node is this node or one of its ancestors");
    checkScriptTreeDepth(L, self, node, "Node2D:addChild");
    self->addChild(node);
}

void scriptSetVertexNum(ImageNode* self, lua_State* L, int count) {
    const int held = static_cast<int>(self->vertices().size());
    if (count < 0 || count > held) luaL_error(L, "ImageNode:setVertexNum %d outside 0 to %d", count, held);
    self->setVertexNum(count);
}

void scriptSetStreakVertex(StreakNode* self, lua_State* L, int index, const Vector2F& point, const Vector2F& uv) {
    const int next = static_cast<int>(self->texcoords().size());
    // An index equal to the size is allowed, as it names the next point: with 4 coordinates held,
    // 0 to 4 pass and 5 is refused.
    if (index < 0 || index > next) luaL_error(L, "StreakNode:setVertex index %d outside 0 to %d", index, next);
    self->setVertex(index, point, uv);
}

// Each call is a single removeVertex(), whatever point, count or flag the script gives.
void scriptRemoveStreakVertex(StreakNode* self, const Vector2F&, int, bool) { self->removeVertex(); }

ColorAnimator* scriptColorAnimator(Node2D* node) {
    return node ? heldByNode<ColorAnimator>(Animator::createColorAnimator(node)) : nullptr;
}

ShaderChangedAnimator* scriptShaderChangedAnimator(Node2D* node) {
    return node ? heldByNode<ShaderChangedAnimator>(Animator::createShaderChangedAnimator(node)) : nullptr;
}

// Moves the animator from its old node to the new one, or detaches it when `node` is null. An
// animator with a count of zero is left out of `keep`, since taking and dropping a reference would
// destroy it on return. One that only its old node held is released at the end of a detaching
// call.
void scriptSetAnimatorNode(Animator* self, Node2D* node) {
    Node2D* held = self->getNode();
    if (held == node) return;
    // The last node may hold the only reference.
    const ref_ptr<Animator> keep(self->getRefCount() > 0 ? self : nullptr);
    // The old node may have been given another animator since; that one is left in place.
    if (held && held->getAnimator() == self) held->setAnimator(nullptr);
    if (node) node->setAnimator(self);
    // Set last, so the animator ends up pointing at `node` whatever the setAnimator calls did to
    // that pointer.
    self->setNode(node);
}

void scriptEffectPosition(Effect* self, float x, float y) { self->setPosition(Vector2F(x, y)); }

SpriteNode* scriptToSprite(Node2D* node) { return nodeOfKind<SpriteNode>(node, Node2D::KIND_SPRITE); }

ImageNode* scriptToImage(Node2D* node) { return nodeOfKind<ImageNode>(node, Node2D::KIND_IMAGE); }

StaticTextNode* scriptToStaticText(Node2D* node) { return nodeOfKind<StaticTextNode>(node, Node2D::KIND_TEXT); }

StreakNode* scriptToStreak(Node2D* node) { return nodeOfKind<StreakNode>(node, Node2D::KIND_STREAK); }

// A node is itself a Transform, so this needs no kind test, and null stays null.
Transform* scriptToTransform(Node2D* node) { return node; }

void installSceneCollectors(lua_State* L) { setBoundCollector(L, kStreakType, collectStreak); }

}  // namespace kestrel

int tolua_kestrel_kestrel_StreakNode_new00(lua_State* L) {
    // Charged before the node is made, so a refusal leaves neither a node nor an entry in the map.
    const size_t charge = kestrel::chargeMadeObject<kestrel::StreakNode>(L, "StreakNode.new");
    kestrel::StreakNode* streak = kestrel::newScriptStreak();
    kestrel::pushScriptMade(L, streak, kestrel::kStreakType);
    kestrel::holdMadeObject(L, streak, charge);
    return 1;
}

int tolua_kestrel_kestrel_StreakNode_new00_local(lua_State* L) {
    const size_t charge = kestrel::chargeMadeObject<kestrel::StreakNode>(L, "StreakNode.new_local");
    kestrel::StreakNode* streak = kestrel::newScriptStreak();
    kestrel::pushBoundUserType(L, streak, kestrel::kStreakType);
    kestrel::holdMadeObject(L, streak, charge);
    // The collector is attached to the value on top of the stack, which must still be the streak
    // pushed above.
    kestrel::registerBoundCollector(L, lua_gettop(L));
    return 1;
}

// The getter and the type name must describe the same class: pushUnitValue passes the address on
// as a void pointer, and nothing compares the two.
int tolua_kestrel_kestrel_ITransformUnit_getMatrix00(lua_State* L) {
    return kestrel::pushUnitValue(L, "#ferror in function 'ITransformUnit:getMatrix'.", "const kestrel::Matrix3F",
                                  [](const kestrel::ITransformUnit* unit) { return unit->getMatrix(); });
}

int tolua_kestrel_kestrel_ITransformUnit_getTranslate00(lua_State* L) {
    return kestrel::pushUnitValue(L, "#ferror in function 'ITransformUnit:getTranslate'.", "const kestrel::Vector2F",
                                  [](const kestrel::ITransformUnit* unit) { return unit->getTranslate(); });
}

int tolua_kestrel_kestrel_ITransformUnit_getScale00(lua_State* L) {
    return kestrel::pushUnitValue(L, "#ferror in function 'ITransformUnit:getScale'.", "const kestrel::Vector2F",
                                  [](const kestrel::ITransformUnit* unit) { return unit->getScale(); });
}
