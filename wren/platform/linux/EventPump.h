#pragma once

#include <functional>

union SDL_Event;

namespace wren::platform {

enum class LifecycleEvent { WillResignActive, DidBecomeActive, DidEnterBackground, WillEnterForeground, WillTerminate };

// Drains SDL's event queue and maps the window's focus, minimise, restore and close
// onto the application's life cycle. The mapping keeps the phone's order of
// notifications whatever order the window system reports in: an active application
// resigns before it goes to the background, and comes back to the foreground before
// it becomes active again; repeated reports of a state it is already in are dropped.
class EventPump {
public:
    std::function<void(LifecycleEvent)> onLifecycle;
    // Window closed / SDL_QUIT, after WillTerminate.
    std::function<void()> onQuit;

    // No-op without SDL video.
    void pump();
    // One event as pump() handles it.
    void dispatch(const SDL_Event& event);

    bool isActive() const { return active_; }
    bool isInBackground() const { return background_; }

private:
    void emit(LifecycleEvent event);
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void quit();

    // The application is launched active and in the foreground.
    bool active_ = true;
    bool background_ = false;
    bool terminated_ = false;
};

}  // namespace wren::platform
