#pragma once

#include <GLES2/gl2.h>

#include <cstddef>

// What the renderer's own quad batch and the texture atlases both need to feed quads of
// V3F_C4B_T2F vertices to GL.
namespace wren::quadbuffers {

// Whether quads go through a vertex array object (the device can share them) or have
// their attribute pointers set at every draw.
bool vaoEnabled();

// Points attributes 0, 1 and 2 (position, colour, texture coordinates) at the
// V3F_C4B_T2F vertices of the bound array buffer.
void setAttribPointers();

// Two triangles per quad, (0, 1, 2) and (3, 2, 1) of its four vertices, for `quads` quads.
void writeIndices(GLushort* indices, size_t quads);

}  // namespace wren::quadbuffers
