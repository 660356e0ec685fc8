#pragma once

// The scripts' lists of objects (the bound "vector<GameObject*>", vector_GameObject__).
// An entry is the scripts' own value of its object, the same weak handle they hold: it
// reads as a forgotten object once native code destroys the object, so a list never
// hands out a destroyed one. The entries live beside the list in the scripts' state;
// the native vector itself stays empty, since a raw pointer in it could outlive its
// object and no native code reads a script's list. The list is argument 1 of each call.

#include <vector>

class GameObject;
struct lua_State;

void objectListClear(std::vector<GameObject*>* self, lua_State* L);
int objectListSize(const std::vector<GameObject*>* self, lua_State* L);
// The object's value is argument 2.
void objectListPushBack(std::vector<GameObject*>* self, lua_State* L, GameObject* object);
// Push the entry at `index` (from 0), or raise a script error naming `method` for an
// index outside the list; `objectListSet` stores argument 3 (an object or nil).
void objectListAt(lua_State* L, const char* method);
void objectListSet(lua_State* L, const char* method);

// Pushes a new list of the objects, which the scripts own (collected with its value).
void pushObjectList(lua_State* L, const std::vector<GameObject*>& objects);
