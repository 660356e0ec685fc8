#pragma once

#include "wren/base/Ref.h"
#include "wren/math/Mat4.h"

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>

namespace wren {

struct UniformCacheEntry;

struct Uniform {
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

struct VertexAttrib {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// One linked shader program: the engine's prefix and built-in uniforms, fixed
// locations for the standard attributes, and a per-location cache of the last value
// sent so that unchanged uniforms are not uploaded again.
class GLProgram : public Ref {
public:
    enum {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORD = 2,
        VERTEX_ATTRIB_NORMAL = 3,
    };

    enum {
        UNIFORM_P_MATRIX = 0,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    static const char* const UNIFORM_NAMES[UNIFORM_MAX];

    GLProgram();
    ~GLProgram() override;

    // False when a shader does not compile (the GL program object exists all the same).
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    bool compileShader(GLuint* shader, GLenum type, const char* source);
    void bindPredefinedVertexAttribs();
    void bindAttribLocation(const std::string& name, GLuint index);
    // False, with the driver's log in the engine log, when linking fails.
    bool link();
    void parseVertexAttribs();
    void parseUniforms();
    void updateUniforms();

    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    GLint getUniformLocationForName(const char* name) const;
    GLint getUniformLocation(int builtin) const { return builtInUniforms_[builtin]; }

    void use();

    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int numberOfMatrices);
    // True when the GL call must be made: the location is valid and its value changed.
    bool updateUniformLocation(GLint location, const void* data, size_t bytes);

    // Model-view from the top of the director's stack.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);
    void setUniformsForBuiltinsMVP(const Mat4& mvp);

    virtual std::string getDescription() const;

    GLuint getProgram() const { return program_; }
    bool isLinked() const { return linked_; }
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return userUniforms_; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return vertexAttribs_; }

private:
    void setTimeAndRandomUniforms();

    GLuint program_ = 0;
    GLuint vertShader_ = 0;
    GLuint fragShader_ = 0;
    GLint builtInUniforms_[UNIFORM_MAX];
    UniformCacheEntry* hashForUniforms_ = nullptr;
    struct Flags {
        unsigned usesTime : 1;
        unsigned usesMVP : 1;
        unsigned usesMV : 1;
        unsigned usesP : 1;
        unsigned usesRandom : 1;
    } flags_ = {0, 0, 0, 0, 0};
    bool linked_ = false;
    std::unordered_map<std::string, Uniform> userUniforms_;
    std::unordered_map<std::string, VertexAttrib> vertexAttribs_;
};

}  // namespace wren
