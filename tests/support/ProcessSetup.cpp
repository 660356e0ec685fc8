// Linked into every test program and benchmark as an object of its own (not through the
// test support library, from which the linker would leave it out): the process keeps the
// memory it frees before anything else runs, as the program does.
#include "wren/platform/linux/ProcessMemory.h"

namespace {

__attribute__((constructor)) void keepFreedMemoryFromTheStart() { wren::platform::keepFreedMemory(); }

}  // namespace
