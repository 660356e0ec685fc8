#pragma once

// Adapters of the `kestrel` module written by hand, where the generated ones would
// not do: raw bytes that hold zeros, checked indices, and native texts that must
// not be built from a missing argument. Included by the generated bindings.

#include <lua.hpp>

namespace kestrel {

class ColorI;
class MD5;
class Matrix3F;
class WRHTTPRequest;
class WebViewListener;
struct Vector2F;

float vectorX(const Vector2F* self);
float vectorY(const Vector2F* self);
// Raise a script error for a row outside 0 to 2.
Vector2F& matrixRow(Matrix3F* self, lua_State* L, int row);
// Push exactly the 16 digest bytes and the 4 colour bytes; return their stack index.
int md5Digest(MD5* self, lua_State* L);
int colorBytes(const ColorI* self, lua_State* L);
// A missing URL is the empty text.
bool webViewClickedLink(WebViewListener* self, const char* url);

// The runtime frees what the scripts own (collectors and `delete`) with Mtolua_delete.
// A request may still be running, with its worker writing into it: the scripts
// release it instead (WRHTTPRequest::releaseFromScript).
template <typename T>
void deleteBound(T* object) {
    delete object;
}
void deleteBound(WRHTTPRequest* request);

}  // namespace kestrel

#undef Mtolua_delete
#define Mtolua_delete(EXP) kestrel::deleteBound(EXP)

// The element accessors of Matrix3F.m, in place of the generated ones, which read
// and write outside the nine elements for any index.
#define TOLUA_DISABLE_tolua_get_kestrel_kestrel_Matrix3F_m
#define TOLUA_DISABLE_tolua_set_kestrel_kestrel_Matrix3F_m
int tolua_get_kestrel_kestrel_Matrix3F_m(lua_State* L);
int tolua_set_kestrel_kestrel_Matrix3F_m(lua_State* L);
