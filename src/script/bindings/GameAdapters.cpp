#include "src/script/bindings/GameAdapters.h"

#include <tolua++.h>

#include <cmath>
#include <vector>

#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/script/BoundObjects.h"
#include "src/fight/Coord.h"
#include "src/game/controller/GameController.h"
#include "src/world/GameObject.h"
#include "src/world/GameWorld.h"

namespace {

constexpr const char* kVectorType = "vector<GameObject*>";

// The list at argument 1 and the element index at argument 2, or a script error.
// Raised before any native object exists in the calling frame.
std::vector<GameObject*>& checkedList(lua_State* L, int& index, const char* method) {
    tolua_Error err;
    auto* self = kestrel::isBoundObject(L, 1, kVectorType, 0, &err)
                     ? static_cast<std::vector<GameObject*>*>(kestrel::toBoundObject(L, 1, nullptr))
                     : nullptr;
    if (!self) luaL_error(L, "vector_GameObject__:%s needs a list", method);
    const double at = lua_isnumber(L, 2) ? std::trunc(lua_tonumber(L, 2)) : -1.0;
    if (!(at >= 0.0 && at < static_cast<double>(self->size()))) {
        luaL_error(L, "vector_GameObject__:%s index %s outside 0 to %d", method,
                   lua_isnumber(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2), static_cast<int>(self->size()) - 1);
    }
    index = static_cast<int>(at);
    return *self;
}

}  // namespace

GameObject* scriptWorkerBuilding(GameWorld* self, lua_State* L, GameObject* hut, GameObject* building, bool fromHut) {
    if (!hut || !building) luaL_error(L, "GameWorld:workerBuilding needs a hut and a building");
    return self->workerBuilding(hut, building, fromHut);
}

void scriptWorkerTaskEnd(GameWorld* self, lua_State* L, GameObject* place, GameObject* worker, bool unused) {
    if (!place || !worker) luaL_error(L, "GameWorld:workerTaskEnd needs a place and a worker");
    self->workerTaskEnd(place, worker, unused);
}

float scriptDistanceTo(GameObject* self, lua_State* L, GameObject* other) {
    if (!other) luaL_error(L, "GameObject:distanceTo needs another object");
    return self->distanceTo(*other);
}

void scriptAddStoredObject(GameObject* self, lua_State* L, GameObject* object) {
    if (!object) luaL_error(L, "GameObject:addStoredObject needs an object");
    self->addStoredObject(object);
}

void scriptAddBody(GameObject* self, lua_State* L, kestrel::Node2D* node) {
    const kestrel::Node2D* holder = self->node();
    if (holder && node && !holder->canAdopt(node)) {
        luaL_error(L, "GameObject:addBody: the node is the object's node or one of its ancestors");
    }
    self->addBody(node);
}

void scriptShowCollectResouceEffect(GameController* self, lua_State* L, kestrel::Vector2F* point, unsigned int type,
                                    int amount) {
    if (!point) luaL_error(L, "GameController:showCollectResouceEffect needs a point");
    self->showCollectResouceEffect(*point, type, amount);
}

void scriptToScreen(GameController* self, lua_State* L, kestrel::Vector2F* scene, kestrel::Vector2F* out) {
    if (!scene || !out) luaL_error(L, "GameController:toScreen needs a scene point and a point to write");
    self->toScreen(*scene, *out);
}

void scriptToScene(GameController* self, lua_State* L, kestrel::Vector2F* screen, kestrel::Vector2F* out) {
    if (!screen || !out) luaL_error(L, "GameController:toScene needs a screen point and a point to write");
    self->toScene(*screen, *out);
}

void coordSet(Coord* self, int x, int y) {
    self->x = x;
    self->y = y;
}

int coordX(const Coord* self) { return self->x; }

int coordY(const Coord* self) { return self->y; }

// The two readers differ only in the type given back: the runtime keeps the last
// registered (the plain one).
int tolua_game_vector_GameObject____geti00(lua_State* L) {
    int index = 0;
    std::vector<GameObject*>& list = checkedList(L, index, ".geti");
    kestrel::pushBoundUserType(L, list[static_cast<size_t>(index)], "const GameObject");
    return 1;
}

int tolua_game_vector_GameObject____geti01(lua_State* L) {
    int index = 0;
    std::vector<GameObject*>& list = checkedList(L, index, ".geti");
    kestrel::pushBoundUserType(L, list[static_cast<size_t>(index)], "GameObject");
    return 1;
}

int tolua_game_vector_GameObject____seti00(lua_State* L) {
    int index = 0;
    std::vector<GameObject*>& list = checkedList(L, index, ".seti");
    tolua_Error err;
    if (!kestrel::isBoundPointer(L, 3, "GameObject", 0, &err)) luaL_error(L, "vector_GameObject__:.seti needs a GameObject");
    list[static_cast<size_t>(index)] = static_cast<GameObject*>(kestrel::toBoundObject(L, 3, nullptr));
    return 0;
}
