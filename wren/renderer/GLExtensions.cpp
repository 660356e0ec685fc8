/*
 * Wraps optional ES 2 extension functions so that the engine can call them whether or not the
 * driver has them. The first call into these functions fills a table of addresses through EGL;
 * after that each wrapper tests its table entry and either forwards the call or falls back. The
 * capability checks read the same table, grouping the functions that are useful only together.
 */
#include "wren/renderer/GLExtensions.h"

#include <EGL/egl.h>

namespace wren::glext {

namespace {

// A null member means that EGL returned no address for that function.
struct Procs {
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;
    PFNGLMAPBUFFEROESPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer = nullptr;
    PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebuffer = nullptr;
};

template <typename T>
T lookUp(const char* name) {
    return reinterpret_cast<T>(eglGetProcAddress(name));
}

const Procs& procs() {
    // EGL hands out context-independent entry points, so one lookup serves every context.
    static const Procs loaded = [] {
        // This initialiser runs once; C++ makes other threads that arrive meanwhile wait for it.
        Procs p;
        p.genVertexArrays = lookUp<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
        p.bindVertexArray = lookUp<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
        p.deleteVertexArrays = lookUp<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
        p.mapBuffer = lookUp<PFNGLMAPBUFFEROESPROC>("glMapBufferOES");
        p.unmapBuffer = lookUp<PFNGLUNMAPBUFFEROESPROC>("glUnmapBufferOES");
        p.discardFramebuffer = lookUp<PFNGLDISCARDFRAMEBUFFEREXTPROC>("glDiscardFramebufferEXT");
        return p;
    }();
    return loaded;
}

}  // namespace

void genVertexArrays(GLsizei n, GLuint* arrays) {
    if (procs().genVertexArrays) {
        procs().genVertexArrays(n, arrays);
    } else {
        // Name 0 is GL's default vertex array, so callers get a defined value instead of whatever
        // the array held before.
        for (GLsizei i = 0; i < n; ++i) arrays[i] = 0;
    }
}

void bindVertexArray(GLuint array) {
    if (procs().bindVertexArray) procs().bindVertexArray(array);
}

void deleteVertexArrays(GLsizei n, const GLuint* arrays) {
    if (procs().deleteVertexArrays) procs().deleteVertexArrays(n, arrays);
}

void* mapBuffer(GLenum target, GLenum access) {
    return procs().mapBuffer ? procs().mapBuffer(target, access) : nullptr;
}

GLboolean unmapBuffer(GLenum target) {
    // GL also returns GL_FALSE when a buffer's contents were lost while mapped, so the result
    // alone does not tell the two cases apart.
    return procs().unmapBuffer ? procs().unmapBuffer(target) : GL_FALSE;
}

void discardFramebuffer(GLenum target, GLsizei count, const GLenum* attachments) {
    if (procs().discardFramebuffer) procs().discardFramebuffer(target, count, attachments);
}

bool hasVertexArrays() {
    // This shows only that addresses were found. EGL may return one for a function the context
    // does not support; the extension string settles that.
    return procs().genVertexArrays && procs().bindVertexArray && procs().deleteVertexArrays;
}
bool hasMapBuffer() { return procs().mapBuffer && procs().unmapBuffer; }
bool hasDiscardFramebuffer() { return procs().discardFramebuffer != nullptr; }

}  // namespace wren::glext
