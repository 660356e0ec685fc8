#include "src/fight/obj/AgentObject.h"

#include <cstdio>
#include <cstdlib>

void* AgentObject::operator new(size_t size) {
    MemoryNodeMgr& pool = MemoryNodeMgr::agentPool();
    if (size > pool.blockSize()) {
        std::fprintf(stderr, "agent of %zu bytes does not fit its %zu-byte block\n", size, pool.blockSize());
        std::abort();
    }
    return pool.getData();
}

void AgentObject::operator delete(void* block) {
    MemoryNodeMgr::agentPool().release(block);
}
