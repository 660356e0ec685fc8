#pragma once

// Hand-written adapters of the scene classes in the `kestrel` module: indices that
// scripts pass are checked here (a bad one is a script error, raised before any
// native object is made), the streak nodes that scripts make are shared with native
// owners through their counted references, and a holder is never freed twice.
// Included by the generated bindings.

#include <lua.hpp>

#include "Kestrel/src/common/IBase.h"

namespace kestrel {

class ColorAnimator;
class Effect;
class ITransformUnit;
class ImageNode;
class Node2D;
class ShaderChangedAnimator;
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
// 0 up to the vertices the node holds (0 draws them all).
void scriptSetVertexNum(ImageNode* self, lua_State* L, int count);
// The texture coordinate's index runs up to the next point.
void scriptSetStreakVertex(StreakNode* self, lua_State* L, int index, const Vector2F& point, const Vector2F& uv);
void scriptRemoveStreakVertex(StreakNode* self, const Vector2F& point, int count, bool flag);
// The node holds the animator; without a node there is none.
ColorAnimator* scriptColorAnimator(Node2D* node);
ShaderChangedAnimator* scriptShaderChangedAnimator(Node2D* node);
void scriptEffectPosition(Effect* self, float x, float y);

// Run once the module is registered: a collected streak node gives up the
// scripts' reference instead of being destroyed under its other owners.
void installSceneCollectors(lua_State* L);

}  // namespace kestrel

// The streak node's constructors, in place of the generated ones: the node made for
// the collector (`new_local`, a call of the class) carries the scripts' reference.
#define TOLUA_DISABLE_tolua_kestrel_kestrel_StreakNode_new00
#define TOLUA_DISABLE_tolua_kestrel_kestrel_StreakNode_new00_local
int tolua_kestrel_kestrel_StreakNode_new00(lua_State* L);
int tolua_kestrel_kestrel_StreakNode_new00_local(lua_State* L);

// `delete` of a holder: one the collector owns is only emptied, since the collector
// frees it later; the runtime's own would free it twice.
#define TOLUA_DISABLE_tolua_kestrel_kestrel_ref_ptr_kestrel__Node2D__delete00
#define TOLUA_DISABLE_tolua_kestrel_kestrel_ref_ptr_kestrel__ITransformUnit__delete00
int tolua_kestrel_kestrel_ref_ptr_kestrel__Node2D__delete00(lua_State* L);
int tolua_kestrel_kestrel_ref_ptr_kestrel__ITransformUnit__delete00(lua_State* L);
