#include "Kestrel/src/script/bindings/SceneAdapters.h"

#include <tolua++.h>

#include <unordered_map>

#include "Kestrel/src/scene/ColorAnimator.h"
#include "Kestrel/src/scene/Effect.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ShaderChangedAnimator.h"
#include "Kestrel/src/scene/StreakNode.h"
#include "Kestrel/src/scene/Transform.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "Kestrel/src/script/LuaSupport.h"

namespace kestrel {
namespace {

constexpr const char* kStreakType = "kestrel::StreakNode";

// The scripts' reference to each streak node made for the collector.
std::unordered_map<StreakNode*, ref_ptr<StreakNode>>& scriptHeld() {
    static std::unordered_map<StreakNode*, ref_ptr<StreakNode>> held;
    return held;
}

int collectStreak(lua_State* L) {
    auto* node = static_cast<StreakNode*>(tolua_tousertype(L, 1, nullptr));
    if (!node) return 0;
    auto& held = scriptHeld();
    auto it = held.find(node);
    if (it != held.end()) {
        held.erase(it);
        return 0;
    }
    // A node a script took over some other way goes only when nobody else holds it.
    ref_ptr<StreakNode> last(node);
    return 0;
}

// Whether the collector will free the object behind this address.
bool collectorOwns(lua_State* L, void* object) {
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool owned = false;
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        owned = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return owned;
}

template <typename T>
int deleteHolder(lua_State* L) {
    auto* holder = static_cast<ref_ptr<T>*>(tolua_tousertype(L, 1, nullptr));
    if (!holder) return 0;
    if (collectorOwns(L, holder)) {
        *holder = nullptr;
    } else {
        delete holder;
    }
    return 0;
}

template <typename T>
T* heldByNode(ref_ptr<Animator> animator) {
    // The node keeps it alive; the scripts only see it.
    return static_cast<T*>(animator.get());
}

}  // namespace

void scriptTransformChanged(Transform* self, Transform*) { self->notifyTransformChanged(); }

ref_ptr<ITransformUnit> scriptAddTransformUnit(Transform* self, lua_State* L, int kind) {
    if (kind < TU_MATRIX || kind > TU_SCALE) luaL_error(L, "addTransformUnit: kind %d makes no unit (1 to 4)", kind);
    return self->addTransformUnit(kind);
}

void scriptSetVertexNum(ImageNode* self, lua_State* L, int count) {
    const int held = static_cast<int>(self->vertices().size());
    if (count < 0 || count > held) luaL_error(L, "ImageNode:setVertexNum %d outside 0 to %d", count, held);
    self->setVertexNum(count);
}

void scriptSetStreakVertex(StreakNode* self, lua_State* L, int index, const Vector2F& point, const Vector2F& uv) {
    const int next = static_cast<int>(self->texcoords().size());
    if (index < 0 || index > next) luaL_error(L, "StreakNode:setVertex index %d outside 0 to %d", index, next);
    self->setVertex(index, point, uv);
}

void scriptRemoveStreakVertex(StreakNode* self, const Vector2F&, int, bool) { self->removeVertex(); }

ColorAnimator* scriptColorAnimator(Node2D* node) {
    return node ? heldByNode<ColorAnimator>(Animator::createColorAnimator(node)) : nullptr;
}

ShaderChangedAnimator* scriptShaderChangedAnimator(Node2D* node) {
    return node ? heldByNode<ShaderChangedAnimator>(Animator::createShaderChangedAnimator(node)) : nullptr;
}

void scriptEffectPosition(Effect* self, float x, float y) { self->setPosition(Vector2F(x, y)); }

void installSceneCollectors(lua_State* L) { setBoundCollector(L, kStreakType, collectStreak); }

}  // namespace kestrel

int tolua_kestrel_kestrel_StreakNode_new00(lua_State* L) {
    tolua_pushusertype(L, new kestrel::StreakNode(), kestrel::kStreakType);
    return 1;
}

int tolua_kestrel_kestrel_StreakNode_new00_local(lua_State* L) {
    auto* node = new kestrel::StreakNode();
    kestrel::scriptHeld().emplace(node, kestrel::ref_ptr<kestrel::StreakNode>(node));
    tolua_pushusertype(L, node, kestrel::kStreakType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int tolua_kestrel_kestrel_ref_ptr_kestrel__Node2D__delete00(lua_State* L) {
    return kestrel::deleteHolder<kestrel::Node2D>(L);
}

int tolua_kestrel_kestrel_ref_ptr_kestrel__ITransformUnit__delete00(lua_State* L) {
    return kestrel::deleteHolder<kestrel::ITransformUnit>(L);
}
