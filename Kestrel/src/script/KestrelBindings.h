#pragma once

struct lua_State;

// Registers the `kestrel` module (and the global MD5 class) on the state: every
// bound type, class, constant and function, in one call. Generated at build time
// from Kestrel/src/script/bindings/kestrel.pkg.
int tolua_kestrel_open(lua_State* L);

namespace kestrel {

// Counts handed out as opaque "size_t" objects are made with new, and the runtime,
// which has no class table for them, would free them with free(): this gives them
// their collector. Run once, right after tolua_kestrel_open.
void registerOpaqueCollectors(lua_State* L);

}  // namespace kestrel
