#include "Kestrel/src/script/bindings/BindingAdapters.h"

#include <tolua++.h>

#include <string>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/common/Matrix3F.h"
#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "Kestrel/src/os/WebView.h"
#include "Kestrel/src/script/KestrelBindings.h"
#include "Kestrel/src/script/LuaSupport.h"

namespace kestrel {
namespace {

constexpr int kMatrixElements = 9;

// The element index of m[index] from Lua, or a script error. Raised before any
// native object exists in the calling frame.
int matrixIndex(lua_State* L, Matrix3F*& self) {
    // The array field hands its accessors a proxy holding the matrix.
    lua_pushliteral(L, ".self");
    lua_rawget(L, 1);
    self = static_cast<Matrix3F*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    const lua_Number index = lua_tonumber(L, 2);
    if (!self || !lua_isnumber(L, 2) || !(index >= 0 && index < kMatrixElements)) {
        luaL_error(L, "Matrix3F.m index %s outside 0 to 8", lua_isnumber(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2));
    }
    return static_cast<int>(index);
}

int collectSize(lua_State* L) {
    delete static_cast<size_t*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

}  // namespace

float vectorX(const Vector2F* self) { return self->x; }

float vectorY(const Vector2F* self) { return self->y; }

Vector2F& matrixRow(Matrix3F* self, lua_State* L, int row) {
    if (row < 0 || row > 2) luaL_error(L, "Matrix3F:rowAsVec2 row %d outside 0 to 2", row);
    return self->rowAsVec2(row);
}

int md5Digest(MD5* self, lua_State* L) {
    lua_pushlstring(L, reinterpret_cast<const char*>(self->digest()), 16);
    return lua_gettop(L);
}

int colorBytes(const ColorI* self, lua_State* L) {
    lua_pushlstring(L, reinterpret_cast<const char*>(self->GetPtr()), sizeof(ColorI));
    return lua_gettop(L);
}

void deleteBound(WRHTTPRequest* request) {
    if (request) request->releaseFromScript();
}

void registerOpaqueCollectors(lua_State* L) { setBoundCollector(L, "size_t", collectSize); }

bool webViewClickedLink(WebViewListener* self, const char* url) {
    return self->notifyWebViewClickedLink(url ? std::string(url) : std::string());
}

}  // namespace kestrel

int tolua_get_kestrel_kestrel_Matrix3F_m(lua_State* L) {
    kestrel::Matrix3F* self = nullptr;
    const int index = kestrel::matrixIndex(L, self);
    lua_pushnumber(L, static_cast<lua_Number>(self->m[index]));
    return 1;
}

int tolua_set_kestrel_kestrel_Matrix3F_m(lua_State* L) {
    kestrel::Matrix3F* self = nullptr;
    const int index = kestrel::matrixIndex(L, self);
    self->m[index] = static_cast<float>(lua_tonumber(L, 3));
    return 0;
}
