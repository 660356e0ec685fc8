/*
 * Turns convex polygons into triangles in a CPU array, copies that array to a GL buffer and draws
 * it with one glDrawArrays call. drawPolygon and clear change only the array and mark it dirty;
 * draw queues a command whose callback, onDraw, uploads a dirty array and then draws. init has to
 * come first, since it creates the GL objects and the first allocation. Because the upload waits
 * for the callback, shapes added between draw and the callback still appear.
 */
#include "wren/nodes/DrawNode.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "wren/base/Configuration.h"
#include "wren/base/Director.h"
#include "wren/renderer/GLExtensions.h"
#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"

namespace wren {

namespace {

constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);

bool vaoSupported() { return Configuration::getInstance()->supportsShareableVAO(); }

// A quarter turn counter-clockwise: (1, 0) becomes (0, 1). The result lies to the left of an edge,
// which is outside the polygon when its vertices run clockwise with y up.
Vec2 perpendicular(const Vec2& v) { return Vec2(-v.y, v.x); }

V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Vec2& texCoords) {
    return V2F_C4B_T2F{position, color, Tex2F{texCoords.x, texCoords.y}};
}

}  // namespace

DrawNode* DrawNode::create() {
    auto* node = new DrawNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

DrawNode::~DrawNode() {
    std::free(buffer_);
    buffer_ = nullptr;
    if (vbo_) glDeleteBuffers(1, &vbo_);
    vbo_ = 0;
    if (vao_) {
        glext::deleteVertexArrays(1, &vao_);
        GL::bindVAO(0);
    }
    vao_ = 0;
}

// The offsets are 0, 8 and 12 in the 20-byte vertex. GL stores the buffer bound to GL_ARRAY_BUFFER
// with each pointer, so vbo_ must be bound before this is called.
void DrawNode::describeAttributes() {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V2F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V2F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V2F_C4B_T2F, texCoords)));
}

bool DrawNode::init() {
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgramCache::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    ensureCapacity(512);

    if (vaoSupported()) {
        glext::genVertexArrays(1, &vao_);
        GL::bindVAO(vao_);
    }
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * bufferCapacity_, buffer_, GL_STREAM_DRAW);
    if (vao_) {
        // Recorded in the vertex array object, not in the shared state.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    } else {
        // Through the state cache, so that later drawing knows what is enabled.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    }
    describeAttributes();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (vao_) GL::bindVAO(0);

    dirty_ = true;
    return true;
}

bool DrawNode::ensureCapacity(int count) {
    if (bufferCount_ + count <= bufferCapacity_) return true;
    // At least doubles the capacity: with 500 of 512 used, 30 more give 1024. A larger request is
    // added whole, so 2000 more at 512 give 2512.
    const int capacity = bufferCapacity_ + std::max(bufferCapacity_, count);
    // realloc may move the vertices, so drawPolygon takes its cursor only afterwards and pointers
    // from getVertices go stale. The result is kept apart from buffer_ so that a failure does not
    // lose the old block.
    auto* grown = static_cast<V2F_C4B_T2F*>(std::realloc(buffer_, sizeof(V2F_C4B_T2F) * capacity));
    if (!grown) return false;
    buffer_ = grown;
    bufferCapacity_ = capacity;
    return true;
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // Fewer than two vertices make no edge band, and the vertex count below would
    // be negative.
    if (!verts || count < 2) return;

    struct Extrude {
        Vec2 offset;
        Vec2 normal;
    };
    std::vector<Extrude> extrude(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vec2& a = verts[(i - 1 + count) % count];
        const Vec2& b = verts[i];
        const Vec2& c = verts[(i + 1) % count];
        const Vec2 na = perpendicular(b - a).getNormalized();
        const Vec2 nb = perpendicular(c - b).getNormalized();
        const double dot = static_cast<double>(na.x) * nb.x + static_cast<double>(na.y) * nb.y;
        // Scales the sum of the normals so that the offset reaches one unit out from both edges.
        // At the corner (0, 10) between (0, 0) and (10, 10) the normals are (-1, 0) and (0, 1),
        // dot is 0 and the offset is (-1, 1).
        const auto scale = static_cast<float>(1.0 / (dot + 1.0));
        extrude[static_cast<size_t>(i)] = Extrude{(na + nb) * scale, nb};
    }

    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // 3 * (count - 2) vertices for the fill and 6 for each edge: a quad takes 6 + 24 = 30.
    const int vertexCount = 9 * count - 6;
    if (!ensureCapacity(vertexCount)) return;

    V2F_C4B_T2F* cursor = buffer_ + bufferCount_;
    const Color4B fill(fillColor);
    const Color4B border(borderColor);
    const Vec2 none(0, 0);

    // Without a border the fill stops half a unit inside the outline, and the edge band fades from
    // there to half a unit outside. With a border the fill reaches the outline, and the border
    // band covers its rim.
    const float inset = outline ? 0.0f : 0.5f;
    for (int i = 0; i < count - 2; ++i) {
        *cursor++ = vertex(verts[0] - extrude[0].offset * inset, fill, none);
        *cursor++ = vertex(verts[i + 1] - extrude[static_cast<size_t>(i + 1)].offset * inset, fill, none);
        *cursor++ = vertex(verts[i + 2] - extrude[static_cast<size_t>(i + 2)].offset * inset, fill, none);
    }

    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const Vec2& v0 = verts[i];
        const Vec2& v1 = verts[j];
        const Vec2& n = extrude[static_cast<size_t>(i)].normal;
        const Vec2& o0 = extrude[static_cast<size_t>(i)].offset;
        const Vec2& o1 = extrude[static_cast<size_t>(j)].offset;
        // The border's normals run from -n to n and pass zero on the outline, so it fades on both
        // sides; a width of 2 covers 4 units. The borderless band runs from (0, 0) to n and fades
        // only outwards.
        if (outline) {
            const Vec2 inner0 = v0 - o0 * borderWidth;
            const Vec2 inner1 = v1 - o1 * borderWidth;
            const Vec2 outer0 = v0 + o0 * borderWidth;
            const Vec2 outer1 = v1 + o1 * borderWidth;
            *cursor++ = vertex(inner0, border, -n);
            *cursor++ = vertex(inner1, border, -n);
            *cursor++ = vertex(outer1, border, n);
            *cursor++ = vertex(inner0, border, -n);
            *cursor++ = vertex(outer0, border, n);
            *cursor++ = vertex(outer1, border, n);
        } else {
            const Vec2 inner0 = v0 - o0 * 0.5f;
            const Vec2 inner1 = v1 - o1 * 0.5f;
            const Vec2 outer0 = v0 + o0 * 0.5f;
            const Vec2 outer1 = v1 + o1 * 0.5f;
            *cursor++ = vertex(inner0, fill, none);
            *cursor++ = vertex(inner1, fill, none);
            *cursor++ = vertex(outer1, fill, n);
            *cursor++ = vertex(inner0, fill, none);
            *cursor++ = vertex(outer0, fill, n);
            *cursor++ = vertex(outer1, fill, n);
        }
    }

    bufferCount_ += vertexCount;
    dirty_ = true;
}

void DrawNode::clear() {
    bufferCount_ = 0;
    dirty_ = true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    customCommand_.init(globalZOrder_);
    // The transform is copied into the callback, but the node is held by bare pointer and must
    // outlive the command. The node has one command, so a second draw before the first has run
    // replaces its callback.
    customCommand_.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&customCommand_);
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(blendFunc_.src, blendFunc_.dst);

    if (dirty_) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * bufferCapacity_, buffer_, GL_STREAM_DRAW);
        dirty_ = false;
    }
    if (vao_ && vaoSupported()) {
        GL::bindVAO(vao_);
    } else {
        // Without a vertex array object the enables and pointers are shared GL state that other
        // drawing may have changed, so they are set again for each draw.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        describeAttributes();
    }

    glDrawArrays(GL_TRIANGLES, 0, bufferCount_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (vao_ && vaoSupported()) GL::bindVAO(0);

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(bufferCount_);
}

}  // namespace wren
