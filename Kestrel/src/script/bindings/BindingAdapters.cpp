/*
 * Checks what scripts pass before native code indexes memory or reads a byte range with it, and
 * moves raw bytes between Lua strings and native objects. Row, column and element numbers go
 * through one whole-number check, and each (data, length) pair through one check against the Lua
 * string's real size. A failed check raises a Lua error, which does not return, so the checks come
 * before a native object is made. The two digest constructors keep one order: charge, build, push,
 * then tie the charge to the object.
 */
#include "Kestrel/src/script/bindings/BindingAdapters.h"

#include <tolua++.h>

#include <cmath>
#include <string>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/common/Matrix3F.h"
#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/net/WRHTTPRequest.h"
#include "Kestrel/src/os/WebView.h"
#include "Kestrel/src/script/BoundObjects.h"
#include "Kestrel/src/script/KestrelBindings.h"

namespace kestrel {
namespace {

constexpr int kMatrixElements = 9;

constexpr const char* kMatrixType = "kestrel::Matrix3F";
constexpr const char* kReadOnlyMatrixType = "const kestrel::Matrix3F";
constexpr const char* kDigestType = "MD5";

// A script's number as an index from 0 to `last`, or a script error naming `what`: a
// fraction, NaN or a value beyond an int never becomes one.
int wholeIndex(lua_State* L, lua_Number value, int last, const char* what) {
    // Written as a negated "in range" test because NaN fails each comparison and so is refused.
    // The range is tested before the cast below, which is undefined for a value an int cannot
    // hold. With `last` 8, 8 passes, 8.5 fails the floor test and 9 the range.
    if (!(value >= 0 && value <= last && value == std::floor(value))) {
        luaL_error(L, "%s %f outside 0 to %d", what, value, last);
    }
    return static_cast<int>(value);
}

// The matrix and the element index of m[index] from Lua, or a script error. Raised
// before any native object exists in the calling frame.
int matrixIndex(lua_State* L, Matrix3F*& self, bool writing) {
    // Writing needs a matrix that is not read-only.
    self = static_cast<Matrix3F*>(arrayFieldOwner(L, 1, writing ? kMatrixType : kReadOnlyMatrixType));
    if (!self) luaL_error(L, "Matrix3F.m: %s", writing ? "not a matrix that can be written" : "not a matrix");
    // A numeric string passes as well: "4" is converted below and reads element 4.
    if (!lua_isnumber(L, 2)) luaL_error(L, "Matrix3F.m index %s outside 0 to 8", luaL_typename(L, 2));
    return wholeIndex(L, lua_tonumber(L, 2), kMatrixElements - 1, "Matrix3F.m index");
}

// The stack top is compared because a slot past it has the type "none", which lua_isnil does not
// count as nil.
bool isPresent(lua_State* L, int index) { return index > 0 && index <= lua_gettop(L) && !lua_isnil(L, index); }

// The bytes of a script's (data, length) pair, or a script error naming `where`.
const char* scriptBytes(lua_State* L, int data, int length, const char* where, size_t& count) {
    // The exact type is asked for, since lua_isstring would also accept a number, which
    // lua_tolstring then turns into a string in place.
    if (!isPresent(L, data) || lua_type(L, data) != LUA_TSTRING) luaL_error(L, "%s: the data must be a string", where);
    size_t size = 0;
    const char* bytes = lua_tolstring(L, data, &size);
    tolua_Error err;
    if (isPresent(L, length) && lua_type(L, length) == LUA_TNUMBER) {
        const lua_Number wanted = lua_tonumber(L, length);
        // A fraction is cut toward zero: 2.7 with a string of 5 bytes gives 2 bytes. NaN and
        // negative values are refused here.
        if (!(wanted >= 0 && wanted <= static_cast<lua_Number>(size))) {
            luaL_error(L, "%s: length %f outside 0 to %d", where, wanted, static_cast<int>(size));
        }
        count = static_cast<size_t>(wanted);
    } else if (isPresent(L, length) && isBoundObject(L, length, "size_t", 0, &err)) {
        // The bound object is a pointer to the size_t, unsigned, so only the upper bound needs a
        // test.
        count = *static_cast<size_t*>(toBoundObject(L, length, nullptr));
        if (count > size) {
            luaL_error(L, "%s: length %d beyond the %d bytes given", where, static_cast<int>(count),
                       static_cast<int>(size));
        }
    } else {
        luaL_error(L, "%s: the length must be a number", where);
    }
    return bytes;
}

// Arguments 2 and 3, because the class itself is argument 1. The bytes are checked before `new`,
// so a script error leaves no digest behind. The caller owns the result.
MD5* newDigest(lua_State* L, const char* where) {
    size_t count = 0;
    const char* bytes = scriptBytes(L, 2, 3, where, count);
    return new MD5(bytes, count);
}

int collectSize(lua_State* L) {
    delete static_cast<size_t*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

}  // namespace

float vectorX(const Vector2F* self) { return self->x; }

float vectorY(const Vector2F* self) { return self->y; }

const Vector2F& matrixRow(const Matrix3F* self, lua_State* L, double row) {
    return self->rowAsVec2(wholeIndex(L, row, 2, "Matrix3F:rowAsVec2 row"));
}

// The cast to const selects the checking overload; without it this function would call itself
// without end.
Vector2F& matrixRow(Matrix3F* self, lua_State* L, double row) {
    return const_cast<Vector2F&>(matrixRow(static_cast<const Matrix3F*>(self), L, row));
}

int matrixIdx(lua_State* L, double row, double column) {
    // Checked in a statement of its own so that a bad row is reported before a bad column; the
    // order of two arguments in one call is unspecified.
    const int r = wholeIndex(L, row, 2, "Matrix3F:idx row");
    return Matrix3F::idx(r, wholeIndex(L, column, 2, "Matrix3F:idx column"));
}

void md5UpdateBytes(MD5* self, lua_State* L, int data, int length) {
    size_t count = 0;
    const char* bytes = scriptBytes(L, data, length, "MD5:update", count);
    self->update(bytes, count);
}

int md5Digest(MD5* self, lua_State* L) {
    // The length is explicit because a digest may hold zero bytes, at which lua_pushstring would
    // stop. Lua keeps its own copy.
    lua_pushlstring(L, reinterpret_cast<const char*>(self->digest()), 16);
    return lua_gettop(L);
}

int colorBytes(const ColorI* self, lua_State* L) {
    lua_pushlstring(L, reinterpret_cast<const char*>(self->GetPtr()), sizeof(ColorI));
    return lua_gettop(L);
}

// As a plain function it is preferred over the deleteBound template, so a request is never passed
// to `delete` through Mtolua_delete.
void deleteBound(WRHTTPRequest* request) {
    if (request) request->releaseFromScript();
}

void registerOpaqueCollectors(lua_State* L) { setBoundCollector(L, "size_t", collectSize); }

bool webViewClickedLink(WebViewListener* self, const char* url) {
    // Building a std::string from a null pointer is undefined, hence the empty text.
    return self->notifyWebViewClickedLink(url ? std::string(url) : std::string());
}

}  // namespace kestrel

int tolua_get_kestrel_kestrel_Matrix3F_m(lua_State* L) {
    kestrel::Matrix3F* self = nullptr;
    const int index = kestrel::matrixIndex(L, self, false);
    lua_pushnumber(L, static_cast<lua_Number>(self->m[index]));
    return 1;
}

int tolua_set_kestrel_kestrel_Matrix3F_m(lua_State* L) {
    kestrel::Matrix3F* self = nullptr;
    const int index = kestrel::matrixIndex(L, self, true);
    // A value that is not a number is stored as 0, which is what lua_tonumber gives for it.
    self->m[index] = static_cast<float>(lua_tonumber(L, 3));
    return 0;
}

// As the generated adapters: the bytes to hash are charged before anything is made, and
// nothing after the digest is made raises.
int tolua_kestrel_MD5_new00(lua_State* L) {
    kestrel::chargeHashedArguments(L);
    const size_t charge = kestrel::chargeMadeObject<kestrel::MD5>(L, "MD5.new");
    kestrel::MD5* digest = kestrel::newDigest(L, "MD5.new");
    kestrel::pushScriptMade(L, digest, kestrel::kDigestType);
    kestrel::holdMadeObject(L, digest, charge);
    return 1;
}

int tolua_kestrel_MD5_new00_local(lua_State* L) {
    kestrel::chargeHashedArguments(L);
    const size_t charge = kestrel::chargeMadeObject<kestrel::MD5>(L, "MD5.new_local");
    kestrel::MD5* digest = kestrel::newDigest(L, "MD5.new_local");
    kestrel::pushBoundUserType(L, digest, kestrel::kDigestType);
    kestrel::holdMadeObject(L, digest, charge);
    // Takes the value on top of the stack as the digest just pushed, so the call before it must
    // leave the stack as it was.
    kestrel::registerBoundCollector(L, lua_gettop(L));
    return 1;
}
