/*
 * Pairs a GL program with the values to send to it. A uniform or attribute value holds either
 * plain data or a callback that it owns, and `GLProgramState` keeps such values by uniform
 * location and attribute name. Setting a value only stores it; GL sees it when the state is
 * applied, so the last value set before a draw is the one used.
 */
#pragma once

#include "wren/base/Ref.h"
#include "wren/math/Mat4.h"
#include "wren/math/Vec2.h"
#include "wren/math/Vec3.h"
#include "wren/math/Vec4.h"
#include "wren/renderer/GLProgram.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace wren {

// The value of one user uniform inside a program state.
class UniformValue {
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* program);
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    ~UniformValue();

    void setInt(int value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    void setTexture(GLuint textureId, GLuint textureUnit);
    void setCallback(const Callback& callback);

    void apply();

    Uniform* getUniform() const { return uniform_; }
    // Replaces the description only. The stored value stays and is read by the new uniform's type
    // from then on.
    void setUniform(Uniform* uniform) { uniform_ = uniform; }

private:
    void dropCallback();

    Uniform* uniform_ = nullptr;
    // Not retained; the `GLProgramState` that owns this value keeps the program alive.
    GLProgram* program_ = nullptr;
    bool useCallback_ = false;
    // All members share 64 bytes, the size of the matrix. `useCallback_` tells whether `callback`
    // is the live one; otherwise the uniform's GL type decides which member is read.
    union U {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
        Callback* callback;
    } value_;
};

// The value of one vertex attribute inside a program state.
class VertexAttribValue {
public:
    using Callback = std::function<void(VertexAttrib*)>;

    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* attribute) : vertexAttrib_(attribute) {}
    VertexAttribValue(const VertexAttribValue& other);
    VertexAttribValue& operator=(const VertexAttribValue& other);
    ~VertexAttribValue();

    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const GLvoid* pointer);
    void setCallback(const Callback& callback);
    void apply();

    VertexAttrib* getVertexAttrib() const { return vertexAttrib_; }
    void setVertexAttrib(VertexAttrib* attribute) { vertexAttrib_ = attribute; }
    bool isEnabled() const { return enabled_; }

private:
    void dropCallback();

    VertexAttrib* vertexAttrib_ = nullptr;
    bool useCallback_ = false;
    // Becomes true with the first `setPointer` or `setCallback`; until then `apply` skips the
    // attribute.
    bool enabled_ = false;
    // Owned, and null unless `useCallback_` is true. It lies beside `pointer_` rather than in a
    // union, so setting a callback leaves the pointer data in place but unused.
    Callback* callback_ = nullptr;
    struct {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const GLvoid* pointer = nullptr;
    } pointer_;
};

// A program with the values of its own uniforms and attributes; one shared state per
// program is handed out by the state cache.
class GLProgramState : public Ref {
public:
    // The shared state of the cached program with that key, or null.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& key);

    GLProgramState() = default;
    ~GLProgramState() override;

    bool init(GLProgram* program);

    // Runs the three steps below in their required order. Code that calls them singly has to begin
    // with `applyGLProgram`.
    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    // Null when the program has no such user uniform. The result points into this state, so it
    // must not be used after the state is gone.
    UniformValue* getUniformValue(const std::string& name);
    UniformValue* getUniformValue(GLint location);
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    // Names the program lacks are ignored.
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformCallback(const std::string& name, const UniformValue::Callback& callback);

    GLProgram* getGLProgram() const { return glprogram_; }
    // The number of user uniform values; quad commands batch only when it is 0.
    ssize_t getUniformCount() const { return static_cast<ssize_t>(uniforms_.size()); }
    // Bit n stands for attribute index n. The mask is 0 until `applyGLProgram` has run.
    uint32_t getVertexAttribsFlags() const { return vertexAttribsFlags_; }

private:
    void updateUniformsAndAttributes();

    // Starts true so that the first `applyGLProgram` fetches the pointers and builds the attribute
    // mask.
    bool uniformAttributeValueDirty_ = true;
    std::unordered_map<std::string, GLint> uniformsByName_;
    // Owns the values, keyed by location; `uniformsByName_` holds only the way from a name to its
    // key here.
    std::unordered_map<GLint, UniformValue> uniforms_;
    std::unordered_map<std::string, VertexAttribValue> attributes_;
    uint32_t vertexAttribsFlags_ = 0;
    // Holds a reference, released in the destructor. The pointers inside the value slots rely on
    // it.
    GLProgram* glprogram_ = nullptr;
};

}  // namespace wren
