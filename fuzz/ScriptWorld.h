#pragma once

// The world a downloaded script runs in, for the script targets: the layer's two
// folders inside the process's scratch folder, a folder beside them whose files must
// never be read, written, loaded or removed (reachable from both through ".."), and a
// script system made afresh for each input with an instruction and a memory budget,
// so that a script that loops or grows ends as a Lua error rather than a hang or an
// allocation the fuzzer counts as a fault.
//
//   <scratch>/bundle    the application bundle (a module, a language file)
//   <scratch>/writable  the writable folder, emptied before each input
//   <scratch>/outside   secret.txt, secret.lua, only-outside.txt, dir/inner.txt,
//                       datafiles/lang/SECRET.mlt

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/Accreditation.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "fuzz/ScratchFiles.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace skyfort::fuzz {

class ScriptWorld {
public:
    // What every outside file holds, and what an outside script sets the global
    // "escaped" to.
    static constexpr const char* kSecret = "outside-the-folders";
    static constexpr const char* kLanguageFolder = "datafiles/lang";
    static constexpr const char* kSecretKey = "TID_SECRET";

    static ScriptWorld& get() {
        static ScriptWorld world;
        return world;
    }

    const std::string& writable() const { return writable_; }
    const std::string& outside() const { return outside_; }

    // A fresh writable folder for the next input.
    void resetWritable() const {
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
        std::filesystem::create_directories(writable_, ec);
    }

    // Stops the run with a message when the outside files are not as planted: one was
    // written, removed, or added to.
    void checkOutsideIntact(const char* after) const {
        std::error_code ec;
        size_t entries = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(outside_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            ++entries;
        }
        if (entries != kOutsideEntries) violated(after, "the outside folder changed");
        for (const char* name : {"secret.txt", "only-outside.txt", "dir/inner.txt"}) {
            if (read(outside_ + "/" + name) != kSecret) violated(after, name);
        }
    }

    [[noreturn]] static void violated(const char* what, const char* detail) {
        std::fprintf(stderr, "file rule broken: %s: %s\n", what, detail);
        std::abort();
    }

    // Made afresh for an input, with the budgets on, and shut down with it.
    class Scripts {
    public:
        Scripts() {
            system_.init();
            lua_State* L = system_.state();
            budget_.base = lua_getallocf(L, &budget_.baseData);
            budget_.used = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
            lua_setallocf(L, &budgeted, &budget_);
            lua_sethook(L, &countInstructions, LUA_MASKCOUNT, kHookEvery);
            system_.registerGlobalObject("kestrel::FileSystem", "fileSystem", kestrel::FileSystem::instance());
        }
        ~Scripts() {
            system_.shutdown();
            kestrel::Accreditation::shutdownAccreditations();
        }
        kestrel::ScriptSystem& system() { return system_; }
        lua_State* state() const { return system_.state(); }

    private:
        static constexpr int kHookEvery = 1000;
        static constexpr int kHookBudget = 2000;
        static constexpr size_t kMemoryBudget = size_t(8) << 20;

        struct Budget {
            lua_Alloc base = nullptr;
            void* baseData = nullptr;
            size_t used = 0;
        };

        // The Lua allocator within the budget: growing past it fails, which Lua turns
        // into a memory error the protected call catches.
        static void* budgeted(void* data, void* block, size_t oldSize, size_t newSize) {
            auto* budget = static_cast<Budget*>(data);
            const size_t held = block ? oldSize : 0;
            if (newSize > held && budget->used + (newSize - held) > kMemoryBudget) return nullptr;
            void* result = budget->base(budget->baseData, block, oldSize, newSize);
            if (result || newSize == 0) budget->used = (budget->used > held ? budget->used - held : 0) + newSize;
            return result;
        }

        // Every kHookEvery instructions; past the budget, every call of it raises, so a
        // script that catches the error still ends.
        static void countInstructions(lua_State* L, lua_Debug*) {
            lua_pushlightuserdata(L, &hookCountKey_);
            lua_rawget(L, LUA_REGISTRYINDEX);
            const int count = static_cast<int>(lua_tointeger(L, -1)) + 1;
            lua_pop(L, 1);
            lua_pushlightuserdata(L, &hookCountKey_);
            lua_pushinteger(L, count);
            lua_rawset(L, LUA_REGISTRYINDEX);
            if (count > kHookBudget) luaL_error(L, "instruction budget spent");
        }

        static inline char hookCountKey_;
        kestrel::ScriptSystem system_;
        Budget budget_;
    };

private:
    static constexpr size_t kOutsideEntries = 8;

    ScriptWorld() {
        const std::string& scratch = ScratchFiles::folder();
        writable_ = scratch + "/writable";
        outside_ = scratch + "/outside";
        const std::string bundle = scratch + "/bundle";
        wren::FileUtilsLinux::setBundleRoot(bundle);
        kestrel::Logger::instance()->setEnabled(false);
        write(bundle + "/fuzz/module.lua", "return { answer = 42 }");
        write(bundle + "/" + kLanguageFolder + "/ENG.mlt", languageFile("TID_OK", "OK"));
        write(outside_ + "/secret.txt", kSecret);
        write(outside_ + "/only-outside.txt", kSecret);
        write(outside_ + "/dir/inner.txt", kSecret);
        write(outside_ + "/secret.lua", std::string("escaped = '") + kSecret + "'");
        write(outside_ + "/" + kLanguageFolder + "/SECRET.mlt", languageFile(kSecretKey, kSecret));
        resetWritable();
        wren::FileUtils::getInstance()->purgeCachedEntries();
    }

    static std::string languageFile(const std::string& key, const std::string& text) {
        auto field = [](const std::string& bytes) {
            return std::string{char(bytes.size() & 0xFF), char(bytes.size() >> 8)} + bytes;
        };
        return std::string("\x01\x00\x00\x00", 4) + field(key) + field(text);
    }

    static void write(const std::string& path, const std::string& bytes) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string writable_;
    std::string outside_;
};

}  // namespace skyfort::fuzz
