#pragma once

#include "wren/base/Ref.h"

#include <string>
#include <unordered_map>

namespace wren {

class GLProgram;

// Every GL program under a string key; the first use loads the built-in programs.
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

    // Null for an unknown key, and for a built-in program that failed to build.
    GLProgram* getGLProgram(const std::string& key) const;

    void loadDefaultGLPrograms();
    // Sets up one fresh program for a built-in kind; false when it does not build.
    bool loadDefaultGLProgram(GLProgram* program, int kind);

    ~GLProgramCache() override;

private:
    GLProgramCache() = default;

    std::unordered_map<std::string, GLProgram*> programs_;
};

}  // namespace wren
