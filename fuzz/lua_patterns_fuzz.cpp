// Downloaded scripts hand the string library's pattern functions any pattern and
// subject they like. The input is one call: the function, its numbers, a subject, a
// replacement string and a pattern. A short pattern is also run through the
// library's own function, which recurses safely at that length, and both must give
// the same values or the same error; a long one, made by repeating the input's, only
// has to end. Ours runs with a step budget, so that a backtracking bomb ends as the
// budget's error; the library's is then not run, since it would take as long with
// nothing to stop it.
#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Kestrel/src/script/LuaPatterns.h"
#include "fuzz/FuzzTarget.h"

namespace {

constexpr size_t kStepBudget = 200000;
constexpr size_t kShortPattern = 128;
constexpr size_t kLongLength = 8000;
constexpr const char* kBudgetMessage = "pattern step budget spent";

size_t spent = 0;

void charge(lua_State* L, size_t steps) {
    spent += steps;
    if (spent > kStepBudget) luaL_error(L, "%s", kBudgetMessage);
}

// Calls one of the functions of the table `functions` the way the input says, and
// shows every value it gives (or the error), each gmatch round apart.
constexpr const char* kCaller = R"lua(
local select, tostring, type, pcall, concat = select, tostring, type, pcall, table.concat
local function show(ok, ...)
  local out = {tostring(ok)}
  for i = 1, select('#', ...) do local v = select(i, ...) out[#out + 1] = type(v) .. ':' .. tostring(v) end
  return concat(out, ' ')
end
local replacementTable = {a = 'A', b = false, ['1'] = 1, ['()'] = 'p', x = {}}
local function replacementFunction(...)
  if select('#', ...) > 2 then return nil end
  return (...)
end
return function(functions, kind, s, p, init, most, replacement)
  if kind == 0 then return show(pcall(functions.find, s, p, init)) end
  if kind == 1 then return show(pcall(functions.find, s, p, init, true)) end
  if kind == 2 then return show(pcall(functions.match, s, p, init)) end
  if kind == 3 then
    local ok, iterator = pcall(functions.gmatch, s, p)
    if not ok then return show(ok, iterator) end
    local rounds = {}
    for round = 1, 16 do
      local function keep(ok, ...)
        rounds[#rounds + 1] = show(ok, ...)
        return ok and select('#', ...) > 0 and (...) ~= nil
      end
      if not keep(pcall(iterator)) then break end
    end
    return concat(rounds, ' | ')
  end
  if kind == 4 then return show(pcall(functions.gsub, s, p, replacement, most)) end
  if kind == 5 then return show(pcall(functions.gsub, s, p, replacementTable, most)) end
  return show(pcall(functions.gsub, s, p, replacementFunction, most))
end
)lua";

struct Call {
    int kind = 0;
    bool repeated = false;
    int init = 0;  // 0: none given
    int most = 0;  // 0: none given
    std::string subject;
    std::string replacement;
    std::string pattern;
};

// byte 0: the function (low 3 bits) and whether to repeat the strings (top bit);
// bytes 1 and 2: init and gsub's most, as signed bytes (0: not given); bytes 3 and 4:
// the subject's and the replacement's lengths; then the subject, the replacement and
// the pattern (the rest).
bool readCall(const uint8_t* data, size_t size, Call& call) {
    if (size < 5) return false;
    call.kind = (data[0] & 7) % 7;
    call.repeated = (data[0] & 0x80) != 0;
    call.init = int8_t(data[1]);
    call.most = int8_t(data[2]);
    size_t at = 5;
    const size_t subjectLength = data[3] < size - at ? data[3] : size - at;
    call.subject.assign(reinterpret_cast<const char*>(data + at), subjectLength);
    at += subjectLength;
    const size_t replacementLength = data[4] < size - at ? data[4] : size - at;
    call.replacement.assign(reinterpret_cast<const char*>(data + at), replacementLength);
    at += replacementLength;
    call.pattern.assign(reinterpret_cast<const char*>(data + at), size - at);
    return true;
}

std::string repeatedTo(const std::string& text, size_t length) {
    std::string out;
    if (text.empty()) return out;
    while (out.size() < length) out += text;
    return out;
}

// The shown result of the call with the functions in the global `name`.
std::string run(lua_State* L, const char* name, const Call& call) {
    lua_pushvalue(L, 1);  // the caller
    lua_getglobal(L, name);
    lua_pushinteger(L, call.kind);
    lua_pushlstring(L, call.subject.data(), call.subject.size());
    lua_pushlstring(L, call.pattern.data(), call.pattern.size());
    if (call.init != 0) {
        lua_pushinteger(L, call.init);
    } else {
        lua_pushnil(L);
    }
    if (call.most != 0) {
        lua_pushinteger(L, call.most);
    } else {
        lua_pushnil(L);
    }
    lua_pushlstring(L, call.replacement.data(), call.replacement.size());
    spent = 0;
    std::string shown;
    size_t length = 0;
    if (lua_pcall(L, 7, 1, 0) != 0) {
        // Only the budget can end the caller itself, past all its pcalls (an error
        // object that is no string cannot come from the pattern functions).
        const char* message = lua_tolstring(L, -1, &length);
        shown = std::string("raised ") + (message ? std::string(message, length) : "?");
    } else {
        const char* text = lua_tolstring(L, -1, &length);
        shown.assign(text, length);
    }
    lua_pop(L, 1);
    return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Call call;
    if (!readCall(data, size, call)) return 0;
    if (call.repeated) {
        call.subject = repeatedTo(call.subject, kLongLength);
        call.pattern = repeatedTo(call.pattern, kLongLength);
    }
    lua_State* L = luaL_newstate();
    for (lua_CFunction opener : {luaopen_base, luaopen_table, luaopen_string}) {
        lua_pushcfunction(L, opener);
        lua_call(L, 0, 0);
    }
    if (luaL_dostring(L, "stock = {find = string.find, match = string.match, gmatch = string.gmatch, gsub = string.gsub}")) {
        std::abort();
    }
    kestrel::installLuaPatterns(L, &charge);
    lua_getglobal(L, "string");
    lua_setglobal(L, "ours");
    if (luaL_loadstring(L, kCaller) != 0 || lua_pcall(L, 0, 1, 0) != 0) std::abort();
    const std::string ours = run(L, "ours", call);
    if (call.pattern.size() <= kShortPattern && !call.repeated && ours.find(kBudgetMessage) == std::string::npos) {
        const std::string library = run(L, "stock", call);
        if (library != ours) {
            std::fprintf(stderr, "pattern functions differ:\n  library %s\n  ours    %s\n", library.c_str(), ours.c_str());
            std::abort();
        }
    }
    lua_close(L);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    auto call = [&seeds](const char* name, uint8_t kind, int8_t init, int8_t most, const std::string& subject,
                         const std::string& replacement, const std::string& pattern) {
        std::string bytes;
        bytes += char(kind);
        bytes += char(init);
        bytes += char(most);
        bytes += char(subject.size());
        bytes += char(replacement.size());
        seeds.add(name, bytes + subject + replacement + pattern);
    };
    call("name-check", 2, 0, 0, "player_name_12", "", "^[%w_]+$");
    call("video-number", 2, 0, 0, "1234.video", "", "^(%d+)%.video$");
    call("plain-find", 1, 3, 0, "the guild of heroes", "", "heroes");
    call("pairs", 3, 0, 0, "k=v, x=y, z=", "", "(%w+)=(%w*)");
    call("balance-frontier", 4, 0, 2, "f(a(b)c) THE end", "<%1|%0>", "(%b())%s*%f[%u](%u+)");
    call("table-replacement", 5, 0, 0, "a1b()x", "", "(%w)");
    call("function-replacement", 6, 0, -1, "aab", "", "()a-(b?)");
    call("back-reference", 0, -4, 0, "xabcabcx", "", "(a(b)c)%1%2?");
    call("errors", 0, 0, 0, "a", "", "(a%2)[%");
    call("deep-optional", 0x80, 0, 0, "a", "", "a?");
    call("long-bomb", 0x80 | 2, 0, 0, "a", "", "a*a*c");
    call("backtracking-bomb", 2, 0, 0, std::string(30, 'a'), "", "a*a*a*a*a*a*a*a*a*a*a*a*b");
    call("lazy-bomb", 3, 0, 0, std::string(30, 'a'), "", "a-a-a-a-a-a-a-a-a-a-a-a-b");
}
