#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/script/ScriptSystem.h"
#include "tests/Kestrel/src/os/TestFolders.h"

namespace kestrel::test {

// Runs Lua source; a script error fails the running test with its message.
inline void runLua(lua_State* L, const std::string& source) {
    if (luaL_loadbuffer(L, source.data(), source.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << source;
        lua_pop(L, 1);
    }
}

// tostring() of a Lua expression; "error: ..." when it raises.
inline std::string evalLua(lua_State* L, const std::string& expression) {
    const std::string source = "return tostring(" + expression + ")";
    std::string result;
    if (luaL_loadbuffer(L, source.data(), source.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        result = std::string("error: ") + lua_tostring(L, -1);
    } else {
        result = lua_tostring(L, -1);
    }
    lua_pop(L, 1);
    return result;
}

// The error a chunk raises when run, or "none".
inline std::string errorOfLua(lua_State* L, const std::string& chunk) {
    return evalLua(L, "(function() local ok, e = pcall(function() " + chunk + " end) return ok and 'none' or e end)()");
}

// A chunk and a part of the error it must raise (null: it raises none).
struct ErrorCase {
    const char* chunk;
    const char* error;
};

template <size_t N>
void expectErrors(lua_State* L, const ErrorCase (&cases)[N]) {
    for (const ErrorCase& c : cases) {
        const std::string error = errorOfLua(L, c.chunk);
        if (c.error) {
            EXPECT_THAT(error, ::testing::HasSubstr(c.error)) << c.chunk;
        } else {
            EXPECT_EQ(error, "none") << c.chunk;
        }
    }
}

// The strings of a global Lua list, in order (up to the first entry that is none), and
// the list emptied for the next read.
inline std::vector<std::string> takeStringList(lua_State* L, const char* global) {
    std::vector<std::string> out;
    lua_getglobal(L, global);
    for (int i = 1; lua_istable(L, -1); ++i) {
        lua_rawgeti(L, -1, i);
        if (!lua_isstring(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        out.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_setglobal(L, global);
    return out;
}

// A fresh script system for each test over the shared temporary writable folder and
// bundle, both emptied before and after.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders_.clear();
        ASSERT_TRUE(scripts_.init());
        L = scripts_.state();
    }
    void TearDown() override {
        scripts_.shutdown();
        folders_.clear();
    }

    void run(const std::string& source) { runLua(L, source); }
    std::string eval(const std::string& expression) { return evalLua(L, expression); }
    // What `action` wrote to standard error (the layer's log).
    static std::string logOf(const std::function<void()>& action) {
        ::testing::internal::CaptureStderr();
        action();
        return ::testing::internal::GetCapturedStderr();
    }

    const TestFolders& folders_ = TestFolders::get();
    ScriptSystem scripts_;
    lua_State* L = nullptr;
};

}  // namespace kestrel::test
