#pragma once

#include <vector>

#include "Kestrel/src/scene/PointListNode.h"

namespace kestrel {

// A textured band of triangles (every three points one triangle) with a texture
// coordinate per point, in scene coordinates: the node's transform is not applied.
// The position and texture-coordinate lists always have the same length.
class StreakNode : public PointListNode {
public:
    StreakNode() = default;
    ~StreakNode() override = default;

    void update(uint32_t ms) override { Node2D::update(ms); }
    void submitRender(ISceneRender* render) override;
    Vector2F* texcoord(int i) override;
    void addVertex(const Vector2F& point) override;

    // A streak's trail is drawn in one call; a count beyond this, which only a
    // script's number gives, would reserve gigabytes before a point is set.
    static constexpr int kMaxVertices = 65536;

    // Both lists get exactly n entries (none for a negative n); a count above
    // kMaxVertices changes nothing.
    void resizeVertex(int n);
    using Renderable::setVertex;
    // The next point: its position goes to the first entry past the points in use
    // (or is appended), its texture coordinate to `index` (callers pass the point
    // count); an index outside the list leaves the texture coordinates alone.
    void setVertex(int index, const Vector2F& point, const Vector2F& uv);
    // Replaces a point in use; any other index does nothing.
    void setVertexByIndex(int index, const Vector2F& point);
    void removeVertex() {}
    void setStartRenderIndex(int index) { startRenderIndex_ = index; }
    int getStartRenderIndex() const { return startRenderIndex_; }
    const std::vector<Vector2F>& texcoords() const { return texcoords_; }

private:
    int32_t startRenderIndex_ = 0;
    std::vector<Vector2F> texcoords_;
};

}  // namespace kestrel
