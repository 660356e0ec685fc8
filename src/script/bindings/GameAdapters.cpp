/*
 * Stands between the scripts' bound calls and the native methods, checking arguments before
 * passing them on. A refused argument goes to luaL_error, which does not return, so the lines
 * after a check can rely on it. Some calls are also charged as script work first, and the list
 * accessors leave their checks to the object list.
 */
#include "src/script/bindings/GameAdapters.h"

#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/script/ScriptLimits.h"
#include "Kestrel/src/script/bindings/SceneAdapters.h"
#include "src/fight/grid/Coord.h"
#include "src/game/controller/GameController.h"
#include "src/script/ObjectList.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"

GameObject* scriptWorkerBuilding(GameWorld* self, lua_State* L, GameObject* hut, GameObject* building, bool fromHut) {
    if (!hut || !building) luaL_error(L, "GameWorld:workerBuilding needs a hut and a building");
    return self->workerBuilding(hut, building, fromHut);
}

void scriptWorkerTaskEnd(GameWorld* self, lua_State* L, GameObject* place, GameObject* worker, bool unused) {
    if (!place || !worker) luaL_error(L, "GameWorld:workerTaskEnd needs a place and a worker");
    self->workerTaskEnd(place, worker, unused);
}

float scriptDistanceTo(GameObject* self, lua_State* L, GameObject* other) {
    // The native method takes a reference, so a null object has to be stopped before it is
    // dereferenced.
    if (!other) luaL_error(L, "GameObject:distanceTo needs another object");
    return self->distanceTo(*other);
}

void scriptAddStoredObject(GameObject* self, lua_State* L, GameObject* object) {
    if (!object) luaL_error(L, "GameObject:addStoredObject needs an object");
    // The object is looked for among those stored already.
    kestrel::chargeScriptWork(L, self->storedObjectCount());
    self->addStoredObject(object);
}

void scriptAddAgentNode(GameObject* self, lua_State* L, kestrel::Node2D* node) {
    // The charge grows with the nodes already held: with 50 of them, one more call is charged 50.
    kestrel::chargeScriptWork(L, self->agentNodeCount());
    self->addAgentNode(node);
}

void scriptAddBody(GameObject* self, lua_State* L, kestrel::Node2D* node) {
    const kestrel::Node2D* holder = self->node();
    // Skipped when either the holder or the node is null, so addBody can still receive a null
    // node.
    if (holder && node && !holder->canAdopt(node)) {
        luaL_error(L, "GameObject:addBody: the node is the object's node or one of its ancestors");
    }
    // Comes before addBody, so a script error here leaves the object unchanged.
    kestrel::checkScriptTreeDepth(L, holder, node, "GameObject:addBody");
    self->addBody(node);
}

void scriptShowCollectResouceEffect(GameController* self, lua_State* L, kestrel::Vector2F* point, unsigned int type,
                                    int amount) {
    if (!point) luaL_error(L, "GameController:showCollectResouceEffect needs a point");
    self->showCollectResouceEffect(*point, type, amount);
}

void scriptToScreen(GameController* self, lua_State* L, kestrel::Vector2F* scene, kestrel::Vector2F* out) {
    // The result is written into the script's own `out` point, so that one is required as well as
    // the input.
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

// The runtime registers a read-only reader and a plain one; both give a list's entries as
// the scripts' values that were stored.
int tolua_game_vector_GameObject____geti00(lua_State* L) {
    // Leaves the entry on top of the stack, above the list's table of entries. Returning 1 hands
    // the script that top value alone, nil for an empty entry. Script indices start at 0, so index
    // 2 reads the third entry.
    objectListAt(L, ".geti");
    return 1;
}

int tolua_game_vector_GameObject____geti01(lua_State* L) {
    objectListAt(L, ".geti");
    return 1;
}

int tolua_game_vector_GameObject____seti00(lua_State* L) {
    // A nil argument is stored as an empty entry and keeps its place, so the list's size does not
    // change.
    objectListSet(L, ".seti");
    return 0;
}
