#include "src/fight/obj/AgentObject.h"

void* AgentObject::operator new(size_t size) {
    return MemoryNodeMgr::agentPool().getDataFor(size);
}

void AgentObject::operator delete(void* block) {
    MemoryNodeMgr::agentPool().release(block);
}
