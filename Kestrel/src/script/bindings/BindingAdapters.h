#pragma once

// Adapters of the `kestrel` module written by hand, where the generated ones would
// not do: raw bytes that hold zeros, bytes with a length the scripts give, checked
// indices, and native texts that must not be built from a missing argument. Included
// by the generated bindings.

#include <lua.hpp>

#include <cstddef>

namespace kestrel {

struct ColorI;
class MD5;
struct Matrix3F;
class WRHTTPRequest;
class WebViewListener;
struct Vector2F;

float vectorX(const Vector2F* self);
float vectorY(const Vector2F* self);
// Rows and columns arrive as the scripts' numbers: anything but a whole number from 0
// to 2 is a script error, before it could overflow an int.
Vector2F& matrixRow(Matrix3F* self, lua_State* L, double row);
const Vector2F& matrixRow(const Matrix3F* self, lua_State* L, double row);
int matrixIdx(lua_State* L, double row, double column);
// Push exactly the 16 digest bytes and the 4 colour bytes; return their stack index.
int md5Digest(MD5* self, lua_State* L);
// Feeds the first `length` bytes of the string at `data` (stack indices); a length
// that is neither a number nor a "size_t" from another binding, or one beyond the
// string, is a script error, as is data that is not a string.
void md5UpdateBytes(MD5* self, lua_State* L, int data, int length);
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
// A script's `delete` of a request it was handed gives up the scripts' claim on it.
constexpr bool scriptReleasable(const WRHTTPRequest*) { return true; }

}  // namespace kestrel

// The glue calls a class function's adapter unqualified; this one takes no object of
// the namespace to be found by.
using kestrel::matrixIdx;

#undef Mtolua_delete
#define Mtolua_delete(EXP) kestrel::deleteBound(EXP)

// The element accessors of Matrix3F.m, in place of the generated ones, which read
// and write outside the nine elements for any index (and which a script can reach and
// call with any table).
#define TOLUA_DISABLE_tolua_get_kestrel_kestrel_Matrix3F_m
#define TOLUA_DISABLE_tolua_set_kestrel_kestrel_Matrix3F_m
int tolua_get_kestrel_kestrel_Matrix3F_m(lua_State* L);
int tolua_set_kestrel_kestrel_Matrix3F_m(lua_State* L);

// MD5's constructor from bytes with a length (see md5UpdateBytes), in place of the
// generated one, which would read as many bytes as the length says from whatever
// the data argument points at.
#define TOLUA_DISABLE_tolua_kestrel_MD5_new00
#define TOLUA_DISABLE_tolua_kestrel_MD5_new00_local
int tolua_kestrel_MD5_new00(lua_State* L);
int tolua_kestrel_MD5_new00_local(lua_State* L);
