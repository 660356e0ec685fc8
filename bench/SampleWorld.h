#pragma once

// The benchmarks of the world at game size share one start: the engine layer with its
// scene over the headless view, the scripts with the game's bindings and published
// objects, and the world loaded from the sample data with the scripts' body builder.
// Files in the writable folder, when one is set, come before the bundle's.

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "bench/BenchView.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapGrid.h"
#include "src/script/GameBindings.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TempDir.h"
#include "wren/base/Director.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace bench {

// The writable folder of the run, made on first use: the layer reads it before the
// bundle, so a benchmark writes there what the sample data lacks.
inline const wren::test::TempDir& writableFolder() {
    static const wren::test::TempDir folder;
    static const bool set = [] {
        wren::FileUtilsLinux::setWritableFolder(folder.path());
        return true;
    }();
    (void)set;
    return folder;
}

// False without a headless GL context or when the sample world does not load.
inline bool startSampleWorld() {
    // Made first, so that they outlive what this brings up.
    AgentRegistry::instance();
    MapGrid::instance();
    if (!wren::test::HeadlessGL::context()) return false;
    kestrel::Logger::instance()->setEnabled(false);
    wren::FileUtilsLinux::setBundleRoot(SKYFORT_SOURCE_DIR "/assets");
    wren::Director::getInstance()->setOpenGLView(BenchView::create());
    if (!kestrel::Kestrel::create("datafiles/xapp.cfg")) return false;
    auto* manager = static_cast<kestrel::SceneManager*>(kestrel::Kestrel::sceneMgr());
    if (!manager || !manager->init("datafiles/scene/scene.cfg")) return false;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.init()) return false;
    tolua_game_open(scripts.state());
    scripts.registerGlobalObject("GameWorld", "world", &GameWorld::instance());
    scripts.registerGlobalObject("MapSeralizer", "cppmapSeralizer", &MapSeralizer::instance());
    GameWorld::instance().loadWorld();
    scripts.executeFile("datafiles/script/world/entity.lua");
    return GameWorld::instance().buildingCenter() != nullptr;
}

// Everything the start brought up goes, before the singletons it made.
inline void stopSampleWorld() {
    if (!kestrel::Kestrel::isCreated()) return;
    GameWorld::instance().shutdown();
    GameWorld::instance().clearScene();
    AgentRegistry::instance().clear();
    MapGrid::instance().clear();
    kestrel::ScriptSystem::instance().shutdown();
    kestrel::Kestrel::destroy();
}

}  // namespace bench
