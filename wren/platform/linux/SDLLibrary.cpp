// The window system library's entry points this program uses, opened at the first call
// into it: a headless run never opens a window, so it never loads the library with its
// video and sound back ends.
#include "wren/platform/linux/SharedLibrary.h"

#include <SDL.h>

namespace {

wren::platform::SharedLibrary g_sdl("libSDL2-2.0.so.0");

}  // namespace

// What these ask cannot have been changed before this program opened the library:
// nothing is set up and no context is current. The headless event pump asks every frame.
extern "C" Uint32(SDL_WasInit)(Uint32 flags) {
    if (!g_sdl.isOpen()) return 0;
    static const auto real = reinterpret_cast<decltype(&SDL_WasInit)>(g_sdl.symbol("SDL_WasInit"));
    return real(flags);
}

extern "C" SDL_GLContext(SDL_GL_GetCurrentContext)(void) {
    if (!g_sdl.isOpen()) return nullptr;
    static const auto real =
        reinterpret_cast<decltype(&SDL_GL_GetCurrentContext)>(g_sdl.symbol("SDL_GL_GetCurrentContext"));
    return real();
}

WREN_FORWARD_TO_LIBRARY(g_sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
WREN_FORWARD_TO_LIBRARY(g_sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
WREN_FORWARD_TO_LIBRARY(g_sdl, const char*, SDL_GetError, (void), ())
WREN_FORWARD_TO_LIBRARY(g_sdl, const char*, SDL_GetCurrentVideoDriver, (void), ())
WREN_FORWARD_TO_LIBRARY(g_sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
WREN_FORWARD_TO_LIBRARY(g_sdl, SDL_Window*, SDL_CreateWindow,
                        (const char* title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags))
WREN_FORWARD_TO_LIBRARY(g_sdl, void, SDL_DestroyWindow, (SDL_Window * window), (window))
WREN_FORWARD_TO_LIBRARY(g_sdl, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
WREN_FORWARD_TO_LIBRARY(g_sdl, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
WREN_FORWARD_TO_LIBRARY(g_sdl, void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
WREN_FORWARD_TO_LIBRARY(g_sdl, int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context),
                        (window, context))
WREN_FORWARD_TO_LIBRARY(g_sdl, void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
WREN_FORWARD_TO_LIBRARY(g_sdl, int, SDL_GL_SetSwapInterval, (int interval), (interval))
WREN_FORWARD_TO_LIBRARY(g_sdl, void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
WREN_FORWARD_TO_LIBRARY(g_sdl, int, SDL_PollEvent, (SDL_Event * event), (event))
WREN_FORWARD_TO_LIBRARY(g_sdl, void, SDL_StartTextInput, (void), ())
WREN_FORWARD_TO_LIBRARY(g_sdl, void, SDL_StopTextInput, (void), ())
WREN_FORWARD_TO_LIBRARY(g_sdl, SDL_bool, SDL_IsTextInputActive, (void), ())
WREN_FORWARD_TO_LIBRARY(g_sdl, const char*, SDL_GameControllerNameForIndex, (int joystickIndex), (joystickIndex))
