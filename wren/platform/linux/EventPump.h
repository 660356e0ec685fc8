#pragma once

#include <cstdint>
#include <functional>
#include <string>

union SDL_Event;

namespace wren::platform {

enum class LifecycleEvent { WillResignActive, DidBecomeActive, DidEnterBackground, WillEnterForeground, WillTerminate };

// Each life-cycle event is also posted on the notice board, for platform objects that
// follow the application on their own (the audio manager); and so is every game
// controller that comes or goes, with a GameController as the notice's object.
inline constexpr const char* kApplicationWillResignActiveNotice = "ApplicationWillResignActive";
inline constexpr const char* kApplicationDidBecomeActiveNotice = "ApplicationDidBecomeActive";
inline constexpr const char* kApplicationDidEnterBackgroundNotice = "ApplicationDidEnterBackground";
inline constexpr const char* kApplicationWillEnterForegroundNotice = "ApplicationWillEnterForeground";
inline constexpr const char* kApplicationWillTerminateNotice = "ApplicationWillTerminate";
inline constexpr const char* kControllerDidConnectNotice = "ControllerDidConnect";
inline constexpr const char* kControllerDidDisconnectNotice = "ControllerDidDisconnect";

// A game controller as its notices carry it: SDL's number for it (the device index
// when it connects, the instance id when it goes) and its name when SDL knows one.
struct GameController {
    int32_t which = -1;
    std::string name;
};

// Drains SDL's event queue. Mouse and finger events become touches of the render
// view of the director's GL view (the mouse is one finger while its left button is
// down, and each step of its wheel a two-finger pinch about the pointer); keys reach the keyboard listeners, Escape and the Android back key as the
// back key, and while the render view is first responder it also gets the window's
// text input. Game controllers that come and go are posted on the notice board.
// The window's focus, minimise, restore and close map onto the application's life
// cycle. The mapping keeps the phone's order of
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
    void handleMouse(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    void handleWheel(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    // Keyboard text for the render view while it is first responder: typed and
    // composed text, Backspace as a delete, Return and keypad Enter as a line feed.
    void handleText(const SDL_Event& event);
    void handleTextKey(const SDL_Event& event);
    void handleController(const SDL_Event& event);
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
    // The left mouse button went down over the window and has not come up yet.
    bool mouseDown_ = false;
};

}  // namespace wren::platform
