#pragma once

// The world a downloaded script runs in, for the script targets: the layer's two
// folders inside the process's scratch folder, a folder beside them whose files must
// never be read, written, loaded or removed (reachable from both through ".."), and a
// script system made afresh for each input. It runs under the game's own bounds
// (ScriptLimits.h): a script that loops or grows ends as a Lua error, as in the game,
// rather than a hang or an allocation the fuzzer counts as a fault.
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

    // Made afresh for an input and shut down with it. Every way the targets run a
    // script goes through the system, whose calls are bounded.
    class Scripts {
    public:
        Scripts() {
            system_.init();
            system_.registerGlobalObject("kestrel::FileSystem", "fileSystem", kestrel::FileSystem::instance());
        }
        ~Scripts() {
            system_.shutdown();
            kestrel::Accreditation::shutdownAccreditations();
        }
        kestrel::ScriptSystem& system() { return system_; }
        lua_State* state() const { return system_.state(); }

    private:
        kestrel::ScriptSystem system_;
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
