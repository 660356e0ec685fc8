/*
 * Hands out GL programs by string key and builds a built-in one when its key is first requested. A
 * static table ties a kind number to a key and two shader sources; `loadDefaultGLPrograms` copies
 * keys and kinds into `unbuilt_`, and `getGLProgram` moves a key from there to `programs_` once
 * its program has linked. A key that fails to build leaves `unbuilt_` without entering
 * `programs_`, so later requests treat it like an unknown key. The cache owns the programs it
 * holds: callers get a borrowed pointer and must retain it to keep the program beyond the cache's
 * life.
 */
#include "wren/renderer/GLProgramCache.h"

#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Shaders.h"

namespace wren {

// Keys are compared by their text, so every string in this list must be distinct: with two equal
// ones, the later table row would replace the kind of the earlier in `unbuilt_`.
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
// The text is what a literal key has to match, and it can differ from the constant's name: this
// one contains "Color" while the constant does not.
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
    "ShaderPositionTextureColorAlphaTest_NoMV";
const char* const GLProgramCache::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgramCache::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* const GLProgramCache::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgramCache::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* const GLProgramCache::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* const GLProgramCache::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* const GLProgramCache::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* const GLProgramCache::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* const GLProgramCache::SHADER_3D_POSITION = "Shader3DPosition";
const char* const GLProgramCache::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* const GLProgramCache::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_GRAY = "ShaderPositionTextureGray";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_FOR_TEXT = "ShaderPositionTextureColorForText";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_ALPHA = "ShaderPositionTextureColor_alpha";
const char* const GLProgramCache::SHADER_NAME_WATER = "ShaderWater";
const char* const GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_EDGE = "ShaderPositionTextureColorEdge";

namespace {

GLProgramCache* s_sharedProgramCache = nullptr;

// One row per built-in program. Rows may share a source: kinds 2 and 3 use the same fragment
// shader and differ only in the vertex shader.
struct BuiltinProgram {
    int kind;
    const char* const* key;
    // The address of the source pointer is stored, not the pointer itself. It is followed only
    // when a program is built, so the table does not depend on the shader strings being
    // initialised before it.
    const char* const* vertex;
    const char* const* fragment;
};

// Kind numbers select the sources; kind 18 has none.
const BuiltinProgram kBuiltinPrograms[] = {
    {0, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR, &shaders::positionTextureColor_vert,
     &shaders::positionTextureColor_frag},
    {1, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionTextureColor_noMVP_frag},
    {2, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &shaders::positionTextureColor_vert,
     &shaders::positionTextureColorAlphaTest_frag},
    {3, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionTextureColorAlphaTest_frag},
    {4, &GLProgramCache::SHADER_NAME_POSITION_COLOR, &shaders::positionColor_vert, &shaders::positionColor_frag},
    {5, &GLProgramCache::SHADER_NAME_POSITION_COLOR_NO_MVP, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionColor_frag},
    {6, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE, &shaders::positionTexture_vert,
     &shaders::positionTexture_frag},
    {7, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &shaders::positionTexture_vert,
     &shaders::positionTexture_uColor_frag},
    {8, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &shaders::positionTextureColor_vert,
     &shaders::positionTextureA8Color_frag},
    {9, &GLProgramCache::SHADER_NAME_POSITION_U_COLOR, &shaders::position_uColor_vert, &shaders::positionColor_frag},
    {10, &GLProgramCache::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &shaders::positionColorLengthTexture_vert,
     &shaders::positionColorLengthTexture_frag},
    {11, &GLProgramCache::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, &shaders::positionTextureColor_vert,
     &shaders::labelDistanceFieldNormal_frag},
    {12, &GLProgramCache::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, &shaders::positionTextureColor_vert,
     &shaders::labelDistanceFieldGlow_frag},
    {13, &GLProgramCache::SHADER_NAME_LABEL_NORMAL, &shaders::positionTextureColor_vert,
     &shaders::labelNormal_frag},
    {14, &GLProgramCache::SHADER_NAME_LABEL_OUTLINE, &shaders::positionTextureColor_vert,
     &shaders::labelOutline_frag},
    {15, &GLProgramCache::SHADER_3D_POSITION, &shaders::position3D_vert, &shaders::color3D_frag},
    {16, &GLProgramCache::SHADER_3D_POSITION_TEXTURE, &shaders::position3D_vert, &shaders::colorTexture3D_frag},
    {17, &GLProgramCache::SHADER_3D_SKINPOSITION_TEXTURE, &shaders::skinPositionTexture3D_vert,
     &shaders::colorTexture3D_frag},
    {19, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_GRAY, &shaders::positionTextureGray_vert,
     &shaders::positionTextureGray_frag},
    {20, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_FOR_TEXT, &shaders::positionTextureColor_vert,
     &shaders::positionTextureColorForText_frag},
    {21, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_ALPHA, &shaders::positionTextureColorAlpha_vert,
     &shaders::positionTextureColorAlpha_frag},
    {22, &GLProgramCache::SHADER_NAME_WATER, &shaders::water_vert, &shaders::water_frag},
    {23, &GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_EDGE, &shaders::positionTextureColorEdge_vert,
     &shaders::positionTextureColorEdge_frag},
};

// Searches by the `kind` field because a kind is not an index: with 18 absent, kind 19 sits at
// index 18, and indexing with 19 would give the row of kind 20. Kinds without a row, such as 18 or
// a negative number, give null.
const BuiltinProgram* findKind(int kind) {
    for (const auto& entry : kBuiltinPrograms) {
        if (entry.kind == kind) return &entry;
    }
    return nullptr;
}

}  // namespace

// The first call creates the cache and registers the built-in keys. That only fills a map and
// makes no GL call, so it may happen before a context exists.
GLProgramCache* GLProgramCache::getInstance() {
    if (!s_sharedProgramCache) {
        s_sharedProgramCache = new GLProgramCache();
        s_sharedProgramCache->loadDefaultGLPrograms();
    }
    return s_sharedProgramCache;
}

// Gives up only the reference held here. Clearing the pointer lets a later `getInstance` start
// again with a new cache and every built-in key unbuilt.
void GLProgramCache::destroyInstance() {
    if (s_sharedProgramCache) {
        s_sharedProgramCache->release();
        s_sharedProgramCache = nullptr;
    }
}

// Releases the creation reference of each built program; one retained elsewhere, for example by a
// `GLProgramState`, lives on. `unbuilt_` holds only numbers and needs no release.
GLProgramCache::~GLProgramCache() {
    for (auto& [key, program] : programs_) program->release();
    programs_.clear();
}

// Tries the built programs first, then the keys still waiting to be built. The pointer returned
// carries no reference for the caller.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second;
    auto unbuilt = unbuilt_.find(key);
    if (unbuilt == unbuilt_.end()) return nullptr;

    // Building sets the sampler uniforms, which needs the new program in use; whoever
    // asked may be in the middle of drawing with another.
    GLint inUse = 0;
    // GL itself is asked, so the answer holds even if the program was set without the state cache.
    // `inUse` starts at 0 to stay defined if the call writes nothing.
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    auto* program = new GLProgram();
    // The result is kept rather than tested at once: a missing context has to be told apart from a
    // failed build, and the previous program has to be put back in both the good and the failed
    // case.
    const bool built = loadDefaultGLProgram(program, unbuilt->second);
    if (program->getProgram() == 0) {
        // Not even a program object: no GL context is current (nodes made before the
        // surface, or off it). The key is built at a request that has one.
        if (!warnedNoContext_) log("built-in programs are built only with a current GL context");
        // One message per cache is enough, since without a context every built-in key requested
        // ends up here. The key stays in `unbuilt_`, which is what allows a later request to retry
        // it.
        warnedNoContext_ = true;
        program->release();
        return nullptr;
    }
    // A program deleted while in use went with the switch and cannot be put back.
    GL::useProgram(glIsProgram(static_cast<GLuint>(inUse)) ? static_cast<GLuint>(inUse) : 0);
    // Done before `built` is looked at, so a failed key is removed as well. The iterator is still
    // good here because nothing since the lookup has changed `unbuilt_`.
    unbuilt_.erase(unbuilt);
    if (!built) {
        // A program that did not build is never handed out (nor tried again): users get
        // null for its key and can tell, instead of drawing nothing.
        log("ERROR: built-in program \"%s\" failed to build", key.c_str());
        program->release();
        return nullptr;
    }
    // The map takes over the reference from `new`, without a retain; the destructor's release is
    // its counterpart.
    programs_[key] = program;
    return program;
}

// May be called again: keys already built are skipped, so their programs and the pointers handed
// out stay as they are. A key that failed earlier is not in `programs_` and becomes buildable once
// more.
void GLProgramCache::loadDefaultGLPrograms() {
    for (const auto& entry : kBuiltinPrograms) {
        if (!programs_.count(*entry.key)) unbuilt_[*entry.key] = entry.kind;
    }
}

// The steps depend on each other: sources are compiled, attribute names bound, the program linked,
// and only then can uniforms be looked up. On false the caller still owns the program and must
// release it. A direct caller must also restore the program in use, as `getGLProgram` does,
// because the uniform step may switch it.
bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int kind) {
    const BuiltinProgram* entry = findKind(kind);
    if (!entry) return false;
    if (!program->initWithByteArrays(*entry->vertex, *entry->fragment)) return false;
    // GL applies a bound attribute location only at the next link, so this must stand before
    // `link()`; after it, the location would have no effect on the linked program.
    if (kind == 9) program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    if (!program->link()) return false;
    program->updateUniforms();
    return true;
}

}  // namespace wren
