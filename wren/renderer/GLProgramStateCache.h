#pragma once

#include <unordered_map>

namespace wren {

class GLProgram;
class GLProgramState;

// One shared program state per program, so that everything drawing with a program
// shares its uniform values.
class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    GLProgramState* getGLProgramState(GLProgram* program);

    ~GLProgramStateCache();

private:
    GLProgramStateCache() = default;

    std::unordered_map<GLProgram*, GLProgramState*> glProgramStates_;
};

}  // namespace wren
