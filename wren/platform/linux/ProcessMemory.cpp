#include "wren/platform/linux/ProcessMemory.h"

#include <malloc.h>

namespace wren::platform {

void keepFreedMemory() {
    // Free memory at the top of the heap stays up to 64 MiB. Setting this also stops
    // glibc from moving its mapping threshold with the sizes it sees, so blocks up to
    // the largest threshold it allows (32 MiB) are pinned to the heap as well: the
    // rasteriser's scratch blocks would otherwise be mapped and unmapped every frame.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

}  // namespace wren::platform
