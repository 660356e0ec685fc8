/*
 * Starts either the game or one catalogued scene, and carries the shell's background, foreground
 * and exit reports to the director, the music and the scripts. The constructor's scene name
 * decides which: empty runs AppGame, which builds its own scene, while a catalogue entry creates
 * one here. The notified_ flag links the life-cycle handlers, so that going to the background and
 * then terminating tells the scripts once.
 */
#include "src/app/AppDelegate.h"

#include <GLES2/gl2.h>

#include <utility>

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/scenes/SceneCatalog.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/GameScene.h"
#include "src/app/GameClient.h"
#include "src/world/sound/SoundController.h"
#include "wren/audio/SimpleAudioEngine.h"
#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"

AppDelegate::AppDelegate(std::string scene, bool fixedStep)
    : director_(wren::Director::getInstance()), scene_(std::move(scene)), fixedStep_(fixedStep) {
    // An unknown name finds no entry: startsGame_ stays false, and the launch handler later
    // returns false.
    const SceneCatalog::Entry* entry = SceneCatalog::find(scene_);
    startsGame_ = scene_.empty() || (entry && entry->startsGame);
}

AppDelegate::~AppDelegate() {
    // The engine holds a bare pointer to clock_, which is freed after this body, so it is taken
    // back first.
    if (clock_) wren::setClock(nullptr);
}

bool AppDelegate::applicationDidFinishLaunching() {
    glClearColor(kClearRed, kClearGreen, kClearBlue, 1.0f);
    if (scene_.empty()) {
        if (fixedStep_) {
            clock_ = std::make_unique<FrameClock>();
            wren::setClock(clock_.get());
        }
        AppGame* game = AppGame::instance();
        game->init();
        // init() returns nothing; a scene left behind is the sign that it succeeded.
        launched_ = game->getScene() != nullptr;
        return launched_;
    }
    const SceneCatalog::Entry* entry = SceneCatalog::find(scene_);
    SceneSetup setup;
    setup.fixedStep = fixedStep_;
    setup.speed = speed_;
    wren::Scene* scene = entry ? entry->create(setup) : nullptr;
    if (!scene) return false;
    // The game hands its own scene to the director.
    if (!entry->startsGame) director_->runWithScene(scene);
    launched_ = true;
    return true;
}

void AppDelegate::endGame() {
    if (!startsGame_) return;
    AppGame* game = AppGame::instance();
    // A scene that runs exits with the purge and shuts the game down then.
    if (game->getScene() && director_->getRunningScene() != game->getScene()) game->destroy();
}

void AppDelegate::applicationDidEnterBackground() {
    director_->stopAnimation();
    WrenAudio::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    notifyScriptsOnce();
}

void AppDelegate::applicationWillTerminate() { notifyScriptsOnce(); }

void AppDelegate::applicationWillEnterForeground() {
    director_->startAnimation();
    // Resuming plays even a track the player switched off.
    if (SoundController::instance()->isPlayMusic()) WrenAudio::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    GameClient::instance().heartbeat();
    callScriptFunction("LuaEntry.notifyAppForeground");
    notified_ = false;
}

void AppDelegate::notifyScriptsOnce() {
    if (notified_) return;
    // A call that fails leaves the flag down, so termination tries again after a failed background
    // call.
    if (callScriptFunction("LuaEntry.submitNotification")) notified_ = true;
}
