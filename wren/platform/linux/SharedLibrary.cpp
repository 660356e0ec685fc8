#include "wren/platform/linux/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace wren::platform {

namespace {

[[noreturn]] void missing(const char* what, const char* name, const char* error) {
    std::fprintf(stderr, "cannot load %s %s: %s\n", what, name, error ? error : "not found");
    std::abort();
}

}  // namespace

void* SharedLibrary::handle() {
    std::call_once(opened_, [this] {
        void* opened = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!opened) missing("the shared library", soname_, dlerror());
        handle_.store(opened, std::memory_order_release);
    });
    return handle_.load(std::memory_order_acquire);
}

void* SharedLibrary::symbol(const char* name) {
    // Looked up in the library (and what it needs) only: looked up by name in the whole
    // process, it would find this program's forwarder of the same name.
    void* found = dlsym(handle(), name);
    if (!found) missing("the function", name, dlerror());
    return found;
}

}  // namespace wren::platform
