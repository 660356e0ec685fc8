/*
 * Keeps the values of a program's user uniforms and attributes in memory and sends them to GL at
 * draw time. `init` makes a slot for each uniform and attribute the program reports, the setters
 * fill the slots, and `apply` puts the program in use, then sets attributes, then uniforms. That
 * order matters: uniform calls act on the program in use, and the attribute flags are gathered in
 * `applyGLProgram`. The state holds a reference to its program, while the slots keep plain
 * pointers obtained from it.
 */
#include "wren/renderer/GLProgramState.h"

#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramStateCache.h"
#include "wren/renderer/GLStateCache.h"

#include <cstring>

namespace wren {

// ---- UniformValue ----

UniformValue::UniformValue() { std::memset(&value_, 0, sizeof(value_)); }

UniformValue::UniformValue(Uniform* uniform, GLProgram* program) : uniform_(uniform), program_(program) {
    std::memset(&value_, 0, sizeof(value_));
}

// Starts from an empty value, so the assignment finds a zeroed union and no callback to delete.
UniformValue::UniformValue(const UniformValue& other) : UniformValue() { *this = other; }

UniformValue& UniformValue::operator=(const UniformValue& other) {
    // Without this check, assigning a value to itself would delete its callback and then copy from
    // the deleted object.
    if (this == &other) return *this;
    dropCallback();
    uniform_ = other.uniform_;
    program_ = other.program_;
    useCallback_ = other.useCallback_;
    if (useCallback_) {
        std::memset(&value_, 0, sizeof(value_));
        // Each value owns its callback, so the function object is cloned. Copying the pointer
        // would make two destructors delete the same object.
        value_.callback = new Callback(*other.value_.callback);
    } else {
        value_ = other.value_;
    }
    return *this;
}

UniformValue::~UniformValue() { dropCallback(); }

// `useCallback_` is the only sign that the union holds an owned pointer. Setters call this before
// writing, because plain data would overwrite the pointer and leak the callback. A second call
// does nothing.
void UniformValue::dropCallback() {
    if (useCallback_) {
        delete value_.callback;
        value_.callback = nullptr;
        useCallback_ = false;
    }
}

void UniformValue::setInt(int value) {
    dropCallback();
    value_.intValue = value;
}

// The setter must fit the uniform's type in the shader, since `apply` picks the union member by
// that type. `setFloat(1.0f)` on a `GL_INT` uniform would hand over the float's bits, 1065353216,
// instead of 1.
void UniformValue::setFloat(float value) {
    dropCallback();
    value_.floatValue = value;
}

void UniformValue::setVec2(const Vec2& value) {
    dropCallback();
    value_.v2Value[0] = value.x;
    value_.v2Value[1] = value.y;
}

void UniformValue::setVec3(const Vec3& value) {
    dropCallback();
    value_.v3Value[0] = value.x;
    value_.v3Value[1] = value.y;
    value_.v3Value[2] = value.z;
}

void UniformValue::setVec4(const Vec4& value) {
    dropCallback();
    value_.v4Value[0] = value.x;
    value_.v4Value[1] = value.y;
    value_.v4Value[2] = value.z;
    value_.v4Value[3] = value.w;
}

// Copies all 16 floats, so the caller may change or destroy its matrix before the value is
// applied.
void UniformValue::setMat4(const Mat4& value) {
    dropCallback();
    std::memcpy(value_.matrixValue, value.m, sizeof(value_.matrixValue));
}

// Only records the two numbers; binding waits for `apply`, so the texture must still exist then.
// Samplers need this setter rather than `setInt`, because `intValue` shares its storage with
// `textureId`, not with the unit.
void UniformValue::setTexture(GLuint textureId, GLuint textureUnit) {
    dropCallback();
    value_.tex.textureId = textureId;
    value_.tex.textureUnit = textureUnit;
}

void UniformValue::setCallback(const Callback& callback) {
    dropCallback();
    value_.callback = new Callback(callback);
    useCallback_ = true;
}

// A callback replaces the whole sending step and must set the uniform itself. It runs ahead of the
// null check below, so on a value made without a uniform or program it receives null pointers.
void UniformValue::apply() {
    if (useCallback_) {
        (*value_.callback)(program_, uniform_);
        return;
    }
    if (!uniform_ || !program_) return;
    const GLint location = uniform_->location;
    switch (uniform_->type) {
        case GL_INT:
            program_->setUniformLocationWith1i(location, value_.intValue);
            break;
        case GL_FLOAT:
            program_->setUniformLocationWith1f(location, value_.floatValue);
            break;
        case GL_FLOAT_VEC2:
            program_->setUniformLocationWith2f(location, value_.v2Value[0], value_.v2Value[1]);
            break;
        case GL_FLOAT_VEC3:
            program_->setUniformLocationWith3f(location, value_.v3Value[0], value_.v3Value[1], value_.v3Value[2]);
            break;
        case GL_FLOAT_VEC4:
            program_->setUniformLocationWith4f(location, value_.v4Value[0], value_.v4Value[1], value_.v4Value[2],
                                               value_.v4Value[3]);
            break;
        case GL_FLOAT_MAT4:
            program_->setUniformLocationWithMatrix4fv(location, value_.matrixValue, 1);
            break;
        // A sampler uniform holds a unit number, not a texture name. With texture 7 on unit 2, the
        // uniform becomes 2 and texture 7 is bound to unit 2; the state cache skips the bind if it
        // is already there.
        case GL_SAMPLER_2D:
            program_->setUniformLocationWith1i(location, static_cast<GLint>(value_.tex.textureUnit));
            GL::bindTexture2DN(value_.tex.textureUnit, value_.tex.textureId);
            break;
        // Types without a case, such as `GL_INT_VEC2` or `GL_FLOAT_MAT3`, send nothing. A uniform
        // of such a type can be set through a callback.
        default:
            break;
    }
}

// ---- VertexAttribValue ----

VertexAttribValue::VertexAttribValue(const VertexAttribValue& other) { *this = other; }

VertexAttribValue& VertexAttribValue::operator=(const VertexAttribValue& other) {
    if (this == &other) return *this;
    // Leaves `useCallback_` false, so a source without a callback needs no further step.
    dropCallback();
    vertexAttrib_ = other.vertexAttrib_;
    enabled_ = other.enabled_;
    pointer_ = other.pointer_;
    if (other.useCallback_) {
        callback_ = new Callback(*other.callback_);
        useCallback_ = true;
    }
    return *this;
}

VertexAttribValue::~VertexAttribValue() { dropCallback(); }

void VertexAttribValue::dropCallback() {
    if (useCallback_) {
        delete callback_;
        callback_ = nullptr;
        useCallback_ = false;
    }
}

// The pointer is stored as given and handed to GL in `apply`. GL takes it as an offset if a buffer
// is bound to `GL_ARRAY_BUFFER` at that moment, otherwise as client memory that must stay alive
// until the draw.
void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const GLvoid* pointer) {
    dropCallback();
    pointer_.size = size;
    pointer_.type = type;
    pointer_.normalized = normalized;
    pointer_.stride = stride;
    pointer_.pointer = pointer;
    enabled_ = true;
}

void VertexAttribValue::setCallback(const Callback& callback) {
    dropCallback();
    callback_ = new Callback(callback);
    useCallback_ = true;
    enabled_ = true;
}

void VertexAttribValue::apply() {
    // An attribute that was given neither a pointer nor a callback leaves GL's setting for its
    // index untouched.
    if (!enabled_ || !vertexAttrib_) return;
    if (useCallback_) {
        (*callback_)(vertexAttrib_);
    } else {
        glVertexAttribPointer(vertexAttrib_->index, pointer_.size, pointer_.type, pointer_.normalized,
                              pointer_.stride, pointer_.pointer);
    }
}

// ---- GLProgramState ----

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
    // Stops a null program here; the state cache would otherwise create and keep an empty state
    // under the null key.
    if (!program) return nullptr;
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState::~GLProgramState() {
    if (glprogram_) glprogram_->release();
    glprogram_ = nullptr;
}

// Fills the maps without clearing them, so it belongs on a fresh state. A null program is accepted
// and gives a state with no slots, on which `apply` sends nothing.
bool GLProgramState::init(GLProgram* program) {
    assignRetained(glprogram_, program);
    uniformsByName_.max_load_factor(1.0f);
    uniforms_.max_load_factor(1.0f);
    attributes_.max_load_factor(1.0f);
    if (!program) return true;
    for (const auto& [name, attribute] : program->getVertexAttribs()) {
        attributes_[name] = VertexAttribValue(program->getVertexAttrib(name));
    }
    for (const auto& [name, uniform] : program->getUserUniforms()) {
        // Values are stored by location and names lead to them through `uniformsByName_`: for a
        // uniform at location 5, the name gives 5 and `uniforms_[5]` holds the value.
        uniforms_[uniform.location] = UniformValue(program->getUniform(name), program);
        uniformsByName_[name] = uniform.location;
    }
    return true;
}

// Looks the uniform and attribute pointers up again by name, keeping the stored values, and
// collects the indices of enabled attributes into a bit mask.
void GLProgramState::updateUniformsAndAttributes() {
    if (!uniformAttributeValueDirty_) return;
    for (const auto& [name, location] : uniformsByName_) {
        uniforms_[location].setUniform(glprogram_->getUniform(name));
    }
    vertexAttribsFlags_ = 0;
    for (auto& [name, value] : attributes_) {
        value.setVertexAttrib(glprogram_->getVertexAttrib(name));
        if (value.isEnabled() && value.getVertexAttrib()) {
            // Index 2 sets bit value 4. The remainder keeps the shift below the width of the mask,
            // as shifting by 32 or more is undefined.
            vertexAttribsFlags_ |= 1u << (value.getVertexAttrib()->index % 32);
        }
    }
    uniformAttributeValueDirty_ = false;
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    if (!glprogram_) return;
    updateUniformsAndAttributes();
    // Has to come before the built-in uniforms are set, because GL writes uniforms to the program
    // in use.
    glprogram_->use();
    glprogram_->setUniformsForBuiltins(modelView);
}

// Needs `applyGLProgram` first, which gathers the mask; with an empty mask nothing is touched.
// Passing true also binds vertex array object 0 and disables arrays outside the mask. Passing
// false sets only the pointers, in whichever vertex array object is bound.
void GLProgramState::applyAttributes(bool applyAttribFlags) {
    if (vertexAttribsFlags_ == 0) return;
    if (applyAttribFlags) GL::enableVertexAttribs(vertexAttribsFlags_);
    for (auto& [name, value] : attributes_) value.apply();
}

void GLProgramState::applyUniforms() {
    for (auto& [location, value] : uniforms_) value.apply();
}

void GLProgramState::apply(const Mat4& modelView) {
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    auto it = uniformsByName_.find(name);
    if (it == uniformsByName_.end()) return nullptr;
    return getUniformValue(it->second);
}

// The pointer stays valid for the life of the state: growth of an `unordered_map` does not move
// its elements, and nothing here erases them.
UniformValue* GLProgramState::getUniformValue(GLint location) {
    auto it = uniforms_.find(location);
    return it != uniforms_.end() ? &it->second : nullptr;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name) {
    auto it = attributes_.find(name);
    return it != attributes_.end() ? &it->second : nullptr;
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    if (UniformValue* v = getUniformValue(name)) v->setVec4(value);
}

void GLProgramState::setUniformCallback(const std::string& name, const UniformValue::Callback& callback) {
    if (UniformValue* v = getUniformValue(name)) v->setCallback(callback);
}

}  // namespace wren
