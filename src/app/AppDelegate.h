#pragma once

#include <string>

#include "wren/platform/Application.h"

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

    // `fixedStep` makes the demo advance exactly one 60th of a second per frame, so
    // that an off-screen run draws the same pictures every time.
    explicit AppDelegate(std::string scene = "demo", bool fixedStep = false);
    ~AppDelegate() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Whether the launch handler got its first scene running.
    bool launched() const { return launched_; }

private:
    wren::Director* director_;
    std::string scene_;
    bool fixedStep_;
    bool launched_ = false;
};
