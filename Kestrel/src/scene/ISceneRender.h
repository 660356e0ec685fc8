#pragma once

#include <cstdint>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/Vector2F.h"

namespace wren {
class GLProgram;
}

namespace kestrel {

class ITextureSurface;

// Collects the scene's drawables into batches and draws them. A null program means
// the renderer's default one; a null or not yet uploaded texture draws untextured.
class ISceneRender {
public:
    virtual ~ISceneRender() = default;

    // `capacity` vertices for the vertex block the GL reads.
    virtual void init(uint32_t capacity) = 0;
    // `count` points with one texture coordinate each; strip 1 makes a triangle
    // strip, anything else a triangle list.
    virtual void drawTriangles(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs,
                               const ColorI& colour, int count, int strip, wren::GLProgram* program) = 0;
    // Corners 0 to 3 in order, as the triangles 0 2 3 and 0 1 2; `mode` is not used.
    virtual void drawQuad(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs,
                          const ColorI& colour, int mode, wren::GLProgram* program, float depth) = 0;
    // As drawQuad, one colour per corner.
    virtual void drawQuadEx(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs,
                            const ColorI* colours, int mode, wren::GLProgram* program, float depth) = 0;
    // Pairs of points as separate segments; an odd last point is dropped.
    virtual void drawLines(ITextureSurface* texture, const Vector2F* positions, const ColorI& colour, int count,
                           wren::GLProgram* program) = 0;
    virtual void flush() = 0;
};

}  // namespace kestrel
