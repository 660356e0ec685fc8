#pragma once

#include <atomic>
#include <mutex>

namespace wren::platform {

// A system library opened at the first call into it instead of at start-up. Loading
// and relocating a library with its dependencies costs resident memory whether or not
// a run calls it: the HTTP client's TLS and Kerberos stack, the window system's video
// and sound back ends and the sound codecs together cost some 10 MiB, yet a headless
// run, or one that has not gone online or played a sound yet, uses none of them. Their
// entry points are defined in this program as forwarders (WREN_FORWARD_TO_LIBRARY)
// that resolve the real function here.
class SharedLibrary {
public:
    explicit constexpr SharedLibrary(const char* soname) : soname_(soname) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The library's function or object `name`, opening the library first when needed.
    // A missing library or name ends the process with a message, as the dynamic loader
    // does for a library the program was linked with.
    void* symbol(const char* name);
    // True once this has opened the library. Only calls through this program's
    // forwarders can have set the library up, so before that nothing of it is set up,
    // whoever else loaded it; asked every frame, the answer costs one load and opens
    // nothing.
    bool isOpen() const { return handle_.load(std::memory_order_acquire) != nullptr; }

private:
    void* handle();

    const char* soname_;
    std::once_flag opened_;
    std::atomic<void*> handle_{nullptr};
};

}  // namespace wren::platform

// Defines `name` (declared by the library's own header) as a forwarder to the library's
// function of that name, resolved at its first call. The name is parenthesised so that
// a header's function-like macro of the same name is not expanded.
#define WREN_FORWARD_TO_LIBRARY(library, result, name, params, args)                                  \
    extern "C" result(name) params {                                                                  \
        static const auto real = reinterpret_cast<decltype(&(name))>((library).symbol(#name));        \
        return real args;                                                                             \
    }
