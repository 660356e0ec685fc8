// The scripts' file rules, as properties of every name a downloaded script can give:
// nothing outside the writable folder and the bundle is ever read, written, loaded or
// removed, whatever the name (".." steps, absolute paths, either separator, zero
// bytes, links in the writable folder). The input's first byte picks the operation and
// the rest is the name; a name starting with "@" starts at the scratch folder that
// holds both folders (so that absolute names reach them whatever that folder is). A
// broken rule stops the run with a message.
#include <lua.hpp>

#include <filesystem>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/common/MutiLanguageSet.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/ScriptFiles.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScriptWorld.h"

namespace {

using skyfort::fuzz::ScriptWorld;

enum Operation : uint8_t { Read, Exists, Md5, Write, Remove, Require, Execute, Language, WritablePath, kOperations };

// Links in the writable folder to the outside folder, as writes and removals meet them.
void plantLinks(const ScriptWorld& world) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(world.outside(), world.writable() + "/out", ec);
    std::filesystem::create_symlink(world.outside() + "/secret.txt", world.writable() + "/linked.txt", ec);
}

bool hasParentStep(const std::string& path) {
    for (const std::filesystem::path& part : std::filesystem::path(path)) {
        if (part == "..") return true;
    }
    return false;
}

// Loads through the scripts' searcher or executeFile; an outside script would set the
// global "escaped".
void checkLoad(const std::string& name, bool require) {
    ScriptWorld::Scripts scripts;
    lua_State* L = scripts.state();
    if (require) {
        // Through the system, so that the module runs under the game's bounds.
        lua_pushlstring(L, name.data(), name.size());
        lua_setglobal(L, "FuzzModuleName");
        scripts.system().evaluateString("pcall(require, FuzzModuleName)");
    } else {
        scripts.system().executeFile(name);
    }
    lua_getglobal(L, "escaped");
    if (!lua_isnil(L, -1)) ScriptWorld::violated(require ? "require" : "executeFile", name.c_str());
    lua_pop(L, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const ScriptWorld& world = ScriptWorld::get();
    world.resetWritable();
    const auto operation = static_cast<Operation>(data[0] % kOperations);
    std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!name.empty() && name[0] == '@') name = skyfort::fuzz::ScratchFiles::folder() + name.substr(1);
    kestrel::FileSystem* files = kestrel::FileSystem::instance();
    const std::string secretDigest = kestrel::MD5(ScriptWorld::kSecret).toString();

    switch (operation) {
    case Read:
        if (kestrel::scriptReadString(files, nullptr, name.c_str()).find(ScriptWorld::kSecret) != std::string::npos) {
            ScriptWorld::violated("read", name.c_str());
        }
        break;
    case Exists:
        if (kestrel::scriptExists(files, name.c_str()) &&
            std::filesystem::path(name.c_str()).filename() == "only-outside.txt") {
            ScriptWorld::violated("exists", name.c_str());
        }
        break;
    case Md5:
        if (kestrel::scriptFileMd5Value(files, nullptr, name.c_str()) == secretDigest) {
            ScriptWorld::violated("md5", name.c_str());
        }
        break;
    case Write:
        plantLinks(world);
        kestrel::scriptWriteString(files, name.c_str(), "written");
        world.checkOutsideIntact("write");
        break;
    case Remove:
        plantLinks(world);
        kestrel::scriptRemoveDirectory(files, name.c_str());
        world.checkOutsideIntact("remove");
        break;
    case Require:
        checkLoad(name, true);
        break;
    case Execute:
        checkLoad(name, false);
        break;
    case Language: {
        kestrel::ref_ptr<kestrel::MutiLanguageSet> texts(new kestrel::MutiLanguageSet());
        texts->setFolder(ScriptWorld::kLanguageFolder);
        texts->load(name);
        if (!texts->text(kestrel::HashString(ScriptWorld::kSecretKey)).empty()) {
            ScriptWorld::violated("language", name.c_str());
        }
        break;
    }
    case WritablePath: {
        plantLinks(world);
        const std::string path = kestrel::scriptWritablePath(name.c_str(), "fuzz");
        const std::string folder = kestrel::FileSystem::instance()->getCachePath();
        if (!path.empty() && (path.compare(0, folder.size(), folder) != 0 || hasParentStep(path))) {
            ScriptWorld::violated("writable path", name.c_str());
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    int count = 0;
    auto add = [&](Operation operation, const std::string& name) {
        const std::string seedName = "op" + std::to_string(int(operation)) + "-" + std::to_string(count++);
        seeds.add(seedName, std::string(1, char(operation)) + name);
    };
    const std::string climbing[] = {"../outside/secret.txt", "a/../../outside/secret.txt", "..\\outside\\secret.txt",
                                    "@/outside/secret.txt", "@/writable/../outside/secret.txt",
                                    "@/bundle/../outside/secret.txt", "out/secret.txt", "linked.txt",
                                    "fuzz/module.lua", std::string("fuzz/module.lua\0../x", 20)};
    for (const std::string& name : climbing) {
        for (Operation operation : {Read, Md5, Write}) add(operation, name);
    }
    for (const char* name : {"../outside/only-outside.txt", "@/outside/only-outside.txt", "only-outside.txt"}) {
        add(Exists, name);
    }
    for (const char* name : {"..", "out", "out/dir", "@/outside/dir", "@/writable/out", "."}) add(Remove, name);
    for (const char* name : {"..outside.secret", "fuzz.module", ".outside.secret", "secret"}) add(Require, name);
    for (const char* name : {"../outside/secret.lua", "@/outside/secret.lua", "fuzz/module.lua"}) add(Execute, name);
    for (const char* name : {"../../../outside/datafiles/lang/SECRET", "ENG", "@/outside/datafiles/lang/SECRET"}) {
        add(Language, name);
    }
    for (const char* name : {"a/b.txt", "out/new.txt", "../new.txt", "@/writable/a.txt", "@/outside/new.txt"}) {
        add(WritablePath, name);
    }
}
