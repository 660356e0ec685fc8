#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

// Every change of program, blend function, texture binding, vertex attribute
// arrays and vertex array object goes through here, so a repeated request costs a
// comparison instead of a GL call. Code that changes these states behind the
// cache's back must call `invalidateStateCache`.
namespace wren::GL {

enum {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

constexpr int MAX_ACTIVE_TEXTURE = 16;

void invalidateStateCache();
// A context has just been made current: what the cache holds was of another one (a
// program, texture or unit of the same name there is not bound here), so every request,
// the texture unit's too, reaches GL until it is known again.
void invalidateForNewContext();
void useProgram(GLuint program);
void deleteProgram(GLuint program);
void blendFunc(GLenum sfactor, GLenum dfactor);
void setBlending(GLenum sfactor, GLenum dfactor);
void bindTexture2D(GLuint textureId);
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
void deleteTexture(GLuint textureId);
void bindVAO(GLuint vaoId);
void enableVertexAttribs(uint32_t flags);
void setProjectionMatrixDirty();

// How many calls actually reached GL through the cache (and through the programs'
// uniform value cache). Diagnostics and tests read them; nothing else depends on them.
struct CallCounters {
    uint64_t useProgram = 0;
    uint64_t blendEnable = 0;
    uint64_t blendDisable = 0;
    uint64_t blendFunc = 0;
    uint64_t activeTexture = 0;
    uint64_t bindTexture = 0;
    uint64_t enableVertexAttribArray = 0;
    uint64_t disableVertexAttribArray = 0;
    uint64_t bindVertexArray = 0;
    uint64_t uniform = 0;
};
CallCounters& callCounters();
void resetCallCounters();

}  // namespace wren::GL
