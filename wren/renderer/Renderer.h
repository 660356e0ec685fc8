#pragma once

#include "wren/math/Geometry.h"
#include "wren/math/Mat4.h"
#include "wren/renderer/RenderCommand.h"
#include "wren/renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace wren {

class GroupCommandManager;
class MeshCommand;
class QuadCommand;

// The commands of one queue, in three runs by sign of their global order. Only the
// negative and positive runs are sorted; the zero run keeps arrival order.
class RenderQueue {
public:
    void push_back(RenderCommand* command) {
        const float z = command->getGlobalOrder();
        (z < 0 ? queueNegZ_ : z > 0 ? queuePosZ_ : queue0_).push_back(command);
        ++changes_;
    }
    ssize_t size() const;
    void sort();
    // Negative run first, then zero, then positive; null past the end.
    RenderCommand* operator[](ssize_t index) const;
    // The commands from `index` on that lie together in one run: their first, and their
    // number in `count`; null past the end. Valid until the queue next changes.
    RenderCommand* const* commandsFrom(ssize_t index, ssize_t* count) const;
    // Counts every change to the queue, so that a walk can tell that code it ran (a
    // custom command, a uniform callback) queued or cleared commands under it.
    uint32_t changes() const { return changes_; }
    void clear();

private:
    std::vector<RenderCommand*> queueNegZ_;
    std::vector<RenderCommand*> queue0_;
    std::vector<RenderCommand*> queuePosZ_;
    uint32_t changes_ = 0;
};

// Turns one frame of queued render commands into GL calls: sorts the queues by
// global order and draws consecutive quads of one material with a single call.
class Renderer {
public:
    // Quads whose six 16-bit indices still fit: 10922 x 6 = 65532.
    static constexpr int VBO_SIZE = 10922;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds the index array and GL buffers; needs a current context.
    void initGLView();

    void addCommand(RenderCommand* command);
    void pushGroup(int renderQueueID);
    void popGroup();
    int createRenderQueue();

    // Draws and then empties every queue; without a GL view it only empties them.
    void render();
    // Empties every queue and the batching state without drawing.
    void clean();

    bool checkVisibility(const Mat4& transform, const Size& size);

    GroupCommandManager* getGroupCommandManager() const { return groupCommandManager_; }

    // Statistics of the last render; nodes and atlases that draw by themselves add to them.
    ssize_t getDrawnBatches() const { return drawnBatches_; }
    ssize_t getDrawnVertices() const { return drawnVertices_; }
    void addDrawnBatches(ssize_t number) { drawnBatches_ += number; }
    void addDrawnVertices(ssize_t number) { drawnVertices_ += number; }

    bool isGLViewAssigned() const { return glViewAssigned_; }

protected:
    void setupIndices();
    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();
    void visitRenderQueue(const RenderQueue& queue);
    void visitCommand(RenderCommand* command);
    void processQuadCommand(QuadCommand* command);
    void drawBatchedQuads();
    void flush();
    // Where the next quads of the batch go: the mapped vertex buffer, or the quads array;
    // a buffer mapped now holds at least `wanted` quads, where the buffer's size allows.
    V3F_C4B_T2F_Quad* quadBuffer(ssize_t wanted);
    // How many quads the buffer that quadBuffer hands out holds.
    ssize_t quadCapacity() const { return mappedQuads_ ? mappedCapacity_ : VBO_SIZE; }
    void unmapQuads();
    static void writeInWorldCoordinates(const V3F_C4B_T2F_Quad* source, V3F_C4B_T2F_Quad* destination,
                                        ssize_t quantity, const Mat4& modelView);

    // A run of quads in the buffer that came from one command (a large command may
    // be spread over several buffer fills). The material is read while the command is
    // at hand, so that drawing the batch need not visit every command again.
    struct BatchedQuads {
        QuadCommand* command;
        ssize_t count;
        uint32_t materialID;
    };

    // The queue new commands go to is the last; a vector, as a deque took more work for
    // every command queued.
    std::vector<int> commandGroupStack_;
    // Each queue stays where it is while more are made: code run by a command during the
    // render may make one (a group set up then), under the walk of the queue it ran from.
    std::vector<std::unique_ptr<RenderQueue>> renderGroups_;
    uint32_t lastMaterialID_ = 0;
    MeshCommand* lastBatchedMeshCommand_ = nullptr;
    std::vector<BatchedQuads> batchedQuadCommands_;
    std::unique_ptr<V3F_C4B_T2F_Quad[]> quads_;
    V3F_C4B_T2F_Quad* mappedQuads_ = nullptr;  // the vertex buffer while a batch fills it
    ssize_t mappedCapacity_ = 0;                // its size in quads
    // Quads of the commands queued this frame that are not in a buffer yet: the vertex
    // buffer is mapped for as many (the driver clears all the storage it is given).
    ssize_t pendingQuads_ = 0;
    std::unique_ptr<GLushort[]> indices_;
    GLuint quadVAO_ = 0;
    GLuint buffersVBO_[2] = {0, 0};  // vertex buffer, index buffer
    int numQuads_ = 0;
    bool glViewAssigned_ = false;
    ssize_t drawnBatches_ = 0;
    ssize_t drawnVertices_ = 0;
    GroupCommandManager* groupCommandManager_ = nullptr;
};

}  // namespace wren
