#pragma once

// Adapters of the game's bindings written by hand: arguments the scripts must not
// leave out (a nil object where the method needs one) and list indices outside the
// list are script errors naming the method, raised before anything is changed.
// Included by the generated bindings.

#include <lua.hpp>

struct Coord;
class GameController;
class GameObject;
class GameWorld;
namespace kestrel {
class Node2D;
struct Vector2F;
}

GameObject* scriptWorkerBuilding(GameWorld* self, lua_State* L, GameObject* hut, GameObject* building, bool fromHut);
void scriptWorkerTaskEnd(GameWorld* self, lua_State* L, GameObject* place, GameObject* worker, bool unused);
float scriptDistanceTo(GameObject* self, lua_State* L, GameObject* other);
void scriptAddStoredObject(GameObject* self, lua_State* L, GameObject* object);
// Each node once (a node handed again is kept where it is).
void scriptAddAgentNode(GameObject* self, lua_State* L, kestrel::Node2D* node);
// The object's node or one of its ancestors as the body is a script error: under itself
// it would make a loop.
void scriptAddBody(GameObject* self, lua_State* L, kestrel::Node2D* node);
void scriptShowCollectResouceEffect(GameController* self, lua_State* L, kestrel::Vector2F* point, unsigned int type,
                                    int amount);
void scriptToScreen(GameController* self, lua_State* L, kestrel::Vector2F* scene, kestrel::Vector2F* out);
void scriptToScene(GameController* self, lua_State* L, kestrel::Vector2F* screen, kestrel::Vector2F* out);

// The cell's accessors: Coord is a plain value of the battle code.
void coordSet(Coord* self, int x, int y);
int coordX(const Coord* self);
int coordY(const Coord* self);

// The list's element accessors (src/script/ObjectList.h), in place of the generated
// ones, which read and write the native vector at any index.
#define TOLUA_DISABLE_tolua_game_vector_GameObject____geti00
#define TOLUA_DISABLE_tolua_game_vector_GameObject____geti01
#define TOLUA_DISABLE_tolua_game_vector_GameObject____seti00
int tolua_game_vector_GameObject____geti00(lua_State* L);
int tolua_game_vector_GameObject____geti01(lua_State* L);
int tolua_game_vector_GameObject____seti00(lua_State* L);
