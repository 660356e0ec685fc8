/*
 * Creates a program's state at the first request and returns the same one afterwards, as a
 * borrowed pointer. The key is the program's address, which cannot be reused while its entry
 * exists because the state retains the program. Entries go only when the whole cache is destroyed.
 */
#include "wren/renderer/GLProgramStateCache.h"

#include "wren/renderer/GLProgramState.h"

#include <new>

namespace wren {

namespace {
GLProgramStateCache* s_sharedStateCache = nullptr;
}

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!s_sharedStateCache) s_sharedStateCache = new GLProgramStateCache();
    return s_sharedStateCache;
}

void GLProgramStateCache::destroyInstance() {
    delete s_sharedStateCache;
    s_sharedStateCache = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() {
    for (auto& [program, state] : glProgramStates_) state->release();
    glProgramStates_.clear();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    auto it = glProgramStates_.find(program);
    if (it != glProgramStates_.end()) return it->second;

    // If this allocation fails, the caller gets null and no entry is stored, so a later request
    // tries again.
    auto* state = new (std::nothrow) GLProgramState();
    if (!state) return nullptr;
    state->init(program);
    // The map holds the one reference: the creation reference is handed to it.
    glProgramStates_[program] = state;
    return state;
}

}  // namespace wren
