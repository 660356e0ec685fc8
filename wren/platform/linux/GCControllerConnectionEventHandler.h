#pragma once

#include <functional>

#include "wren/platform/linux/EventPump.h"

namespace wren::platform {

// Tells two callbacks when a game controller connects or goes; the event pump posts
// the notices from SDL's controller events. The engine installs no callbacks itself.
class GCControllerConnectionEventHandler {
public:
    using Callback = std::function<void(const GameController& controller)>;

    static GCControllerConnectionEventHandler* getInstance();
    static void destroyInstance();

    // Keeps copies of both callbacks and starts listening. With SDL's video up, SDL's
    // controller support is switched on so that real controllers are reported.
    void observerConnection(Callback connected, Callback disconnected);

    void onControllerConnected(const GameController& controller);
    void onControllerDisconnected(const GameController& controller);

private:
    GCControllerConnectionEventHandler() = default;
    ~GCControllerConnectionEventHandler();

    Callback connectionBlock_;
    Callback disconnectionBlock_;
    bool observing_ = false;
};

}  // namespace wren::platform
