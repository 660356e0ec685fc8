#pragma once

// What the targets that feed downloaded data into the running game share: the game's
// world loaded from the sample data's tables (the bundle is the sample data), its
// writable folder inside the process's scratch folder, the script system with the
// game's bindings and the globals the client facade publishes, and a script of the
// targets' own in place of the game's. The world is brought up once for the process.

#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "fuzz/ScratchFiles.h"
#include "src/fight/FightConfig.h"
#include "src/fight/VideoMgr.h"
#include "src/script/GameBindings.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace skyfort::fuzz {

class LiveWorld {
public:
    // The world of `config` (a bundle name) with `script` run over the bindings; false
    // when the sample data is not where the build says.
    static bool start(const char* config, const std::string& script) {
        const std::string& scratch = ScratchFiles::folder();
        wren::FileUtilsLinux::setBundleRoot(SKYFORT_SOURCE_DIR "/assets");
        wren::FileUtils::getInstance()->purgeCachedEntries();
        kestrel::Logger::instance()->setEnabled(false);
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        if (scratch.empty() || !scripts.init()) return false;
        tolua_game_open(scripts.state());
        scripts.registerGlobalObject("GameWorld", "world", &GameWorld::instance());
        scripts.registerGlobalObject("MapSeralizer", "cppmapSeralizer", &MapSeralizer::instance());
        scripts.registerGlobalObject("VideoMgr", "videoMgr", &VideoMgr::instance());
        scripts.evaluateString(script);
        GameWorld& world = GameWorld::instance();
        world.setRace(1);
        world.loadWorld(config);
        return world.dateCenter() && FightConfig::instance().load(FightConfig::kFile);
    }

    static std::string writable() { return ScratchFiles::folder() + "/writable/"; }
};

}  // namespace skyfort::fuzz
