#pragma once

namespace wren::platform {

// Keeps memory the process frees for its own later use instead of handing it back to the
// system at once. Mesa's software rasteriser allocates and frees some 12 MB of scratch
// memory every frame; returned to the kernel, it is faulted back in by the next frame,
// which cost several times the frame's own work and made timings depend on what the
// process had allocated before. The program, the tests and the benchmarks call this first.
void keepFreedMemory();

}  // namespace wren::platform
