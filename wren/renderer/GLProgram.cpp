/*
 * Builds a GL program from vertex and fragment sources and feeds its uniforms. The expected order
 * is initWithByteArrays(), any extra bindAttribLocation() calls, link(), then updateUniforms(),
 * which finds the built-in uniforms and sets the flags that the per-draw calls test. Before
 * drawing, use() makes the program current and setUniformsForBuiltins() sends matrices, time and
 * random values. The uniform setters share one cache of last values, keyed by location, and skip
 * the GL call when the bytes have not changed.
 */
#include "wren/renderer/GLProgram.h"

#include "wren/base/Director.h"
#include "wren/renderer/GLStateCache.h"

#include <uthash.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace wren {

// One cached uniform, keyed by location. Entry and value are separate malloc blocks owned by the
// program's hash table, and hh is the handle uthash needs inside each element.
struct UniformCacheEntry {
    GLint location;
    void* value;
    UT_hash_handle hh;
};

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";

// The order must match the UNIFORM_ enum, because updateUniforms() uses the same index for the
// name and for its location.
const char* const GLProgram::UNIFORM_NAMES[UNIFORM_MAX] = {
    "WR_PMatrix", "WR_MVMatrix", "WR_MVPMatrix", "WR_Time",     "WR_SinTime",  "WR_CosTime",
    "WR_Random01", "WR_Texture0", "WR_Texture1", "WR_Texture2", "WR_Texture3",
};

namespace {

// Put in front of both shader sources, so shaders use these names without declaring them. A
// uniform that a shader declares but does not use is not active after linking, and its location is
// then -1.
const char* const kBuiltinUniformHeader =
    "uniform mat4 WR_PMatrix;\n"
    "uniform mat4 WR_MVMatrix;\n"
    "uniform mat4 WR_MVPMatrix;\n"
    "uniform vec4 WR_Time;\n"
    "uniform vec4 WR_SinTime;\n"
    "uniform vec4 WR_CosTime;\n"
    "uniform vec4 WR_Random01;\n"
    "uniform sampler2D WR_Texture0;\n"
    "uniform sampler2D WR_Texture1;\n"
    "uniform sampler2D WR_Texture2;\n"
    "uniform sampler2D WR_Texture3;\n"
    "//WR INCLUDES END\n\n";

struct PredefinedAttribute {
    const char* name;
    GLuint location;
};

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The length GL reports includes the terminating zero, so 1 means an empty log and 0 means
    // none.
    if (length <= 1) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, buffer.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, buffer.data());
    }
    return std::string(buffer.data());
}

}  // namespace

GLProgram::GLProgram() {
    // -1 is GL's value for a uniform that is not there. Starting with 0 would name a possible real
    // location before updateUniforms() has run.
    for (GLint& location : builtInUniforms_) location = -1;
}

GLProgram::~GLProgram() {
    if (vertShader_) glDeleteShader(vertShader_);
    if (fragShader_) glDeleteShader(fragShader_);
    vertShader_ = fragShader_ = 0;
    // Deletion goes through the GL state cache, as use() does, rather than straight to the driver.
    if (program_) GL::deleteProgram(program_);

    UniformCacheEntry* entry = nullptr;
    UniformCacheEntry* tmp = nullptr;
    // HASH_ITER keeps the next element in tmp, which is what allows the current one to be removed
    // and freed inside the loop.
    HASH_ITER(hh, hashForUniforms_, entry, tmp) {
        HASH_DEL(hashForUniforms_, entry);
        std::free(entry->value);
        std::free(entry);
    }
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    program_ = glCreateProgram();
    vertShader_ = fragShader_ = 0;
    linked_ = false;

    // A null source skips its stage and is not an error here. After a failed compile the objects
    // made so far stay in the members, and the destructor frees them.
    if (vertexSource && !compileShader(&vertShader_, GL_VERTEX_SHADER, vertexSource)) {
        log("ERROR: Failed to compile vertex shader");
        return false;
    }
    if (fragmentSource && !compileShader(&fragShader_, GL_FRAGMENT_SHADER, fragmentSource)) {
        log("ERROR: Failed to compile fragment shader");
        return false;
    }
    if (vertShader_) glAttachShader(program_, vertShader_);
    if (fragShader_) glAttachShader(program_, fragShader_);
    return true;
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
    if (!source) return false;
    // The driver joins these strings in order, so the default precision applies to the header and
    // the source alike. GLSL wants a #version line before everything else, so a source cannot
    // start with one.
    const char* sources[] = {
        type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n",
        kBuiltinUniformHeader,
        source,
    };
    *shader = glCreateShader(type);
    // With null lengths, GL reads each string up to its terminating zero.
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    // On failure the shader object is kept, since its log is read next and its id stays with the
    // caller.
    if (status == GL_TRUE) return true;
    log("%s", infoLog(*shader, false).c_str());
    return false;
}

void GLProgram::bindPredefinedVertexAttribs() {
    static const PredefinedAttribute attributes[] = {
        {ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION},
        {ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR},
        {ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD},
        {ATTRIBUTE_NAME_NORMAL, VERTEX_ATTRIB_NORMAL},
    };
    // Names that the shader does not use are allowed here; GL simply ignores such bindings.
    for (const auto& attribute : attributes) glBindAttribLocation(program_, attribute.location, attribute.name);
}

void GLProgram::bindAttribLocation(const std::string& name, GLuint index) {
    // Takes effect only at the next link, so call it before link(). Indices 0 to 3 are already
    // given to the standard attributes.
    glBindAttribLocation(program_, index, name.c_str());
}

bool GLProgram::link() {
    // Must come before glLinkProgram, which is when GL fixes attribute locations. Coming last, it
    // also overrides earlier bindings of the four standard names.
    bindPredefinedVertexAttribs();
    glLinkProgram(program_);

    // A program that failed to link must not be handed out as if it worked: every
    // draw with it would silently show nothing.
    GLint status = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &status);
    linked_ = status == GL_TRUE;
    if (linked_) {
        // The tables are read from the linked program, so they are filled only after success.
        parseVertexAttribs();
        parseUniforms();
    } else {
        log("ERROR: Failed to link program %u: %s", program_, infoLog(program_, true).c_str());
    }

    // The linked program keeps its own executable code, so the shaders can go. GL holds a deleted
    // shader until it is no longer attached, and zeroing the ids keeps the destructor from
    // deleting them again.
    if (vertShader_) glDeleteShader(vertShader_);
    if (fragShader_) glDeleteShader(fragShader_);
    vertShader_ = fragShader_ = 0;
    return linked_;
}

void GLProgram::parseVertexAttribs() {
    vertexAttribs_.clear();
    vertexAttribs_.max_load_factor(1.0f);
    GLint activeAttributes = 0;
    glGetProgramiv(program_, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    if (activeAttributes <= 0) return;
    GLint maxLength = 0;
    glGetProgramiv(program_, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;
    // One buffer serves every name; the reported maximum already counts the terminating zero, and
    // the extra byte leaves room for the one written below.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < activeAttributes; ++i) {
        VertexAttrib attribute;
        glGetActiveAttrib(program_, static_cast<GLuint>(i), maxLength + 1, nullptr, &attribute.size, &attribute.type,
                          name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        attribute.name = name.data();
        // The loop index is only a place in the active list. The location is a separate number and
        // must be asked for by name.
        attribute.index = static_cast<GLuint>(glGetAttribLocation(program_, name.data()));
        vertexAttribs_[attribute.name] = attribute;
    }
}

void GLProgram::parseUniforms() {
    userUniforms_.clear();
    userUniforms_.max_load_factor(1.0f);
    GLint activeUniforms = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &activeUniforms);
    if (activeUniforms <= 0) return;
    GLint maxLength = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < activeUniforms; ++i) {
        Uniform uniform;
        glGetActiveUniform(program_, static_cast<GLuint>(i), maxLength, nullptr, &uniform.size, &uniform.type,
                           name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        // Built-in uniforms are left out of the user table; updateUniforms() finds them by their
        // fixed names. A shader's own uniform starting with WR_ is therefore skipped too.
        if (std::strncmp(name.data(), "WR_", 3) == 0) continue;
        // Arrays are reported as "name[0]"; they are stored under the bare name.
        if (uniform.size > 1 && maxLength > 3) {
            // For example, "lights[0]" with size 4 is stored as "lights", and GL gives the first
            // element's location for that bare name.
            if (char* bracket = std::strrchr(name.data(), '[')) *bracket = '\0';
        }
        uniform.name = name.data();
        uniform.location = glGetUniformLocation(program_, name.data());
        // Reads and drops one pending GL error, so that a failed lookup does not show up in a
        // later, unrelated check.
        glGetError();
        userUniforms_[uniform.name] = uniform;
    }
}

void GLProgram::updateUniforms() {
    // Needs a linked program. Each location is looked up once here, so that the per-draw calls
    // need no name lookups.
    for (int i = 0; i < UNIFORM_MAX; ++i) builtInUniforms_[i] = glGetUniformLocation(program_, UNIFORM_NAMES[i]);

    flags_.usesP = builtInUniforms_[UNIFORM_P_MATRIX] != -1;
    flags_.usesMV = builtInUniforms_[UNIFORM_MV_MATRIX] != -1;
    flags_.usesMVP = builtInUniforms_[UNIFORM_MVP_MATRIX] != -1;
    flags_.usesTime = builtInUniforms_[UNIFORM_TIME] != -1 || builtInUniforms_[UNIFORM_SIN_TIME] != -1 ||
                      builtInUniforms_[UNIFORM_COS_TIME] != -1;
    flags_.usesRandom = builtInUniforms_[UNIFORM_RANDOM01] != -1;

    // glUniform calls act on the current program, so it is made current before the samplers are
    // set.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        // Ties each sampler to the texture unit of the same number: for unit 2 this reads
        // UNIFORM_SAMPLER2, and WR_Texture2 receives 2.
        const GLint location = builtInUniforms_[UNIFORM_SAMPLER0 + unit];
        if (location != -1) setUniformLocationWith1i(location, unit);
    }
}

Uniform* GLProgram::getUniform(const std::string& name) {
    auto it = userUniforms_.find(name);
    // Points into the table, so it stays valid only until parseUniforms() clears it. Null means
    // that the name is unknown or belongs to a built-in.
    return it != userUniforms_.end() ? &it->second : nullptr;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto it = vertexAttribs_.find(name);
    return it != vertexAttribs_.end() ? &it->second : nullptr;
}

GLint GLProgram::getUniformLocationForName(const char* name) const { return glGetUniformLocation(program_, name); }

void GLProgram::use() { GL::useProgram(program_); }

bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes) {
    if (location < 0) return false;
    UniformCacheEntry* entry = nullptr;
    HASH_FIND_INT(hashForUniforms_, &location, entry);
    if (entry) {
        if (std::memcmp(entry->value, data, bytes) == 0) return false;
        std::memcpy(entry->value, data, bytes);
        return true;
    }
    entry = static_cast<UniformCacheEntry*>(std::malloc(sizeof(UniformCacheEntry)));
    if (!entry) std::exit(-1);
    // Clears the embedded hash handle as well, before uthash links the entry in.
    std::memset(entry, 0, sizeof(UniformCacheEntry));
    entry->location = location;
    entry->value = std::malloc(bytes);
    if (!entry->value) std::exit(-1);
    std::memcpy(entry->value, data, bytes);
    HASH_ADD_INT(hashForUniforms_, location, entry);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        // Counts only the uploads that reach GL, not those the cache saved.
        ++GL::callCounters().uniform;
        glUniform1i(location, i1);
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        ++GL::callCounters().uniform;
        glUniform1f(location, f1);
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        ++GL::callCounters().uniform;
        glUniform2f(location, f1, f2);
    }
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        ++GL::callCounters().uniform;
        glUniform3f(location, f1, f2, f3);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        ++GL::callCounters().uniform;
        glUniform4f(location, f1, f2, f3, f4);
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    // The whole array is cached as one value under its first location: three vectors take 48
    // bytes, and a change in one of them sends all three again.
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays)) {
        ++GL::callCounters().uniform;
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices,
                                                unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrices, sizeof(float) * 16 * numberOfMatrices)) {
        ++GL::callCounters().uniform;
        // ES 2 accepts only GL_FALSE for transpose, so the matrices must already be in
        // column-major order, 64 bytes each.
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrices);
    }
}

void GLProgram::setUniformsForBuiltins() {
    setUniformsForBuiltins(Director::getInstance()->getMatrix(MatrixStackType::MODELVIEW));
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    const Mat4 projection = Director::getInstance()->getMatrix(MatrixStackType::PROJECTION);
    // The flags come from updateUniforms(). Until it has run they are all zero, and nothing is
    // sent.
    if (flags_.usesP) setUniformLocationWithMatrix4fv(builtInUniforms_[UNIFORM_P_MATRIX], projection.m, 1);
    if (flags_.usesMV) setUniformLocationWithMatrix4fv(builtInUniforms_[UNIFORM_MV_MATRIX], modelView.m, 1);
    if (flags_.usesMVP) {
        // The product is worked out only for shaders that use the combined matrix.
        const Mat4 mvp = projection * modelView;
        setUniformLocationWithMatrix4fv(builtInUniforms_[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    setTimeAndRandomUniforms();
}

// For callers that already have the combined matrix. The separate projection and model-view
// uniforms are not touched and keep their last values.
void GLProgram::setUniformsForBuiltinsMVP(const Mat4& mvp) {
    if (flags_.usesMVP) setUniformLocationWithMatrix4fv(builtInUniforms_[UNIFORM_MVP_MATRIX], mvp.m, 1);
    setTimeAndRandomUniforms();
}

void GLProgram::setTimeAndRandomUniforms() {
    if (flags_.usesTime) {
        Director* director = Director::getInstance();
        // Time is counted in frames, not read from a clock. After 120 frames at an interval of
        // 1/60 it is 2, and WR_Time becomes (0.2, 2, 4, 8). The product is taken in double and
        // narrowed afterwards, to lose less precision at high frame counts.
        const float time =
            static_cast<float>(static_cast<double>(director->getTotalFrames()) * director->getAnimationInterval());
        setUniformLocationWith4f(builtInUniforms_[UNIFORM_TIME], time / 10.0f, time, time * 2, time * 4);
        setUniformLocationWith4f(builtInUniforms_[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::sin(time));
        setUniformLocationWith4f(builtInUniforms_[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::cos(time));
    }
    if (flags_.usesRandom) {
        // With glibc's RAND_MAX of 2147483647 the results run from 0 to 1. The end value 1 can
        // occur, because the largest integers round up to 2147483648 as floats.
        const float r0 = static_cast<float>(std::rand()) / 2147483648.0f;
        const float r1 = static_cast<float>(std::rand()) / 2147483648.0f;
        const float r2 = static_cast<float>(std::rand()) / 2147483648.0f;
        const float r3 = static_cast<float>(std::rand()) / 2147483648.0f;
        setUniformLocationWith4f(builtInUniforms_[UNIFORM_RANDOM01], r0, r1, r2, r3);
    }
}

std::string GLProgram::getDescription() const {
    // After link() both shader ids print as 0, since they are cleared there.
    return formatString("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                        reinterpret_cast<size_t>(this), static_cast<int>(program_), static_cast<int>(vertShader_),
                        static_cast<int>(fragShader_));
}

}  // namespace wren
