/*
 * Turns draw requests into vertices in one growing array, grouped in batches that are drawn in the
 * order of submission. The draw methods all go through append, which extends the last batch or
 * opens a new one; flush then copies the vertices to the block the GL reads and issues one call
 * per batch. Drawing leaves the batches in place, so the same picture can be drawn again without a
 * new copy until append or reset clears the uploaded mark. init has to come first, because it
 * fetches the programs that append and drawBatches fall back on.
 */
#include "Kestrel/src/scene/WrenRender.h"

#include <cstring>

#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLStateCache.h"

namespace kestrel {
namespace {

void fill(WrenRender::Vertex& v, const Vector2F& p, const Vector2F& uv, float z, const uint8_t rgba[4]) {
    v.x = p.x;
    v.y = p.y;
    v.z = z;
    v.u = uv.x;
    v.v = uv.y;
    v.r = rgba[0];
    v.g = rgba[1];
    v.b = rgba[2];
    v.a = rgba[3];
}

}  // namespace

WrenRender::WrenRender(ISceneManager* sceneManager) : sceneManager_(sceneManager) {}

WrenRender::~WrenRender() = default;

void WrenRender::init(uint32_t capacity) {
    wren::GLProgramCache* cache = wren::GLProgramCache::getInstance();
    defaultProgram_ = cache->getGLProgram(wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR);
    alphaProgram_ = cache->getGLProgram(wren::GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR_ALPHA);
    // Grown by the first frames to what they draw: of the scene manager's 33 renders
    // most draw little or nothing, and 4096 vertices each were 3 MiB touched at start.
    vertices_.clear();
    // Reserving leaves the size at zero; append resizes the array as vertices arrive.
    vertices_.reserve(capacity);
    used_ = 0;
    // If the memory is refused here the capacity stays as it was, and uploadVertices asks again
    // once the vertices do not fit.
    buffer_.allocate(capacity);
    uploaded_ = false;
}

void WrenRender::reset() {
    // The vertex array keeps its size, and later submissions overwrite it from index 0.
    used_ = 0;
    batches_.clear();
    uploaded_ = false;
}

// Makes room for `count` vertices and returns the first for the caller to fill. The pointer holds
// only until the next append, whose resize may move the array.
WrenRender::Vertex* WrenRender::append(ITextureSurface* texture, GLenum mode, wren::GLProgram* program,
                                       uint32_t count) {
    // Replaced before the comparison, so a null program and an explicit default one share a batch.
    if (!program) program = defaultProgram_;
    // Only the last batch is a candidate, since joining an earlier one would change the drawing
    // order. Quads with textures A, A, B, A give batches of 12, 6 and 6 vertices.
    if (batches_.empty() || batches_.back().first.texture.get() != texture || batches_.back().first.mode != mode ||
        batches_.back().first.program != program) {
        TextureUnit unit;
        unit.texture = texture;
        unit.mode = mode;
        unit.program = program;
        batches_.emplace_back(std::move(unit), 0u);
    }
    batches_.back().second += count;
    // The array can already be longer than `used_` after a reset, so it grows only when the new
    // end passes its size.
    if (used_ + count > vertices_.size()) vertices_.resize(size_t(used_) + count);
    Vertex* first = &vertices_[used_];
    used_ += count;
    uploaded_ = false;
    return first;
}

void WrenRender::drawTriangles(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs,
                               const ColorI& colour, int count, int strip, wren::GLProgram* program) {
    // The count must be positive before the cast below, which would turn a negative one into a
    // huge unsigned number.
    if (count <= 0 || !positions || !uvs) return;
    Vertex* v = append(texture, strip == 1 ? GL_TRIANGLE_STRIP : GL_TRIANGLES, program, uint32_t(count));
    for (int i = 0; i < count; ++i) fill(v[i], positions[i], uvs[i], 0.0f, colour.GetPtr());
}

void WrenRender::drawQuad(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs,
                          const ColorI& colour, int, wren::GLProgram* program, float depth) {
    if (!positions || !uvs) return;
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must come in
    // order around the quad. Plain triangles let neighbouring quads join one batch.
    static constexpr int kCorners[6] = {0, 2, 3, 0, 1, 2};
    Vertex* v = append(texture, GL_TRIANGLES, program, 6);
    for (int i = 0; i < 6; ++i) fill(v[i], positions[kCorners[i]], uvs[kCorners[i]], depth, colour.GetPtr());
}

void WrenRender::drawQuadEx(ITextureSurface* texture, const Vector2F* positions, const Vector2F* uvs,
                            const ColorI* colours, int, wren::GLProgram* program, float depth) {
    if (!positions || !uvs || !colours) return;
    static constexpr int kCorners[6] = {0, 2, 3, 0, 1, 2};
    Vertex* v = append(texture, GL_TRIANGLES, program, 6);
    for (int i = 0; i < 6; ++i) {
        // Corner colours arrive with their alpha byte last and are stored with it first.
        const uint8_t* c = colours[kCorners[i]].GetPtr();
        const uint8_t rotated[4] = {c[3], c[0], c[1], c[2]};
        fill(v[i], positions[kCorners[i]], uvs[kCorners[i]], depth, rotated);
    }
}

void WrenRender::drawLines(ITextureSurface* texture, const Vector2F* positions, const ColorI& colour, int count,
                           wren::GLProgram* program) {
    // Each line takes two points, so an unpaired last one is dropped: 5 points draw two lines, and
    // 1 point draws nothing.
    if (count % 2 != 0) --count;
    if (count < 2 || !positions) return;
    Vertex* v = append(texture, GL_LINES, program, uint32_t(count));
    const Vector2F origin;
    for (int i = 0; i < count; ++i) fill(v[i], positions[i], origin, 0.0f, colour.GetPtr());
}

bool WrenRender::uploadVertices() {
    if (uploaded_) return true;
    if (used_ > buffer_.capacity()) {
        // Rounds the shortfall up to whole steps: with capacity 256 and 600 vertices used, 344 are
        // short, (344 + 255) / 256 is 2, and the block grows to 768. The test above keeps the
        // subtraction from wrapping.
        const uint32_t steps = (used_ - buffer_.capacity() + kGrowStep - 1) / kGrowStep;
        if (!buffer_.allocate(buffer_.capacity() + steps * kGrowStep)) return false;
    }
    // The test avoids handing memcpy a null pointer when nothing was submitted.
    if (used_ > 0) std::memcpy(buffer_.data(), vertices_.data(), size_t(used_) * sizeof(Vertex));
    uploaded_ = true;
    return true;
}

void WrenRender::flush() {
    // Cleared before the camera test, so a frame without a camera counts zero calls.
    drawCalls_ = 0;
    ISceneCamera* camera = sceneManager_ ? sceneManager_->getCamera() : nullptr;
    // The camera gives every program its matrix: without one there is nothing to see.
    if (!camera) return;
    wren::Director* director = wren::Director::getInstance();
    // Read before getViewProjection can rewrite the director's matrices, and set again at the end
    // even when the upload failed.
    const wren::Director::Projection projection = director->getProjection();
    if (uploadVertices()) {
        wren::GL::blendFunc(blendSource_, blendDestination_);
        drawBatches(camera->getViewProjection(), true);
    }
    director->setProjection(projection);
}

bool WrenRender::coversBeneath(const TextureUnit& unit, uint32_t first, uint32_t count) const {
    // The premultiplied blend adds the source to what lies beneath times one minus alpha. At alpha
    // 1 that second term is zero, so GL_ZERO gives the same pixel, but only with a source factor
    // of GL_ONE and a shader known to keep the alpha.
    if (blendSource_ != GL_ONE || unit.program != defaultProgram_ || !unit.texture || !unit.texture->isOpaque() ||
        unit.texture->getTextureId() == 0 || (unit.mode != GL_TRIANGLES && unit.mode != GL_TRIANGLE_STRIP)) {
        return false;
    }
    // Alpha is interpolated between vertices, so a single one at 0xFE is enough to keep the
    // blending.
    for (uint32_t i = first; i < first + count; ++i) {
        if (vertices_[i].a != 0xFF) return false;
    }
    return true;
}

void WrenRender::drawBatches(const wren::Mat4& mvp, bool ownBlend) {
    // Forces the first batch with a program to bind it and receive this call's matrix, whatever
    // was in use before.
    currentProgram_ = nullptr;
    // The vertices are read from client memory, not from a buffer object.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const uint8_t* block = buffer_.data();
    uint32_t first = 0;
    for (Batch& batch : batches_) {
        TextureUnit& unit = batch.first;
        const uint32_t count = batch.second;
        const GLuint textureId = unit.texture ? unit.texture->getTextureId() : 0;
        // Done before the program is bound and before coversBeneath runs, which then refuses the
        // batch because its program is no longer the default. The change is stored in the batch
        // and holds for later frames.
        if (unit.texture && unit.texture->isDoubleHeight() && unit.program == defaultProgram_) {
            unit.program = alphaProgram_;
        }
        if (unit.program && unit.program != currentProgram_) {
            currentProgram_ = unit.program;
            currentProgram_->use();
            currentProgram_->setUniformsForBuiltinsMVP(mvp);
        }
        // The attribute pointers start at the batch itself, so glDrawArrays begins at 0. After a
        // batch of 12 vertices the next starts 12 × 24 = 288 bytes in.
        const uint8_t* at = block + size_t(first) * sizeof(Vertex);
        // An opaque picture drawn at full opacity replaces what lies beneath: with the
        // premultiplied blend the result is the same, and without it the rasteriser
        // neither reads the screen back nor keeps what the picture covers.
        if (ownBlend) {
            wren::GL::blendFunc(blendSource_, coversBeneath(unit, first, count) ? GL_ZERO : blendDestination_);
        }
        if (textureId != 0) {
            wren::GL::bindTexture2D(textureId);
            wren::GL::enableVertexAttribs(wren::GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
            glVertexAttribPointer(wren::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  at + offsetof(Vertex, u));
        } else {
            wren::GL::bindTexture2D(0);
            // Texture coordinates stay disabled here, as no pointer is set for them in this
            // branch.
            wren::GL::enableVertexAttribs(wren::GL::VERTEX_ATTRIB_FLAG_POSITION | wren::GL::VERTEX_ATTRIB_FLAG_COLOR);
        }
        glVertexAttribPointer(wren::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              at + offsetof(Vertex, x));
        // GL_TRUE scales the bytes from 0..255 to 0..1 for the shader.
        glVertexAttribPointer(wren::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              at + offsetof(Vertex, r));
        if (unit.mode == GL_LINES) glLineWidth(kLineWidth);
        glDrawArrays(unit.mode, 0, static_cast<GLsizei>(count));
        ++drawCalls_;
        // Must advance by the full batch count, since batches hold no start index of their own.
        first += count;
    }
}

}  // namespace kestrel
