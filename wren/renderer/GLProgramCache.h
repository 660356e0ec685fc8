#pragma once

#include "wren/base/Ref.h"

#include <string>
#include <unordered_map>

namespace wren {

class GLProgram;

// Every GL program under a string key. The built-in programs are known from the cache's
// first use but each is compiled and linked only when its key is first asked for: the
// driver keeps over a megabyte per linked program, and a start-up draws with a handful
// of the built-ins.
class GLProgramCache : public Ref {
public:
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* const SHADER_NAME_POSITION_COLOR;
    static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE;
    static const char* const SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* const SHADER_NAME_POSITION_U_COLOR;
    static const char* const SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* const SHADER_NAME_LABEL_NORMAL;
    static const char* const SHADER_NAME_LABEL_OUTLINE;
    static const char* const SHADER_3D_POSITION;
    static const char* const SHADER_3D_POSITION_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* const SHADER_NAME_POSITION_TEXTURE_GRAY;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_FOR_TEXT;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_ALPHA;
    static const char* const SHADER_NAME_WATER;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_EDGE;

    static GLProgramCache* getInstance();
    static void destroyInstance();

    // Null for an unknown key, and for a built-in program that failed to build. The first
    // request for a built-in key builds its program (with a current GL context, as every
    // use of a program needs), leaving the program in use as it found it.
    GLProgram* getGLProgram(const std::string& key);

    // Makes every built-in key known; their programs are built on first request.
    void loadDefaultGLPrograms();
    // Sets up one fresh program for a built-in kind; false when it does not build.
    bool loadDefaultGLProgram(GLProgram* program, int kind);

    ~GLProgramCache() override;

private:
    GLProgramCache() = default;

    std::unordered_map<std::string, GLProgram*> programs_;
    // Built-in keys asked for by nobody yet, with the kind that builds each.
    std::unordered_map<std::string, int> unbuilt_;
    bool warnedNoContext_ = false;
};

}  // namespace wren
