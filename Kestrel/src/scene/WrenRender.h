#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/scene/ISceneRender.h"
#include "Kestrel/src/scene/ITextureSurface.h"
#include "Kestrel/src/scene/VertexBuffer.h"
#include "wren/base/Director.h"
#include "wren/math/Mat4.h"

namespace kestrel {

class ISceneManager;

// The scene's main renderer. Submissions during a scene update collect into batches
// of one texture, primitive and program; the director's render hook draws the same
// batches every frame until the next update, under everything the engine draws.
class WrenRender : public ISceneRender, public wren::ICustomRender {
public:
    struct Vertex {
        float x, y, z;
        float u, v;
        uint8_t r, g, b, a;
    };
    static_assert(sizeof(Vertex) == 24, "the GL reads 24-byte vertices");

    struct TextureUnit {
        ref_ptr<ITextureSurface> texture;
        GLenum mode = GL_TRIANGLES;
        wren::GLProgram* program = nullptr;
    };
    using Batch = std::pair<TextureUnit, uint32_t>;

    static constexpr uint32_t kGrowStep = 256;
    static constexpr float kLineWidth = 4.0f;

    explicit WrenRender(ISceneManager* sceneManager = nullptr);
    ~WrenRender() override;

    void init(uint32_t capacity) override;
    void drawTriangles(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs,
                       const ColorI& colour, int count, int strip, wren::GLProgram* program) override;
    void drawQuad(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs, const ColorI& colour,
                  int mode, wren::GLProgram* program, float depth) override;
    void drawQuadEx(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs,
                    const ColorI* colours, int mode, wren::GLProgram* program, float depth) override;
    void drawLines(ITextureSurface* texture, const Vector2F* positions, const ColorI& colour, int count,
                   wren::GLProgram* program) override;
    // Draws the batches with the scene camera's matrix; nothing without a camera.
    void flush() override;
    void render() override { flush(); }

    // Drops the batches (and their textures); the vertex storage is kept.
    void reset();

    void setSceneManager(ISceneManager* manager) { sceneManager_ = manager; }
    ISceneManager* sceneManager() const { return sceneManager_; }

    const std::vector<Batch>& batches() const { return batches_; }
    uint32_t usedVertices() const { return used_; }
    const Vertex& vertexAt(uint32_t i) const { return vertices_[i]; }
    uint32_t blockCapacity() const { return buffer_.capacity(); }
    uint32_t drawCalls() const { return drawCalls_; }
    wren::GLProgram* defaultProgram() const { return defaultProgram_; }
    wren::GLProgram* alphaProgram() const { return alphaProgram_; }

protected:
    // Copies the vertices to the block when they changed; false when it cannot grow.
    bool uploadVertices();
    // Draws every batch; a newly current program gets `mvp`. With `ownBlend` the render's
    // blending is set for each batch (an opaque one covers without blending); without,
    // the blending in force is kept.
    void drawBatches(const wren::Mat4& mvp, bool ownBlend = false);

private:
    Vertex* append(ITextureSurface* texture, GLenum mode, wren::GLProgram* program, uint32_t count);
    // The batch draws an opaque picture at full opacity with the plain program.
    bool coversBeneath(const TextureUnit& unit, uint32_t first, uint32_t count) const;

    bool uploaded_ = false;
    std::vector<Batch> batches_;
    std::vector<Vertex> vertices_;
    uint32_t used_ = 0;
    VertexBuffer buffer_{sizeof(Vertex)};
    ISceneManager* sceneManager_;
    GLenum blendSource_ = GL_ONE;
    GLenum blendDestination_ = GL_ONE_MINUS_SRC_ALPHA;
    wren::GLProgram* defaultProgram_ = nullptr;
    wren::GLProgram* alphaProgram_ = nullptr;
    wren::GLProgram* currentProgram_ = nullptr;
    uint32_t drawCalls_ = 0;
};

}  // namespace kestrel
