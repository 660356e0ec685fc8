#pragma once

struct lua_State;

// Registers the game's classes and constants (GameWorld, GameObject, Coord, ...) as
// globals of the state. Generated at build time from src/script/bindings/game.pkg;
// runs after the engine layer's bindings (tolua_kestrel_open), whose types it uses,
// once per state.
int tolua_game_open(lua_State* L);
