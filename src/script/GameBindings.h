#pragma once

struct lua_State;

// Registers the game's classes on the state, after the engine layer's own binding.
// Generated at build time from src/script/bindings/game.pkg.
int tolua_game_open(lua_State* L);
