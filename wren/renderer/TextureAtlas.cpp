/*
 * Keeps a CPU array of textured quads together with a matching index array, and draws runs of them
 * with one indexed GL call. Edits touch the CPU array and, where they alter its contents, raise a
 * dirty flag; the draw path makes the GL buffers on first use, uploads if the flag is set, then
 * draws through a vertex array object or by binding the attributes itself. Initialisation has to
 * come before edits and draws, and resizing reallocates both arrays, so quad pointers obtained
 * earlier go stale.
 */
#include "wren/renderer/TextureAtlas.h"

#include "wren/base/Director.h"
#include "wren/renderer/GLExtensions.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/QuadBuffers.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace wren {

TextureAtlas::~TextureAtlas() {
    std::free(quads_);
    std::free(indices_);
    if (buffersVBO_[0] || buffersVBO_[1]) glDeleteBuffers(2, buffersVBO_);
    if (VAOname_) {
        glext::deleteVertexArrays(1, &VAOname_);
        // Deleting a bound vertex array resets GL's binding to 0; binding 0 through the state
        // cache keeps the cache from holding the deleted name.
        GL::bindVAO(0);
    }
    if (texture_) texture_->release();
}

// A capacity of zero or less succeeds with null arrays. If either allocation fails, both arrays
// are freed and the texture reference taken here is given back.
bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity) {
    totalQuads_ = 0;
    capacity_ = capacity;
    texture_ = texture;
    if (texture_) texture_->retain();

    // A negative capacity must become 0 before the cast, or it would turn into a huge unsigned
    // size.
    const size_t count = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    quads_ = count ? static_cast<V3F_C4B_T2F_Quad*>(std::malloc(count * sizeof(V3F_C4B_T2F_Quad))) : nullptr;
    indices_ = count ? static_cast<GLushort*>(std::malloc(count * 6 * sizeof(GLushort))) : nullptr;

    if ((quads_ && indices_) || capacity <= 0) {
        if (quads_) std::memset(static_cast<void*>(quads_), 0, count * sizeof(V3F_C4B_T2F_Quad));
        if (indices_) std::memset(indices_, 0, count * 6 * sizeof(GLushort));
        setupIndices();
        // The GL buffers wait for the first draw: many atlases never draw (a scale-9
        // image's batch node only keeps its texture), and making them cost as much as
        // the rest of such an image.
        dirty_ = true;
        return true;
    }

    std::free(quads_);
    std::free(indices_);
    quads_ = nullptr;
    indices_ = nullptr;
    safeRelease(texture_);
    return false;
}

void TextureAtlas::setTexture(Texture2D* texture) { assignRetained(texture_, texture); }

// The flag is raised once per call and cleared by a draw, so writes through a pointer kept across
// a draw need another call here to be uploaded.
V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    dirty_ = true;
    return quads_;
}

void TextureAtlas::setupIndices() {
    quadbuffers::writeIndices(indices_, capacity_ > 0 ? static_cast<size_t>(capacity_) : 0);
}

void TextureAtlas::setupVBOandVAO() {
    glext::genVertexArrays(1, &VAOname_);
    GL::bindVAO(VAOname_);

    glGenBuffers(2, buffersVBO_);
    // The vertex buffer must stay bound until the attribute pointers are set, because each pointer
    // records the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * capacity_), quads_,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    quadbuffers::setAttribPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * capacity_ * 6), indices_,
                 GL_STATIC_DRAW);

    // The vertex array records the index buffer binding, so it is unbound first; clearing the
    // index buffer earlier would erase it from the vertex array.
    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureAtlas::mapBuffers() {
    // With no vertex array bound, the index buffer bindings below cannot alter one that another
    // drawer left current.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * capacity_), quads_,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * capacity_ * 6), indices_,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index) {
    // Writing past the end extends the total: index 7 with 3 quads gives 8, and slots 3 to 6 keep
    // whatever they held.
    totalQuads_ = std::max(index + 1, totalQuads_);
    quads_[index] = *quad;
    dirty_ = true;
}

// Needs a free slot, since the tail moves up by one. With 5 quads and index 2, slots 2 to 4 move
// to 3 to 5; the ranges overlap, hence memmove.
void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index) {
    const ssize_t oldTotal = totalQuads_;
    ++totalQuads_;
    const ssize_t remaining = oldTotal - index;
    if (remaining > 0) {
        std::memmove(static_cast<void*>(&quads_[index + 1]), &quads_[index],
                     sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(remaining));
    }
    quads_[index] = *quad;
    dirty_ = true;
}

// Closes the gap and keeps the order: with 5 quads and index 1, slots 2 to 4 move to 1 to 3.
// Removing the last quad moves nothing.
void TextureAtlas::removeQuadAtIndex(ssize_t index) {
    const ssize_t remaining = totalQuads_ - 1 - index;
    if (remaining > 0) {
        std::memmove(static_cast<void*>(&quads_[index]), &quads_[index + 1],
                     sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(remaining));
    }
    --totalQuads_;
    dirty_ = true;
}

void TextureAtlas::removeAllQuads() { totalQuads_ = 0; }

// Moves only the count; the slots it takes in must be filled separately, for instance through
// getQuads.
void TextureAtlas::increaseTotalQuadsWith(ssize_t amount) { totalQuads_ += amount; }

// Shrinking drops the quads beyond the new capacity. When memory runs out the atlas ends up empty
// with capacity 0, and the old quads are lost.
bool TextureAtlas::resizeCapacity(ssize_t newCapacity) {
    if (newCapacity == capacity_) return true;
    const ssize_t oldCapacity = capacity_;
    totalQuads_ = std::min(totalQuads_, newCapacity);
    capacity_ = newCapacity;

    const size_t count = newCapacity > 0 ? static_cast<size_t>(newCapacity) : 0;
    auto* newQuads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(quads_, count * sizeof(V3F_C4B_T2F_Quad)));
    // A failed realloc leaves the old block allocated, so the old pointer is kept for the cleanup
    // below; for a count of 0 a null result is no failure.
    if (newQuads || count == 0) quads_ = newQuads;
    auto* newIndices = static_cast<GLushort*>(std::realloc(indices_, count * 6 * sizeof(GLushort)));
    if (newIndices || count == 0) indices_ = newIndices;

    if (count > 0 && (!newQuads || !newIndices)) {
        // Either realloc may have succeeded alone, so each array is freed through whichever
        // pointer is still live.
        std::free(newQuads ? newQuads : quads_);
        std::free(newIndices ? newIndices : indices_);
        quads_ = nullptr;
        indices_ = nullptr;
        totalQuads_ = 0;
        capacity_ = 0;
        return false;
    }

    if (newCapacity > oldCapacity) {
        // Only the added slots are cleared: growing from 4 to 10 zeroes 6 quads from slot 4 and 36
        // indices from index 24.
        const auto grown = static_cast<size_t>(newCapacity - std::max<ssize_t>(oldCapacity, 0));
        const size_t from = static_cast<size_t>(std::max<ssize_t>(oldCapacity, 0));
        std::memset(static_cast<void*>(quads_ + from), 0, grown * sizeof(V3F_C4B_T2F_Quad));
        std::memset(indices_ + from * 6, 0, grown * 6 * sizeof(GLushort));
    }

    setupIndices();
    // Before the first draw there are no buffers to resize; that draw will create them at the new
    // capacity.
    if (buffersVBO_[0] || buffersVBO_[1]) mapBuffers();
    dirty_ = true;
    return true;
}

void TextureAtlas::drawQuads() { drawNumberOfQuads(totalQuads_, 0); }

void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start) {
    if (numberOfQuads == 0) return;
    if (!buffersVBO_[0] && !buffersVBO_[1]) {
        if (quadbuffers::vaoEnabled()) {
            setupVBOandVAO();
        } else {
            glGenBuffers(2, buffersVBO_);
            mapBuffers();
        }
    }
    GL::bindTexture2D(texture_ ? texture_->getName() : 0);

    // The offset into the index buffer is in bytes, six two-byte indices per quad: a start of 3
    // gives 36.
    const auto byteOffset = reinterpret_cast<const GLvoid*>(start * 6 * static_cast<ssize_t>(sizeof(GLushort)));
    // The path follows what the buffers were built for.
    if (VAOname_ && quadbuffers::vaoEnabled()) {
        if (dirty_) {
            // The upload replaces the whole storage, so it runs from quad 0 and not from the start
            // quad; the indices still count from the beginning of the array.
            const auto bytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * (start + numberOfQuads));
            glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
            // Re-specifying the storage lets the driver orphan the copy still in use; with
            // the quads given at once it copies them, where empty storage would first be
            // cleared and then copied into through a mapping.
            glBufferData(GL_ARRAY_BUFFER, bytes, quads_, GL_DYNAMIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            dirty_ = false;
        }
        GL::bindVAO(VAOname_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(numberOfQuads * 6), GL_UNSIGNED_SHORT, byteOffset);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
        if (dirty_) {
            // Here the storage keeps its size, and only the range about to be drawn is
            // overwritten.
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sizeof(V3F_C4B_T2F_Quad) * start),
                            static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * numberOfQuads), &quads_[start]);
            dirty_ = false;
        }
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        // Without a vertex array nothing remembers the attribute layout, so it is set again on
        // each draw while the vertex buffer is bound.
        quadbuffers::setAttribPointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(numberOfQuads * 6), GL_UNSIGNED_SHORT, byteOffset);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(numberOfQuads * 6);
}

std::string TextureAtlas::getDescription() const {
    return formatString("<TextureAtlas | totalQuads = %d>", static_cast<int>(totalQuads_));
}

}  // namespace wren
