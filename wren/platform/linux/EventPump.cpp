#include "wren/platform/linux/EventPump.h"

#include <SDL.h>

namespace wren::platform {

void EventPump::pump() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) dispatch(event);
}

void EventPump::dispatch(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: resignActive(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: becomeActive(); break;
        case SDL_WINDOWEVENT_MINIMIZED: enterBackground(); break;
        case SDL_WINDOWEVENT_RESTORED: enterForeground(); break;
        case SDL_WINDOWEVENT_CLOSE: quit(); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

void EventPump::emit(LifecycleEvent event) {
    if (onLifecycle) onLifecycle(event);
}

void EventPump::resignActive() {
    if (terminated_ || !active_) return;
    active_ = false;
    emit(LifecycleEvent::WillResignActive);
}

void EventPump::becomeActive() {
    if (terminated_) return;
    enterForeground();
    if (active_) return;
    active_ = true;
    emit(LifecycleEvent::DidBecomeActive);
}

void EventPump::enterBackground() {
    if (terminated_) return;
    resignActive();
    if (background_) return;
    background_ = true;
    emit(LifecycleEvent::DidEnterBackground);
}

void EventPump::enterForeground() {
    if (terminated_ || !background_) return;
    background_ = false;
    emit(LifecycleEvent::WillEnterForeground);
}

void EventPump::quit() {
    // A closed window reports both its close and SDL_QUIT; the application ends once.
    if (terminated_) return;
    terminated_ = true;
    emit(LifecycleEvent::WillTerminate);
    if (onQuit) onQuit();
}

}  // namespace wren::platform
