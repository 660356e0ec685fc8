/*
 * Holds the shared settings object, which is filled in two stages. Creation stores the build keys,
 * which need no GL; gatherGPUInfo() later asks the driver for its strings, limits and extensions.
 * Gathered limits and capability flags are stored twice, in a member for the typed getters and in
 * valueDict_ for lookup by key.
 */
#include "wren/base/Configuration.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace wren {

namespace {

Configuration* s_sharedConfiguration = nullptr;
const char* const engineVersion = "wren 1.0";

// GL_MAX_SAMPLES_APPLE; an invalid enum on plain ES 2 drivers.
constexpr GLenum kMaxSamplesApple = 0x8D57;

// glGetString returns null on failure, and a std::string must not be built from null, so that case
// becomes an empty string.
std::string glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Leaves `fallback` when the driver rejects the query, and swallows the error so
// later checks do not blame someone else for it.
GLint queryInteger(GLenum name, GLint fallback) {
    // Errors left by earlier calls are drained first, so the check after the query sees only the
    // query's own error.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint value = fallback;
    glGetIntegerv(name, &value);
    if (glGetError() != GL_NO_ERROR) value = fallback;
    return value;
}

}  // namespace

Configuration::Configuration() { valueDict_.max_load_factor(1.0f); }

Configuration::~Configuration() = default;

Configuration* Configuration::getInstance() {
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new Configuration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

// Clearing the pointer lets the next getInstance() build a fresh object, whose GL values stay at
// their defaults until gatherGPUInfo() runs again.
void Configuration::destroyInstance() {
    if (s_sharedConfiguration) {
        s_sharedConfiguration->release();
        s_sharedConfiguration = nullptr;
    }
}

bool Configuration::init() {
    valueDict_["wren.version"] = Value(engineVersion);
    valueDict_["wren.compiled_with_profiler"] = Value(false);
    valueDict_["wren.compiled_with_gl_state_cache"] = Value(true);
    valueDict_["wren.build_type"] = Value("RELEASE");
    return true;
}

// False until gatherGPUInfo() has fetched the string. Because this is a substring test, a name
// also matches inside a longer one: "GL_IMG_texture_format_BGRA888" is found in
// "GL_IMG_texture_format_BGRA8888".
bool Configuration::checkForGLExtension(const std::string& name) const {
    return glExtensions_ && std::strstr(glExtensions_, name.c_str()) != nullptr;
}

void Configuration::gatherGPUInfo() {
    valueDict_["gl.vendor"] = Value(glString(GL_VENDOR));
    valueDict_["gl.renderer"] = Value(glString(GL_RENDERER));
    valueDict_["gl.version"] = Value(glString(GL_VERSION));

    // Must come before the extension checks below, which search this string. Only the pointer is
    // kept; the text belongs to GL.
    glExtensions_ = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));

    maxTextureSize_ = queryInteger(GL_MAX_TEXTURE_SIZE, 0);
    valueDict_["gl.max_texture_size"] = Value(maxTextureSize_);
    maxTextureUnits_ = queryInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 0);
    valueDict_["gl.max_texture_units"] = Value(maxTextureUnits_);
    // Drivers that do not know this enum reject the query, which leaves 0.
    maxSamplesAllowed_ = queryInteger(kMaxSamplesApple, 0);
    valueDict_["gl.max_samples_allowed"] = Value(maxSamplesAllowed_);

    supportsETC1_ = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    valueDict_["gl.supports_ETC1"] = Value(supportsETC1_);
    supportsS3TC_ = checkForGLExtension("GL_EXT_texture_compression_s3tc");
    valueDict_["gl.supports_S3TC"] = Value(supportsS3TC_);
    supportsATITC_ = checkForGLExtension("GL_AMD_compressed_ATC_texture");
    valueDict_["gl.supports_ATITC"] = Value(supportsATITC_);
    supportsPVRTC_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    valueDict_["gl.supports_PVRTC"] = Value(supportsPVRTC_);
    // Set without asking the driver, unlike the flags around it.
    supportsNPOT_ = true;
    valueDict_["gl.supports_NPOT"] = Value(supportsNPOT_);
    supportsBGRA8888_ = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    valueDict_["gl.supports_BGRA8888"] = Value(supportsBGRA8888_);
    supportsDiscardFramebuffer_ = checkForGLExtension("GL_EXT_discard_framebuffer");
    valueDict_["gl.supports_discard_framebuffer"] = Value(supportsDiscardFramebuffer_);
    // The vendor prefix is left out so that any variant counts, such as
    // GL_OES_vertex_array_object.
    supportsShareableVAO_ = checkForGLExtension("vertex_array_object");
    valueDict_["gl.supports_vertex_array_object"] = Value(supportsShareableVAO_);
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto it = valueDict_.find(key);
    return it != valueDict_.end() ? it->second : defaultValue;
}

// Maps a capability to the member behind its getter, so an override can write to it. Null is
// reached only for a value outside the enumerators; overrideCapability() then does nothing.
bool* Configuration::capabilityFlag(Capability capability) {
    switch (capability) {
        case Capability::PVRTC: return &supportsPVRTC_;
        case Capability::ETC1: return &supportsETC1_;
        case Capability::S3TC: return &supportsS3TC_;
        case Capability::ATITC: return &supportsATITC_;
        case Capability::BGRA8888: return &supportsBGRA8888_;
        case Capability::DISCARD_FRAMEBUFFER: return &supportsDiscardFramebuffer_;
        case Capability::SHAREABLE_VAO: return &supportsShareableVAO_;
    }
    return nullptr;
}

// Changes the member flag alone: getValue() still reports what the driver gave, and another
// gatherGPUInfo() overwrites the override.
void Configuration::overrideCapability(Capability capability, bool enabled) {
    if (bool* flag = capabilityFlag(capability)) *flag = enabled;
}

}  // namespace wren
