#pragma once

#include <memory>
#include <string>

#include "wren/platform/Application.h"

class FrameClock;

namespace wren {
class Director;
}

// The game's application object: the engine calls its launch handler from
// Application::run and its life-cycle handlers from the platform shell.
class AppDelegate : public wren::Application {
public:
    // What an empty screen shows until the game's own screens draw over it.
    static constexpr float kClearRed = 64.0f / 255.0f;
    static constexpr float kClearGreen = 128.0f / 255.0f;
    static constexpr float kClearBlue = 192.0f / 255.0f;
    // The game's number for this platform (AppGame::getPlatformName calls it "linux").
    static constexpr int kPlatformNumber = 2;

    // `scene` names a scene of the SceneCatalog; empty starts the game. `fixedStep`
    // makes a scene, or the game, advance exactly one 60th of a second per frame, so
    // that an off-screen run draws the same pictures every time.
    explicit AppDelegate(std::string scene = "", bool fixedStep = false);
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    // Stops the frames and the music and tells the scripts, once until the next return.
    void applicationDidEnterBackground() override;
    // Tells the scripts, unless the background did already.
    void applicationWillTerminate() override;
    // Frames, the music the player has on, a heartbeat, and the scripts are told.
    void applicationWillEnterForeground() override;
    Platform getTargetPlatform() override { return static_cast<Platform>(kPlatformNumber); }

    // Whether the launch handler got its first scene running.
    bool launched() const { return launched_; }
    // Before the director's purge: the game's shutdown, which the exit of its scene
    // runs, for a run stopped before that scene ever entered (its first frame).
    void endGame();
    // A replay scene's speed (--speed).
    void setSceneSpeed(int speed) { speed_ = speed; }

private:
    // "LuaEntry.submitNotification", once until the next foreground.
    void notifyScriptsOnce();

    wren::Director* director_;
    // The game's own in fixed-step mode (a scene holds its own).
    std::unique_ptr<FrameClock> clock_;
    std::string scene_;
    bool fixedStep_;
    int speed_ = 1;
    bool launched_ = false;
    // The application object runs: no scene, or a scene of the game's own.
    bool startsGame_ = false;
    // The scripts know the application went away.
    bool notified_ = false;
};
