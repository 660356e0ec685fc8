/*
 * Remembers the GL state last requested and skips calls that would not change it. Each request is
 * compared with a static record, which is updated as the call is made. The records describe one
 * context, so switching contexts calls for `invalidateForNewContext`.
 */
#include "wren/renderer/GLStateCache.h"

#include "wren/base/Configuration.h"
#include "wren/base/Director.h"
#include "wren/renderer/GLExtensions.h"

namespace wren::GL {

namespace {

// -1 never equals a real GL name, so the first request for each state reaches GL.
GLuint s_currentProgram = static_cast<GLuint>(-1);
GLenum s_blendSource = static_cast<GLenum>(-1);
GLenum s_blendDest = static_cast<GLenum>(-1);
GLenum s_activeTexture = static_cast<GLenum>(-1);
GLuint s_boundTextures[MAX_ACTIVE_TEXTURE] = {
    static_cast<GLuint>(-1), static_cast<GLuint>(-1), static_cast<GLuint>(-1), static_cast<GLuint>(-1),
    static_cast<GLuint>(-1), static_cast<GLuint>(-1), static_cast<GLuint>(-1), static_cast<GLuint>(-1),
    static_cast<GLuint>(-1), static_cast<GLuint>(-1), static_cast<GLuint>(-1), static_cast<GLuint>(-1),
    static_cast<GLuint>(-1), static_cast<GLuint>(-1), static_cast<GLuint>(-1), static_cast<GLuint>(-1)};
// Zero matches a new context, where all attribute arrays are disabled and vertex array object 0 is
// bound.
uint32_t s_attributeFlags = 0;
GLuint s_vao = 0;
CallCounters s_counters;

}  // namespace

CallCounters& callCounters() { return s_counters; }
void resetCallCounters() { s_counters = CallCounters(); }

namespace {

void forgetBindings() {
    s_attributeFlags = 0;
    s_currentProgram = static_cast<GLuint>(-1);
    for (GLuint& texture : s_boundTextures) texture = static_cast<GLuint>(-1);
    s_blendSource = static_cast<GLenum>(-1);
    s_blendDest = static_cast<GLenum>(-1);
    s_vao = 0;
}

}  // namespace

void invalidateStateCache() {
    // Callers lose the Director's current matrices as well; `invalidateForNewContext` leaves those
    // alone.
    Director::getInstance()->resetMatrixStack();
    forgetBindings();
}

void invalidateForNewContext() {
    forgetBindings();
    // `forgetBindings` does not cover the active unit, so it is forgotten here.
    s_activeTexture = static_cast<GLenum>(-1);
}

void useProgram(GLuint program) {
    if (program == s_currentProgram) return;
    s_currentProgram = program;
    ++s_counters.useProgram;
    glUseProgram(program);
}

void deleteProgram(GLuint program) {
    // GL may give a deleted name to a new program. If the record stayed, `useProgram` would take
    // the new program for the one in use and skip the call.
    if (program == s_currentProgram) s_currentProgram = static_cast<GLuint>(-1);
    glDeleteProgram(program);
}

void setBlending(GLenum sfactor, GLenum dfactor) {
    // One times the source plus zero times the destination is just the source, so turning blending
    // off gives the same picture.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        ++s_counters.blendDisable;
        glDisable(GL_BLEND);
    } else {
        ++s_counters.blendEnable;
        glEnable(GL_BLEND);
        ++s_counters.blendFunc;
        glBlendFunc(sfactor, dfactor);
    }
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor == s_blendSource && dfactor == s_blendDest) return;
    s_blendSource = sfactor;
    s_blendDest = dfactor;
    setBlending(sfactor, dfactor);
}

void bindTexture2D(GLuint textureId) { bindTexture2DN(0, textureId); }

void bindTexture2DN(GLuint textureUnit, GLuint textureId) {
    if (textureUnit >= MAX_ACTIVE_TEXTURE) return;
    // Returns without selecting the unit, so callers cannot assume that `textureUnit` is the
    // active one afterwards. If unit 0 is active, binding texture 7 to unit 2 makes two GL calls;
    // repeating it makes none.
    if (s_boundTextures[textureUnit] == textureId) return;
    s_boundTextures[textureUnit] = textureId;
    const GLenum unit = GL_TEXTURE0 + textureUnit;
    if (s_activeTexture != unit) {
        s_activeTexture = unit;
        ++s_counters.activeTexture;
        glActiveTexture(unit);
    }
    ++s_counters.bindTexture;
    glBindTexture(GL_TEXTURE_2D, textureId);
}

void deleteTexture(GLuint textureId) {
    for (GLuint& bound : s_boundTextures) {
        // Deletion unbinds the texture in GL and frees its name for reuse, so every unit that
        // recorded it must forget it.
        if (bound == textureId) bound = static_cast<GLuint>(-1);
    }
    glDeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId) {
    // Without support nothing is recorded, and `s_vao` stays 0.
    if (s_vao == vaoId || !Configuration::getInstance()->supportsShareableVAO()) return;
    s_vao = vaoId;
    ++s_counters.bindVertexArray;
    glext::bindVertexArray(vaoId);
}

void enableVertexAttribs(uint32_t flags) {
    // Array switches belong to the bound vertex array object, and `s_attributeFlags` describes
    // object 0, so that one must be bound before comparing.
    bindVAO(0);
    for (GLuint i = 0; i < 16; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        // Only differences reach GL: going from flags 7 to 3 makes a single call, disabling
        // attribute 2.
        if (wanted == ((s_attributeFlags & bit) != 0)) continue;
        if (wanted) {
            ++s_counters.enableVertexAttribArray;
            glEnableVertexAttribArray(i);
        } else {
            ++s_counters.disableVertexAttribArray;
            glDisableVertexAttribArray(i);
        }
    }
    s_attributeFlags = flags;
}

void setProjectionMatrixDirty() {}

}  // namespace wren::GL
