#include "wren/renderer/Renderer.h"

#include "wren/base/Director.h"
#include "wren/renderer/BatchCommand.h"
#include "wren/renderer/CustomCommand.h"
#include "wren/renderer/GLExtensions.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/GroupCommand.h"
#include "wren/renderer/MeshCommand.h"
#include "wren/renderer/QuadBuffers.h"
#include "wren/renderer/QuadCommand.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace wren {

namespace {

bool compareRenderCommand(RenderCommand* a, RenderCommand* b) { return a->getGlobalOrder() < b->getGlobalOrder(); }

// Puts quads through a model-view matrix; the colours and texture coordinates go along.
class QuadPlacer {
public:
#if defined(__SSE2__)
    explicit QuadPlacer(const Mat4& modelView)
        : c0_(_mm_loadu_ps(modelView.m)),
          c1_(_mm_loadu_ps(modelView.m + 4)),
          c2_(_mm_loadu_ps(modelView.m + 8)),
          c3_(_mm_loadu_ps(modelView.m + 12)) {}
#else
    explicit QuadPlacer(const Mat4& modelView) : m_(modelView.m) {}
#endif

    void operator()(const V3F_C4B_T2F_Quad& in, V3F_C4B_T2F_Quad& out) const {
        place(in.tl, out.tl);
        place(in.bl, out.bl);
        place(in.tr, out.tr);
        place(in.br, out.br);
    }

private:
#if defined(__SSE2__)
    // The three rows at once, one lane each: every lane adds its products in the order
    // the scalar form below does, so the positions are the same to the bit.
    void place(const V3F_C4B_T2F& in, V3F_C4B_T2F& out) const {
        // x, y, z and the colour's four bytes: the colour rides along in the last lane.
        const __m128 head = _mm_loadu_ps(reinterpret_cast<const float*>(&in));
        const Vec3& v = in.vertices;
        const __m128 p = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0_, _mm_set1_ps(v.x)), _mm_mul_ps(c1_, _mm_set1_ps(v.y))),
                                               _mm_mul_ps(c2_, _mm_set1_ps(v.z))),
                                    c3_);
        const __m128 zColour = _mm_shuffle_ps(p, head, _MM_SHUFFLE(3, 3, 2, 2));
        const Tex2F texCoords = in.texCoords;
        _mm_storeu_ps(reinterpret_cast<float*>(&out), _mm_shuffle_ps(p, zColour, _MM_SHUFFLE(2, 0, 1, 0)));
        out.texCoords = texCoords;
    }

    __m128 c0_, c1_, c2_, c3_;
#else
    void place(const V3F_C4B_T2F& in, V3F_C4B_T2F& out) const {
        const float* m = m_;
        const Vec3& v = in.vertices;
        out.vertices = Vec3(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
        out.colors = in.colors;
        out.texCoords = in.texCoords;
    }

    const float* m_;
#endif
};

// Commands lie in their nodes, which need not lie in the order of the queue (nodes made
// at different times, a sorted run), where no hardware prefetcher follows them: the
// walk asks for a command's fields some places ahead, and at half that distance, once
// they have come, for a quad command's quads and matrix.
constexpr ssize_t kCommandAhead = 8;

inline void prefetchAhead(RenderCommand* const* commands, ssize_t k, ssize_t count) {
    if (k + kCommandAhead < count) __builtin_prefetch(commands[k + kCommandAhead]);
    if (k + kCommandAhead / 2 >= count) return;
    const RenderCommand* next = commands[k + kCommandAhead / 2];
    if (next && next->getType() == RenderCommand::Type::QUAD) {
        const auto* quad = static_cast<const QuadCommand*>(next);
        __builtin_prefetch(quad->getQuads());
        __builtin_prefetch(reinterpret_cast<const char*>(quad->getQuads()) + 64);
        __builtin_prefetch(&quad->getModelView());
    }
}

// Notes `count` quads of `command` in the list of runs to draw. A command of the last
// run's material joins that run, whose first command sets the material for all of it:
// one entry per run instead of one per sprite, which at tens of thousands of sprites
// was a megabyte written and read again every frame.
template <typename Runs>
inline void addToRun(Runs& runs, QuadCommand* command, ssize_t count) {
    const uint32_t materialID = command->getMaterialID();
    if (materialID != 0 && !runs.empty() && runs.back().materialID == materialID) {
        runs.back().count += count;
    } else {
        runs.push_back({command, count, materialID});
    }
}

}  // namespace

// ---- RenderQueue ----

ssize_t RenderQueue::size() const {
    return static_cast<ssize_t>(queueNegZ_.size() + queue0_.size() + queuePosZ_.size());
}

void RenderQueue::sort() {
    std::sort(queueNegZ_.begin(), queueNegZ_.end(), compareRenderCommand);
    std::sort(queuePosZ_.begin(), queuePosZ_.end(), compareRenderCommand);
    ++changes_;
}

RenderCommand* RenderQueue::operator[](ssize_t index) const {
    if (index < 0) return nullptr;
    auto i = static_cast<size_t>(index);
    if (i < queueNegZ_.size()) return queueNegZ_[i];
    i -= queueNegZ_.size();
    if (i < queue0_.size()) return queue0_[i];
    i -= queue0_.size();
    if (i < queuePosZ_.size()) return queuePosZ_[i];
    return nullptr;
}

RenderCommand* const* RenderQueue::commandsFrom(ssize_t index, ssize_t* count) const {
    *count = 0;
    if (index < 0) return nullptr;
    auto i = static_cast<size_t>(index);
    for (const std::vector<RenderCommand*>* run : {&queueNegZ_, &queue0_, &queuePosZ_}) {
        if (i < run->size()) {
            *count = static_cast<ssize_t>(run->size() - i);
            return run->data() + i;
        }
        i -= run->size();
    }
    return nullptr;
}

void RenderQueue::clear() {
    queueNegZ_.clear();
    queue0_.clear();
    queuePosZ_.clear();
    ++changes_;
}

// ---- Renderer ----

Renderer::Renderer()
    : quads_(new V3F_C4B_T2F_Quad[VBO_SIZE]), indices_(new GLushort[INDEX_VBO_SIZE]) {
    groupCommandManager_ = new GroupCommandManager();
    commandGroupStack_.push_back(0);
    renderGroups_.push_back(std::make_unique<RenderQueue>());
    batchedQuadCommands_.reserve(64);
    std::memset(static_cast<void*>(quads_.get()), 0, sizeof(V3F_C4B_T2F_Quad) * VBO_SIZE);
    std::memset(indices_.get(), 0, sizeof(GLushort) * INDEX_VBO_SIZE);
}

Renderer::~Renderer() {
    renderGroups_.clear();
    groupCommandManager_->release();
    groupCommandManager_ = nullptr;
    if (glViewAssigned_) {
        unmapQuads();
        glDeleteBuffers(2, buffersVBO_);
        if (quadVAO_) {
            glext::deleteVertexArrays(1, &quadVAO_);
            GL::bindVAO(0);
        }
    }
}

void Renderer::initGLView() {
    setupIndices();
    setupBuffer();
    glViewAssigned_ = true;
}

void Renderer::setupIndices() {
    quadbuffers::writeIndices(indices_.get(), VBO_SIZE);
}

void Renderer::setupBuffer() {
    if (quadbuffers::vaoEnabled()) {
        setupVBOAndVAO();
    } else {
        glGenBuffers(2, buffersVBO_);
        setupVBO();
    }
}

void Renderer::setupVBOAndVAO() {
    glext::genVertexArrays(1, &quadVAO_);
    GL::bindVAO(quadVAO_);

    glGenBuffers(2, buffersVBO_);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F_Quad) * VBO_SIZE, quads_.get(), GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    quadbuffers::setAttribPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, indices_.get(), GL_STATIC_DRAW);

    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::setupVBO() {
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F_Quad) * VBO_SIZE, quads_.get(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, indices_.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::addCommand(RenderCommand* command) {
    const int renderQueue = commandGroupStack_.back();
    if (!command || renderQueue < 0 || static_cast<size_t>(renderQueue) >= renderGroups_.size()) return;
    renderGroups_[static_cast<size_t>(renderQueue)]->push_back(command);
    if (command->getType() == RenderCommand::Type::QUAD) {
        pendingQuads_ += std::max<ssize_t>(static_cast<QuadCommand*>(command)->getQuadCount(), 0);
    }
}

void Renderer::pushGroup(int renderQueueID) { commandGroupStack_.push_back(renderQueueID); }

void Renderer::popGroup() {
    // The main queue stays at the bottom: an unmatched pop must not leave addCommand
    // without a queue.
    if (commandGroupStack_.size() > 1) commandGroupStack_.pop_back();
}

int Renderer::createRenderQueue() {
    renderGroups_.push_back(std::make_unique<RenderQueue>());
    return static_cast<int>(renderGroups_.size()) - 1;
}

void Renderer::render() {
    if (glViewAssigned_) {
        drawnBatches_ = 0;
        drawnVertices_ = 0;
        for (auto& queue : renderGroups_) queue->sort();
        visitRenderQueue(*renderGroups_[0]);
        flush();
    }
    clean();
}

void Renderer::visitRenderQueue(const RenderQueue& queue) {
    // The walk goes by place in the queue as it stands at each step, up to the size it
    // had at the start: code run by a command may queue more. The places are read a run
    // at a time, and read afresh whenever the queue changed.
    const ssize_t size = queue.size();
    ssize_t index = 0;
    while (index < size) {
        ssize_t count = 0;
        RenderCommand* const* commands = queue.commandsFrom(index, &count);
        if (!commands) break;
        count = std::min(count, size - index);
        const uint32_t changes = queue.changes();
        for (ssize_t k = 0; k < count; ++k) {
            prefetchAhead(commands, k, count);
            RenderCommand* command = commands[k];
            ++index;
            if (command) visitCommand(command);
            if (queue.changes() != changes) break;
        }
    }
}

void Renderer::visitCommand(RenderCommand* command) {
    switch (command->getType()) {
        case RenderCommand::Type::QUAD:
            processQuadCommand(static_cast<QuadCommand*>(command));
            break;
        case RenderCommand::Type::CUSTOM:
            flush();
            static_cast<CustomCommand*>(command)->execute();
            break;
        case RenderCommand::Type::BATCH:
            flush();
            static_cast<BatchCommand*>(command)->execute();
            break;
        case RenderCommand::Type::GROUP: {
            flush();
            const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
            if (id >= 0 && static_cast<size_t>(id) < renderGroups_.size()) {
                visitRenderQueue(*renderGroups_[static_cast<size_t>(id)]);
            }
            break;
        }
        case RenderCommand::Type::MESH: {
            auto* mesh = static_cast<MeshCommand*>(command);
            drawBatchedQuads();
            lastMaterialID_ = 0;
            if (lastBatchedMeshCommand_ && lastBatchedMeshCommand_->getMaterialID() == mesh->getMaterialID()) {
                mesh->batchDraw();
            } else {
                if (lastBatchedMeshCommand_) lastBatchedMeshCommand_->postBatchDraw();
                mesh->preBatchDraw();
                mesh->batchDraw();
                lastBatchedMeshCommand_ = mesh;
            }
            break;
        }
        default:
            break;
    }
}

void Renderer::processQuadCommand(QuadCommand* command) {
    if (lastBatchedMeshCommand_) {
        lastBatchedMeshCommand_->postBatchDraw();
        lastBatchedMeshCommand_ = nullptr;
    }
    const ssize_t total = command->getQuadCount();
    if (total <= 0 || !command->getQuads()) return;
    if (numQuads_ + total > quadCapacity()) drawBatchedQuads();

    const Mat4& modelView = command->getModelView();
    // The translation first: a sprite's matrix, which is seldom the identity, is told
    // apart by its first bytes compared.
    const bool identity = std::memcmp(modelView.m + 12, Mat4::IDENTITY.m + 12, 3 * sizeof(float)) == 0 &&
                          std::memcmp(modelView.m, Mat4::IDENTITY.m, sizeof(modelView.m)) == 0;

    // One quad (a sprite) with room for it: the loop below for a single part, with
    // neither its bookkeeping nor a call for the placing.
    if (total == 1) {
        V3F_C4B_T2F_Quad* buffer = mappedQuads_ ? mappedQuads_ : quadBuffer(1);
        if (numQuads_ < quadCapacity()) {
            addToRun(batchedQuadCommands_, command, 1);
            V3F_C4B_T2F_Quad& destination = buffer[numQuads_];
            if (identity) {
                std::memcpy(static_cast<void*>(&destination), command->getQuads(), sizeof(V3F_C4B_T2F_Quad));
            } else {
                const QuadPlacer place(modelView);
                place(*command->getQuads(), destination);
            }
            ++numQuads_;
            pendingQuads_ = std::max<ssize_t>(pendingQuads_ - 1, 0);
            return;
        }
    }

    // A command larger than the whole buffer (a particle system with a big pool) is
    // buffered and drawn in parts instead of overrunning the buffer.
    ssize_t done = 0;
    while (done < total) {
        V3F_C4B_T2F_Quad* buffer = quadBuffer(total - done);
        if (numQuads_ == quadCapacity()) {
            drawBatchedQuads();
            continue;
        }
        const ssize_t part = std::min<ssize_t>(total - done, quadCapacity() - numQuads_);
        addToRun(batchedQuadCommands_, command, part);
        V3F_C4B_T2F_Quad* destination = buffer + numQuads_;
        const V3F_C4B_T2F_Quad* source = command->getQuads() + done;
        if (identity) {
            // Quads already in world coordinates (labels, particles) are copied as they are.
            std::memcpy(static_cast<void*>(destination), source, sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(part));
        } else {
            writeInWorldCoordinates(source, destination, part, modelView);
        }
        numQuads_ += static_cast<int>(part);
        done += part;
        pendingQuads_ = std::max<ssize_t>(pendingQuads_ - part, 0);
    }
}

V3F_C4B_T2F_Quad* Renderer::quadBuffer(ssize_t wanted) {
    if (mappedQuads_) return mappedQuads_;
    // On the vertex-array-object path the quads go straight into the vertex buffer,
    // mapped at the first quad of a batch and unmapped when the batch is drawn; the
    // driver orphans the storage a draw may still be reading.
    if (numQuads_ == 0 && quadVAO_ != 0 && quadbuffers::vaoEnabled()) {
        // Storage for the quads still to come this frame, not for a whole buffer: a
        // frame of a thousand sprites need not have a megabyte cleared.
        const ssize_t capacity = std::clamp<ssize_t>(std::max(pendingQuads_, wanted), 1, VBO_SIZE);
        glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(capacity)),
                     nullptr, GL_DYNAMIC_DRAW);
        mappedQuads_ = static_cast<V3F_C4B_T2F_Quad*>(glext::mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (mappedQuads_) {
            mappedCapacity_ = capacity;
            return mappedQuads_;
        }
    }
    return quads_.get();
}

void Renderer::unmapQuads() {
    if (!mappedQuads_) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glext::unmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    mappedQuads_ = nullptr;
    mappedCapacity_ = 0;
}

void Renderer::writeInWorldCoordinates(const V3F_C4B_T2F_Quad* source, V3F_C4B_T2F_Quad* destination,
                                       ssize_t quantity, const Mat4& modelView) {
    const QuadPlacer place(modelView);
    for (ssize_t i = 0; i < quantity; ++i) place(source[i], destination[i]);
}

void Renderer::drawBatchedQuads() {
    if (numQuads_ <= 0 || batchedQuadCommands_.empty()) return;

    const auto bytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(numQuads_));
    // The path follows what the buffers were built for at initGLView.
    const bool useVAO = quadVAO_ != 0 && quadbuffers::vaoEnabled();
    if (useVAO) {
        if (mappedQuads_) {
            unmapQuads();
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
            // Re-specifying the storage lets the driver orphan the copy still in use.
            glBufferData(GL_ARRAY_BUFFER, bytes, quads_.get(), GL_DYNAMIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        GL::bindVAO(quadVAO_);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
        glBufferData(GL_ARRAY_BUFFER, bytes, quads_.get(), GL_DYNAMIC_DRAW);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        quadbuffers::setAttribPointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    }

    ssize_t start = 0;
    ssize_t pending = 0;
    auto drawPending = [&]() {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(pending * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const GLvoid*>(start * 6 * static_cast<ssize_t>(sizeof(GLushort))));
        ++drawnBatches_;
        drawnVertices_ += pending * 6;
        start += pending;
        pending = 0;
    };
    for (const BatchedQuads& batched : batchedQuadCommands_) {
        const uint32_t materialID = batched.materialID;
        if (materialID != lastMaterialID_ || materialID == 0) {
            if (pending > 0) drawPending();
            batched.command->useMaterial();
            lastMaterialID_ = materialID;
        }
        pending += batched.count;
    }
    if (pending > 0) drawPending();

    if (useVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    batchedQuadCommands_.clear();
    numQuads_ = 0;
}

void Renderer::flush() {
    drawBatchedQuads();
    lastMaterialID_ = 0;
    if (lastBatchedMeshCommand_) {
        lastBatchedMeshCommand_->postBatchDraw();
        lastBatchedMeshCommand_ = nullptr;
    }
}

void Renderer::clean() {
    unmapQuads();
    for (auto& queue : renderGroups_) queue->clear();
    batchedQuadCommands_.clear();
    numQuads_ = 0;
    pendingQuads_ = 0;
    lastMaterialID_ = 0;
    lastBatchedMeshCommand_ = nullptr;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
    const Size screen = Director::getInstance()->getWinSize();
    const float hw = screen.width / 2;
    const float hh = screen.height / 2;
    const float sx = size.width / 2;
    const float sy = size.height / 2;

    // The centre (sx, sy, 0, 1) through the matrix, without the terms that multiply the
    // exact 0 or 1: the same x and y, and no z or w, which the test does not read.
    const float* m = transform.m;
    const float cx = std::fabs(sx * m[0] + sy * m[4] + m[12] - hw);
    const float cy = std::fabs(sx * m[1] + sy * m[5] + m[13] - hh);

    const float wx = std::max(std::fabs(sx * m[0] + sy * m[4]), std::fabs(sx * m[0] - sy * m[4]));
    const float wy = std::max(std::fabs(sx * m[1] + sy * m[5]), std::fabs(sx * m[1] - sy * m[5]));
    return cx - wx < hw && cy - wy < hh;
}

}  // namespace wren
