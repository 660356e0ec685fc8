/*
 * Feeds hand-made SDL events to an EventPump and checks the life-cycle and quit callbacks that
 * come out of it. The table test turns a list of inputs into events, dispatches them to a fresh
 * pump and writes down one letter per callback, so an expected string fixes both which calls are
 * made and their order. The other two tests look at a pump without handlers and at polling while
 * SDL video is down. Handlers are set before the first dispatch, since a callback made earlier
 * would go unrecorded.
 */
#include "wren/platform/linux/EventPump.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wren::platform {
namespace {

enum Input { FocusLost, FocusGained, Minimized, Restored, Close, Quit };

SDL_Event makeEvent(Input input) {
    SDL_Event event{};
    // A quit is an event type of its own and carries no window event, so it leaves before the
    // switch.
    if (input == Quit) {
        event.type = SDL_QUIT;
        return event;
    }
    event.type = SDL_WINDOWEVENT;
    switch (input) {
    case FocusLost: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case FocusGained: event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case Minimized: event.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
    case Restored: event.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case Close: event.window.event = SDL_WINDOWEVENT_CLOSE; break;
    case Quit: break;
    }
    return event;
}

// What the application hears, one letter per call: R resign active, A become active,
// B enter background, F enter foreground, T terminate, Q quit.
std::string lifecycleFor(const std::vector<Input>& inputs) {
    std::string heard;
    // A new pump for each list: the rows start out active and in the foreground, which is why a
    // lone FocusGained or Restored yields an empty string.
    EventPump pump;
    pump.onLifecycle = [&](LifecycleEvent e) {
        switch (e) {
        case LifecycleEvent::WillResignActive: heard += 'R'; break;
        case LifecycleEvent::DidBecomeActive: heard += 'A'; break;
        case LifecycleEvent::DidEnterBackground: heard += 'B'; break;
        case LifecycleEvent::WillEnterForeground: heard += 'F'; break;
        case LifecycleEvent::WillTerminate: heard += 'T'; break;
        }
    };
    pump.onQuit = [&] { heard += 'Q'; };
    for (Input input : inputs) pump.dispatch(makeEvent(input));
    return heard;
}

TEST(EventPumpTest, WindowEventsMapOntoTheLifeCycle) {
    struct Case { std::vector<Input> inputs; std::string expected; const char* what; };
    const Case cases[] = {
        {{FocusLost, FocusGained}, "RA", "focus lost and regained"},
        {{FocusLost, Minimized, Restored, FocusGained}, "RBFA", "minimise and restore"},
        {{Minimized, Restored, FocusGained}, "RBFA", "minimised while focused resigns first"},
        {{Minimized, FocusGained}, "RBFA", "focus back without a restore report"},
        {{Minimized, Restored}, "RBF", "restored but not focused stays inactive"},
        {{FocusGained}, "", "launched active: nothing to announce"},
        {{Restored}, "", "restore while in the foreground"},
        {{FocusLost, FocusLost, Minimized, Minimized}, "RB", "repeats dropped"},
        {{Close}, "TQ", "window closed"},
        {{Quit}, "TQ", "quit"},
        {{Close, Quit, FocusLost}, "TQ", "the application ends once"},
        {{FocusLost, Quit}, "RTQ", "quit while inactive"},
    };
    for (const Case& c : cases) EXPECT_EQ(lifecycleFor(c.inputs), c.expected) << c.what;
}

TEST(EventPumpTest, UnrelatedEventsAndMissingHandlersAreHarmless) {
    EventPump pump;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    pump.dispatch(key);
    pump.dispatch(makeEvent(FocusLost));  // no handlers set
    // The pump's own state moves on even though nobody listens.
    EXPECT_FALSE(pump.isActive());
    pump.dispatch(makeEvent(Minimized));
    EXPECT_TRUE(pump.isInBackground());
    pump.dispatch(makeEvent(Quit));
}

TEST(EventPumpTest, PumpWithoutVideoDoesNothing) {
    // With video up, polling could meet real events of this process, and the check below would say
    // nothing about the idle case.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL video is up in this process";
    EventPump pump;
    bool called = false;
    pump.onLifecycle = [&](LifecycleEvent) { called = true; };
    pump.onQuit = [&] { called = true; };
    pump.pump();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace wren::platform
