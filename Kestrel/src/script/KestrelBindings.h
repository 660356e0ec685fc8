#pragma once

struct lua_State;

// Registers the `kestrel` module (and the global MD5 class) on the state: every
// bound type, class, constant and function, in one call. Generated at build time
// from Kestrel/src/script/bindings/kestrel.pkg.
int tolua_kestrel_open(lua_State* L);
