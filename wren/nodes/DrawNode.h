#pragma once

#include <GLES2/gl2.h>

#include "wren/math/BlendFunc.h"
#include "wren/math/Color.h"
#include "wren/math/Vec2.h"
#include "wren/nodes/Node.h"
#include "wren/renderer/CustomCommand.h"
#include "wren/renderer/VertexTypes.h"

namespace wren {

// One vertex of a draw node: position, colour, and in the texture coordinates the
// edge normal that the anti-aliasing program fades along ((0, 0) inside).
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V2F_C4B_T2F) == 20, "a draw-node vertex is 20 bytes");

// Accumulates filled, anti-aliased convex polygons as triangles in one buffer and
// draws all of them with one command.
class DrawNode : public Node {
public:
    static DrawNode* create();

    ~DrawNode() override;

    bool init() override;

    // A convex polygon of `count` (at least 2) vertices, with a border of
    // `borderWidth` on either side of the outline when the border colour is not
    // transparent.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // Forgets every shape; the allocation stays.
    void clear();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

    const BlendFunc& getBlendFunc() const { return blendFunc_; }
    void setBlendFunc(const BlendFunc& blendFunc) { blendFunc_ = blendFunc; }

    int getVertexCount() const { return bufferCount_; }
    int getVertexCapacity() const { return bufferCapacity_; }
    const V2F_C4B_T2F* getVertices() const { return buffer_; }

protected:
    DrawNode() = default;

    // False when the buffer could not grow; it is then left as it was.
    bool ensureCapacity(int count);
    void onDraw(const Mat4& transform, uint32_t flags);
    void describeAttributes();

    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    int bufferCapacity_ = 0;
    int bufferCount_ = 0;
    V2F_C4B_T2F* buffer_ = nullptr;
    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand customCommand_;
    bool dirty_ = false;
};

}  // namespace wren
