#pragma once

// Hand-written adapters of the scene classes in the `kestrel` module: indices that
// scripts pass are checked here (a bad one is a script error, raised before any
// native object is made), the streak nodes that scripts make are shared with native
// owners through their counted references, and the node casts answer only for a node
// of that kind. Included by the generated bindings.

#include <lua.hpp>

#include "Kestrel/src/common/IBase.h"

namespace kestrel {

class Animator;
class ColorAnimator;
class Effect;
class ITransformUnit;
class ImageNode;
class Node2D;
class ShaderChangedAnimator;
class SpriteNode;
class StaticTextNode;
class StreakNode;
class Transform;
struct Vector2F;

template <typename T>
bool holderValid(const ref_ptr<T>* self) {
    return self && self->get();
}

void scriptTransformChanged(Transform* self, Transform* changed);
// Kinds 1 to 4 make units; any other is a script error. All six slots taken gives
// an empty holder (logged).
ref_ptr<ITransformUnit> scriptAddTransformUnit(Transform* self, lua_State* L, int kind);
// A copy of the node (and of its whole tree): every node it makes is charged to the
// scripts' memory cap (BoundObjects.h) before any is made, and a tree deeper than
// kMaxClonedDepth levels is refused (the copy recurses on the depth).
constexpr size_t kMaxClonedDepth = 256;
ref_ptr<Node2D> scriptCloneNode(Node2D* self, lua_State* L, bool withChildren);
// A tree is drawn, freed and looked through a level at a time on the native stack: a
// node the scripts put under another may not make the tree deeper than this many
// levels (its root the first), counting the levels it brings. The game's own trees are
// under twenty deep.
constexpr size_t kMaxScriptTreeDepth = 256;
// Units a node walked costs (the walk's own list, a few nanoseconds a node).
constexpr size_t kUnitsPerNodeWalked = 4;
// Raises a script error naming `where` when `node` put under `parent` would pass that
// depth; the walk is charged. Nothing for a null one.
void checkScriptTreeDepth(lua_State* L, const Node2D* parent, Node2D* node, const char* where);
// A node that is this one or one of its ancestors is a script error: under itself it
// would make a loop; so is a tree made too deep (above). Nil adds nothing.
void scriptAddChild(Node2D* self, lua_State* L, Node2D* node);
// 0 up to the vertices the node holds (0 draws them all).
void scriptSetVertexNum(ImageNode* self, lua_State* L, int count);
// The texture coordinate's index runs up to the next point.
void scriptSetStreakVertex(StreakNode* self, lua_State* L, int index, const Vector2F& point, const Vector2F& uv);
void scriptRemoveStreakVertex(StreakNode* self, const Vector2F& point, int count, bool flag);
// The node holds the animator; without a node there is none.
ColorAnimator* scriptColorAnimator(Node2D* node);
ShaderChangedAnimator* scriptShaderChangedAnimator(Node2D* node);
// An animator animates the node that holds it, or none: a node it only pointed at could
// go while it still pointed there. Setting a node moves the animator onto it.
void scriptSetAnimatorNode(Animator* self, Node2D* node);
void scriptEffectPosition(Effect* self, float x, float y);

// The node casts of the module (kestrel.toSprite and the like): the same node as its
// own kind, or null when it is another (a kind code alone could name two kinds).
SpriteNode* scriptToSprite(Node2D* node);
ImageNode* scriptToImage(Node2D* node);
StaticTextNode* scriptToStaticText(Node2D* node);
StreakNode* scriptToStreak(Node2D* node);
Transform* scriptToTransform(Node2D* node);

// Run once the module is registered: a collected streak node gives up the
// scripts' reference instead of being destroyed under its other owners.
void installSceneCollectors(lua_State* L);

}  // namespace kestrel

// The streak node's constructors, in place of the generated ones: the node carries
// the scripts' reference, given up by the collector of one made for the collector
// (`new_local`, a call of the class); one made with `new` has no `delete` and stays.
#define TOLUA_DISABLE_tolua_kestrel_kestrel_StreakNode_new00
#define TOLUA_DISABLE_tolua_kestrel_kestrel_StreakNode_new00_local
int tolua_kestrel_kestrel_StreakNode_new00(lua_State* L);
int tolua_kestrel_kestrel_StreakNode_new00_local(lua_State* L);

// A unit's matrix, translation and scale, in place of the generated readers: each lies
// in the unit (none for a kind without it), and reaches the scripts as a read-only view
// that goes with the unit, not as a value of its own that would outlive it.
#define TOLUA_DISABLE_tolua_kestrel_kestrel_ITransformUnit_getMatrix00
#define TOLUA_DISABLE_tolua_kestrel_kestrel_ITransformUnit_getTranslate00
#define TOLUA_DISABLE_tolua_kestrel_kestrel_ITransformUnit_getScale00
int tolua_kestrel_kestrel_ITransformUnit_getMatrix00(lua_State* L);
int tolua_kestrel_kestrel_ITransformUnit_getTranslate00(lua_State* L);
int tolua_kestrel_kestrel_ITransformUnit_getScale00(lua_State* L);
