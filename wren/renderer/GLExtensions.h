#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// Entry points of the ES 2 extensions the engine uses. They are looked up through
// EGL on first use; a missing entry point makes its wrapper do nothing (or return
// null), so callers must check the matching capability in the configuration first.
namespace wren::glext {

void genVertexArrays(GLsizei n, GLuint* arrays);
void bindVertexArray(GLuint array);
void deleteVertexArrays(GLsizei n, const GLuint* arrays);
void* mapBuffer(GLenum target, GLenum access);
GLboolean unmapBuffer(GLenum target);
void discardFramebuffer(GLenum target, GLsizei count, const GLenum* attachments);

bool hasVertexArrays();
bool hasMapBuffer();
bool hasDiscardFramebuffer();

}  // namespace wren::glext
