#pragma once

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

    AppDelegate();
    ~AppDelegate() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    wren::Director* director_;
};
