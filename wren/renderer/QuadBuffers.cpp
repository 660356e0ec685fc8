/*
 * Lays out quads for GL: attribute pointers into interleaved vertices, and an index list that
 * makes two triangles of each four vertices.
 */
#include "wren/renderer/QuadBuffers.h"

#include "wren/base/Configuration.h"
#include "wren/renderer/VertexTypes.h"

namespace wren::quadbuffers {

bool vaoEnabled() { return Configuration::getInstance()->supportsShareableVAO(); }

void setAttribPointers() {
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE scales the colour bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));
}

void writeIndices(GLushort* indices, size_t quads) {
    for (size_t i = 0; i < quads; ++i) {
        // Quad 1 starts at vertex 4 and gets 4, 5, 6, 7, 6, 5. A GLushort ends at vertex 65535, so
        // at most 16384 quads can be indexed.
        const auto v = static_cast<GLushort>(i * 4);
        GLushort* index = &indices[i * 6];
        index[0] = v;
        index[1] = static_cast<GLushort>(v + 1);
        index[2] = static_cast<GLushort>(v + 2);
        index[3] = static_cast<GLushort>(v + 3);
        index[4] = static_cast<GLushort>(v + 2);
        index[5] = static_cast<GLushort>(v + 1);
    }
}

}  // namespace wren::quadbuffers
